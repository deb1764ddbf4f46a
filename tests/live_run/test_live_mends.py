"""Where the live run refuses or holds instead of playing a broken run:
an unknown progression, a bet the table did not take, the Fibonacci
progression at its first step, and a first stake of nothing."""

import decimal
import json
import math

import pytest

from live_run_support import Call, full_placement, loop_test, settlement

CASINO, TABLE = "stand-in casino", "roulette 1"


class ClockMustNotStart:
    """A `time` that fails when the run's clock would start."""

    def time(self):
        raise AssertionError("the run's clock was started")

    def sleep(self, seconds):
        raise AssertionError("the run paused")


def without_clock(patch, module, table):
    patch.setattr(module, "time", ClockMustNotStart())


# -- an unknown progression ------------------------------------------------------------

@pytest.mark.parametrize("option", ["Labouchere", "martingale", "Fibonacci ", "", None, 0, ["Martingale"]])
def test_unknown_progression_is_refused_before_the_clock_and_the_host(play, option):
    run = play(number=[option, 0], prepare=without_clock)
    assert isinstance(run.error, ValueError)
    message = str(run.error)
    assert repr(option) in message and '"Martingale"' in message and '"Fibonacci"' in message
    assert run.calls == []


def test_form_saved_without_a_choice_is_refused_after_the_file_is_emptied(play, tmp_path, monkeypatch):
    monkeypatch.setenv("APPDATA", str(tmp_path))
    path = tmp_path / "Quillmoor_Roulette" / "form_data.txt"
    path.parent.mkdir()
    path.write_text(json.dumps({"option_menu_zeruviv_your_scan": "2"}))
    run = play(number=0, prepare=without_clock)
    assert isinstance(run.error, ValueError) and "None" in str(run.error)
    assert path.read_text() == ""
    assert run.calls == []


def test_unknown_progression_is_refused_before_a_zero_stake(play):
    run = play(number=["Paroli", 0], base_unit=0)
    assert "Paroli" in str(run.error)


# -- a bet the table did not take --------------------------------------------------------

def test_pass_without_a_betting_window_places_debits_and_settles_nothing(play):
    run = play(dict(results=[19], can_I_bet=[False, True, True], chips=[1]), goal=20, liveStats=True).raised()
    window = [Call("LiveGraph", ("Live Stats", "Didired", "assets/Rotaplay_logo.ico", 1000), {}),
              Call("LiveGraph.update_graph", ("Didired", [0], [1000], 0), {}), Call("LiveGraph.keep_alive", (), {})]
    assert run.calls[:1 + 3 + 3] == (
        [Call("is_light", (CASINO, TABLE), {})] + window + loop_test() + [Call("sleep", (1,), {})])
    # The next pass is the first bet: spin 0 at the untouched balance.
    assert [c.args[0] for c in run.table.calls_to("save_balance")] == [[0, 1], [1000, 1020]]
    assert len(run.table.calls_to("bet_time_closed")) == 1


def test_passes_without_a_window_cost_nothing_until_the_table_takes_a_bet(play):
    run = play(dict(results=[5, 19], can_I_bet=[False] * 5 + [True] * 5, chips=[1]), goal=20).raised()
    assert run.names().count("sleep") >= 5
    assert [c.args[0] for c in run.table.calls_to("save_balance")] == [[0, 1, 2], [1000, 984, 1022]]


# -- the Fibonacci progression at its first step -----------------------------------------

def test_fibonacci_hit_at_the_first_step_below_the_cycle_start_holds_there(play):
    # Eight times a miss and a six-line hit leave the balance 2 lower each
    # time, at the first step; one more six-line hit there is still below
    # the cycle's start, and the progression stays at its first step.
    results = [5, 12] * 8 + [12, 19]
    run = play(dict(results=results, chips=[1]), number=["Fibonacci", 0], goal=18).raised()
    amounts = [c.args[3] for c in run.table.calls_to("find_best_combination")]
    assert amounts == [5.0, 1.0] * len(results)
    balances = run.table.calls_to("save_balance")[1].args[0]
    assert balances[16:] == [984.0, 998.0, 1018.0]
    assert run.only("save_data").args[0][6:8] == [1018.0, "Won"]


# -- a first stake of nothing ------------------------------------------------------------

@pytest.mark.parametrize("base_unit", [0, 0.0, 0.0003, -1, -0.5, decimal.Decimal("0.0001"), math.nan])
def test_base_unit_without_a_stake_is_refused(play, base_unit):
    run = play(base_unit=base_unit, prepare=without_clock)
    assert isinstance(run.error, ValueError)
    assert f"base_unit {base_unit!r}" in str(run.error)
    assert run.calls == []


def test_smallest_stake_that_rounds_above_zero_is_played(play):
    # round(16 * 0.0004, 2) is 0.01: one bet, a miss, and the next stake 0.02 would pass the floor.
    run = play(dict(results=[5], find_best_combination={1: 1}), base_unit=0.0004, max_loss=0.01).raised()
    assert run.only("save_data").args[0][6:8] == [999.99, "Lost"]
