"""The simulated table's betting windows on the virtual clock, its result
history, its wheel and its notices."""

import random
import time

import pytest

from standin_host.simulated_table import SimulatedTable
from table_player import CASINO, TABLE, Player
from standin_host.virtual_clock import VirtualClock, patched_time


@pytest.fixture
def shared_random():
    """The shared generator, put back as it was after the test."""
    saved = random.getstate()
    yield random
    random.setstate(saved)


@pytest.fixture
def clock():
    return VirtualClock(1000.0)


@pytest.fixture
def timed_table(make_table, clock):
    """Betting windows of 18 s, then 12 s of spinning: a spin every 30 s."""
    return make_table(clock=clock, betting_seconds=18, spinning_seconds=12)


def test_can_I_bet_in_an_open_window_answers_at_once(timed_table, clock):
    assert timed_table.can_I_bet(CASINO, TABLE) is True
    clock.sleep(17.5)
    assert timed_table.can_I_bet(CASINO, TABLE) is True
    assert clock.time() == 1017.5
    assert timed_table.ledger == []


def test_bet_time_closed_waits_for_the_result_and_the_next_window(timed_table, clock):
    assert timed_table.bet_time_closed(CASINO, TABLE) is True
    assert clock.time() == 1030.0
    [record] = timed_table.ledger
    assert (record.spin, record.time) == (1, 1030.0)
    assert timed_table.result_check(CASINO, TABLE, 1) == record.result
    assert timed_table.betting_open
    assert timed_table.can_I_bet(CASINO, TABLE) and clock.time() == 1030.0


@pytest.mark.parametrize("pause, settled", [(17.9, 0), (18, 0), (29.9, 0), (30, 1), (65, 2), (300, 10)])
def test_the_wheel_keeps_turning_while_the_player_pauses(timed_table, clock, pause, settled):
    clock.sleep(pause)
    assert len(timed_table.ledger) == settled
    assert timed_table.betting_open == (pause % 30 < 18)


def test_can_I_bet_while_the_wheel_spins_waits_for_the_next_window(timed_table, clock):
    clock.sleep(20)
    assert not timed_table.betting_open
    assert timed_table.can_I_bet(CASINO, TABLE) is True
    assert clock.time() == 1030.0
    assert len(timed_table.ledger) == 1


def test_a_spin_lasts_its_window_and_its_spinning_time(make_table, clock):
    table = make_table(clock=clock, betting_seconds=25, spinning_seconds=20)
    for expected in (1045.0, 1090.0, 1135.0):
        table.bet_time_closed(CASINO, TABLE)
        assert clock.time() == expected


def test_many_waits_land_exactly_on_the_schedule(make_table, clock):
    table = make_table(clock=clock, betting_seconds=0.1, spinning_seconds=0.2)
    for _ in range(1000):
        table.bet_time_closed(CASINO, TABLE)
        clock.sleep(0.01)
        table.can_I_bet(CASINO, TABLE)
    assert len(table.ledger) == 1000


def test_results_come_latest_first(make_table):
    table = make_table(history=[9, 8, 7], next_results=[1, 2])
    assert [table.result_check(CASINO, TABLE, n) for n in (1, 2, 3)] == [9, 8, 7]
    table.bet_time_closed(CASINO, TABLE)
    table.bet_time_closed(CASINO, TABLE)
    assert [table.result_check(CASINO, TABLE, n) for n in (1, 2, 3, 4, 5)] == [2, 1, 9, 8, 7]
    assert table.history == (2, 1, 9, 8, 7)


@pytest.mark.parametrize("n, error", [(4, IndexError), (0, ValueError), (1.0, ValueError), (True, ValueError)])
def test_result_check_refuses_what_the_table_cannot_show(make_table, n, error):
    table = make_table(history=[9, 8, 7])
    with pytest.raises(error):
        table.result_check(CASINO, TABLE, n)


def test_a_difference_is_a_new_result_even_when_it_repeats_the_last(make_table):
    table = make_table(history=[5], next_results=[5, 5])
    assert not table.is_there_a_difference(CASINO, TABLE)
    table.bet_time_closed(CASINO, TABLE)
    assert table.is_there_a_difference(CASINO, TABLE)
    table.save_last_results(CASINO, TABLE)
    assert not table.is_there_a_difference(CASINO, TABLE)
    table.can_I_bet(CASINO, TABLE)  # the window is open: no new result
    assert not table.is_there_a_difference(CASINO, TABLE)
    table.bet_time_closed(CASINO, TABLE)
    assert table.is_there_a_difference(CASINO, TABLE)


