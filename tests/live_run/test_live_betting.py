"""The betting loop: the loop test, the chip breakdowns, settlement, and a
run that ends through an exception."""

import collections
import traceback

import pytest

import didired_odds
from live_run_support import Call, full_placement, loop_test, settlement
from standin_host.scripted_table import Always
from statement_lines import line as tagged_line, start_line

CASINO, TABLE = "stand-in casino", "roulette 1"


@pytest.mark.parametrize("arguments, script", [
    (dict(goal=0), {}),                       # the goal line at the start
    (dict(goal=-5), {}),
    (dict(max_loss=15), {}),                  # 16 base units above the loss limit
    ({}, dict(max_bets=[0.5])),               # a unit stake above the table's limit
])
def test_loop_that_does_not_run(play, arguments, script):
    run = play(script, **arguments).raised()
    assert "can_I_bet" not in run.names()
    assert [c.args[0] for c in run.table.calls_to("save_balance")] == [[0], [1000]]


@pytest.mark.parametrize("limit, outcome", [(1, "Tied"), (0.99, "Table Limit")])
def test_a_run_that_places_no_bet_is_table_limit_only_above_the_limit(compare_with_reference, limit, outcome):
    # The loss limit stops it before its first bet; a unit stake equal to the
    # table's limit is within it.
    run = compare_with_reference(dict(max_bets=Always([limit])), max_loss=15).raised()
    assert "can_I_bet" not in run.names()
    assert run.only("save_data").args[0][7] == outcome


def test_bet_that_leaves_exactly_the_loss_floor_is_played(play):
    run = play(dict(results=[5]), max_loss=16).raised()
    assert run.table.calls_to("save_balance")[1].args == ([1000, 984],)
    assert run.only("save_data").args[0][7] == "Lost"


def test_table_limit_is_asked_on_every_loop_test(play):
    run = play(dict(results=[5, 5, 12])).raised()
    assert len(run.table.calls_to("max_bets")) == 3  # the fourth test stops at the goal line


def test_unsettled_pass_keeps_its_debit_and_repeats_the_spin_number(play):
    run = play(dict(results=[19], bet_time_closed=[False, True], chips=[1]), goal=4).raised()
    assert run.calls[:1 + 2 + len(full_placement(5.0, 1.0, 1000)) + 2] == (
        [Call("is_light", (CASINO, TABLE), {})] + loop_test() + full_placement(5.0, 1.0, 1000)
        + [Call("bet_time_closed", (CASINO, TABLE), {}), Call("sleep", (1,), {})])
    # Nothing was settled, so the next pass bets from scratch again at spin 0.
    assert [c.args[0] for c in run.table.calls_to("save_balance")] == [[0, 0, 1], [1000, 984, 1004]]
    assert len(run.table.calls_to("result_check")) == 1


def test_betting_that_does_not_reopen_settles_nothing(play):
    run = play(dict(results=[19], can_I_bet=[True, False, True, True], chips=[1]), goal=4).raised()
    first = run.names().index("bet_time_closed")
    assert run.names()[first:first + 3] == ["bet_time_closed", "can_I_bet", "sleep"]
    assert [c.args[0] for c in run.table.calls_to("save_balance")] == [[0, 0, 1], [1000, 984, 1004]]


def test_breakdown_is_walked_in_the_mappings_order_with_each_count(play):
    breakdowns = [collections.OrderedDict([(2, 2), (0.5, 2)]), {1: 1}]
    run = play(dict(results=[19], find_best_combination=breakdowns), goal=20).raised()
    placement = [(c.name, c.args[2:]) for c in run.calls if c.name.startswith("click")]
    select = lambda chip: ("click_at_base_unit", ("EUR", chip, 1000, 1000, "v1"))  # noqa: E731
    six = lambda n: ("click_on_six", (n,))  # noqa: E731
    assert placement == (
        [select(2), six(4), six(4), select(0.5), six(4), six(4)]
        + [select(2), six(8), six(8), select(0.5), six(8), six(8)]
        + [select(1)] + [("click_on_number", (n,)) for n in didired_odds.STRAIGHT_UP_NUMBERS])
    assert run.names().count("sleep") == 4 + 4 + 6 + 1


@pytest.mark.parametrize("breakdown, error, message", [
    ({1: 2.0}, TypeError, "'float' object cannot be interpreted as an integer"),
    ({1: "5"}, TypeError, "'str' object cannot be interpreted as an integer"),
    ([(1, 5, 0)], AttributeError, "items"),
    (type("Pairs", (), {"items": lambda self: [(1, 5, 0)]})(), ValueError, "too many values to unpack (expected 2)"),
    (type("Pairs", (), {"items": lambda self: [(1,)]})(), ValueError, "not enough values to unpack (expected 2, got 1)"),
    (type("Pairs", (), {"items": lambda self: [7]})(), TypeError, "cannot unpack non-iterable int object"),
    (type("Pairs", (), {"items": lambda self: 7})(), TypeError, "'int' object is not iterable"),
])
def test_breakdown_that_cannot_be_walked(play, breakdown, error, message):
    run = play(dict(find_best_combination=breakdown))
    assert isinstance(run.error, error) and message in str(run.error)
    assert "save_data" not in run.names()


def test_breakdown_with_no_chips_and_negative_counts_clicks_nothing(play):
    run = play(dict(results=[19], find_best_combination=[{}, {1: -3}]), goal=20).raised()
    assert [c.name for c in run.calls if c.name.startswith("click")] == ["click_at_base_unit"]


def test_pairs_that_are_lists_unpack_as_well(play):
    pairs = type("Pairs", (), {"items": lambda self: iter([[1, 1]])})()
    run = play(dict(results=[19], find_best_combination=pairs), goal=20).raised()
    assert len(run.table.calls_to("click_at_base_unit")) == 3


def failing(name):
    def fail(*args, **kwargs):
        raise RuntimeError(f"{name} failed")
    return fail


@pytest.mark.parametrize("service, line", [(service, tagged_line(tag)) for service, tag in [
    ("is_light", "run.light_test"), ("mute", "run.mute"), ("speak_message", "run.speak"), ("max_bets", "run.loop_test"),
    ("can_I_bet", "run.can_bet"), ("find_best_combination", "first_placement.breakdown"),
    ("click_at_base_unit", "first_placement.select"), ("click_on_six", "first_placement.click"),
    ("click_on_number", "first_placement.numbers_click"), ("bet_time_closed", "run.closed"),
    ("result_check", "run.result"), ("format_time", "run.total_time"), ("save_balance", "run.save_spins"),
    ("save_data", "run.save_data"), ("send_email", "run.send_email"), ("LiveGraph", "run.open_window"),
    ("LiveGraph.update_graph", "run.first_point"), ("LiveGraph.keep_alive", "run.first_keep_alive"),
    ("LiveGraph.run", "run.window_run"),
]])
def test_failing_host_service_ends_the_run_at_its_statement(play, service, line):
    script = dict(results=[19], is_light=[True, False])
    script[service] = failing(service)
    run = play(script, goal=20, liveStats=True)
    assert isinstance(run.error, RuntimeError) and str(run.error) == f"{service} failed"
    entry = traceback.extract_tb(run.error.__traceback__)
    ours = [frame for frame in entry if frame.name == "Didired.Didired_Strategy"]
    assert [(frame.filename, frame.lineno) for frame in ours] == [("Didired", line)]
    assert start_line("Didired_Strategy") < line < start_line("Didired_Simulator")
    if service != "LiveGraph.run":
        assert "LiveGraph.run" not in run.names()
    if service not in ("send_email", "LiveGraph.run"):
        assert "send_email" not in run.names()


def failing_from(call_number, name):
    """A service that answers None, then fails from its call_number-th call on."""
    calls = iter(range(1, 10**6))

    def service(*args):
        if next(calls) >= call_number:
            raise RuntimeError(f"{name} failed")
    return service


# With one chip value, the first pass clicks ten six-line chips; the
# eleventh click is the Martingale placement's one unit on six-line 4.
@pytest.mark.parametrize("service, first_failing_call, line", [
    ("click_at_repeat", 1, tagged_line("run.repeat")), ("click_at_double", 1, tagged_line("run.double_bet")),
    ("click_on_six", 11, tagged_line("run.unit_click"))])
def test_failing_martingale_placement(play, service, first_failing_call, line):
    run = play({"results": [5], "chips": [1], service: failing_from(first_failing_call, service)})
    assert isinstance(run.error, RuntimeError) and str(run.error) == f"{service} failed"
    [entry] = [f for f in traceback.extract_tb(run.error.__traceback__) if f.name == "Didired.Didired_Strategy"]
    assert entry.lineno == line


def test_failing_scanner_ends_the_run(play):
    def scanner_fails(patch, module, table):
        patch.setattr(module, "scan_n_numbers", failing("scan_n_numbers"))

    run = play(number=["Martingale", 2], prepare=scanner_fails)
    assert str(run.error) == "scan_n_numbers failed"
    assert run.names()[-1] == "can_I_bet"