def _results(table, spins):
    for _ in range(spins):
        table.bet_time_closed(CASINO, TABLE)
    return [record.result for record in table.ledger]


def test_the_wheel_is_seeded_and_gives_every_number(make_table):
    first = _results(make_table(seed=11), 2000)
    assert first == _results(make_table(seed=11), 2000)
    assert first != _results(make_table(seed=12), 2000)
    assert set(first) == set(range(37))


def test_given_results_come_first_then_the_wheel(make_table):
    results = _results(make_table(seed=11, next_results=[0, 36, 0]), 10)
    assert results[:3] == [0, 36, 0]
    assert results[3:] == _results(make_table(seed=11), 10)[:7]


def test_playing_leaves_the_shared_random_generator_alone(make_table, tmp_path, shared_random):
    shared_random.seed(2024)
    state = shared_random.getstate()
    for table in (make_table(seed=3), SimulatedTable(clock=VirtualClock(0), data_dir=tmp_path)):
        player = Player(table)
        for _ in range(50):
            player.table.can_I_bet(CASINO, TABLE)
            player.chip(0.5).number(3).six(4).black()
            table.find_best_combination(CASINO, TABLE, "EUR", 7.3, None)
            player.spin()
        table.send_email(CASINO, TABLE, "to@example.org", "Won", "EUR", 0.5, 100, 110, 10, "0:25:00", "Didired",
                         from_addr="from@example.org")
        table.save_data(["01/01/2025", CASINO, "Didired", 0.5, 100, 10, 110, "Won", "0:25:00"])
    assert shared_random.getstate() == state


def test_the_wheel_does_not_follow_the_shared_generator(make_table, shared_random):
    shared_random.seed(1)
    first = _results(make_table(seed=5), 30)
    shared_random.seed(2)
    assert _results(make_table(seed=5), 30) == first


def test_an_unseeded_table_keeps_the_seed_it_drew(make_table):
    table = make_table(seed=None)
    assert _results(make_table(seed=table.seed), 20) == _results(table, 20)


def test_the_table_can_start_light_for_some_polls(make_table):
    table = make_table(light_polls=3)
    assert [table.is_light(CASINO, TABLE) for _ in range(5)] == [True, True, True, False, False]


def test_mute_and_the_spoken_message_are_noted_with_their_time(make_table, clock):
    table = make_table(clock=clock)
    table.mute(CASINO, TABLE)
    table.speak_message()
    clock.sleep(7)
    table.speak_message()
    assert table.notices == [(1000.0, "muted"), (1000.0, "message spoken"), (1007.0, "message spoken")]


@pytest.mark.parametrize("seconds", [-1, float("nan"), float("inf")])
def test_the_clock_refuses_to_go_back_or_to_nowhere(clock, seconds):
    with pytest.raises(ValueError):
        clock.sleep(seconds)
    assert clock.time() == 1000.0


def test_the_clock_moves_only_forward_and_only_when_told(clock):
    clock.advance_to(990)
    assert clock.time() == 1000.0
    clock.advance_to(1234.5)
    clock.sleep(0.5)
    assert clock.time() == 1235.0


def test_patched_time_hands_the_time_module_to_the_clock_for_a_block(clock):
    real_sleep, real_time = time.sleep, time.time
    with patched_time(clock):
        time.sleep(3600)
        assert time.time() == 4600.0
    assert (time.sleep, time.time) == (real_sleep, real_time)


@pytest.mark.parametrize("change, results", [
    # Spin k's result comes k spins of the new length after the table opened.
    (dict(betting_seconds=5.0), [1034.0, 1051.0, 1068.0]),
    (dict(spinning_seconds=2.0), [1040.0, 1060.0, 1080.0]),
    (dict(betting_seconds=40.0), [1104.0, 1156.0, 1208.0]),
])
def test_a_window_changed_after_a_spin_times_the_spins_from_the_opening(timed_table, clock, change, results):
    timed_table.bet_time_closed(CASINO, TABLE)  # spin 1 at 1030
    for name, seconds in change.items():
        setattr(timed_table, name, seconds)
    times = []
    for _ in results:
        timed_table.bet_time_closed(CASINO, TABLE)
        times.append(clock.time())
    assert times == results and [spin.time for spin in timed_table.ledger[1:]] == results
