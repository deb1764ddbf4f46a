"""The live run's worked examples at a scripted table: exact host calls,
pauses, values and types."""

import pytest

from live_run_support import Call, full_placement, loop_test, martingale_placement, settlement

CASINO, TABLE = "stand-in casino", "roulette 1"
ONE_CHIP = dict(chips=[1])


def close_calls(seconds, record, spins, balances, to_addr="player@example.com"):
    """format_time of the run's whole seconds, the two statistics lists, the
    record and the e-mail."""
    (date, casino, strategy, base_unit, initial_balance, goal, balance, result, total_time) = record
    return [
        Call("format_time", (seconds,), {}),
        Call("save_balance", (spins,), {}),
        Call("save_balance", (balances,), {}),
        Call("save_data", (list(record),), {}),
        Call("send_email", (casino, TABLE, to_addr, result, "EUR", base_unit, initial_balance, balance, goal,
                            total_time, "Didired"), {"from_addr": "support@didired.example"}),
    ]


def test_martingale_five_five_twelve(play):
    run = play(dict(results=[5, 5, 12], **ONE_CHIP)).raised()
    assert run.returned is None
    expected = [Call("is_light", (CASINO, TABLE), {})]
    expected += loop_test() + full_placement(5.0, 1.0, 1000) + settlement()
    expected += loop_test() + martingale_placement(984) + settlement()
    expected += loop_test() + martingale_placement(950) + settlement()
    # 16 chip clicks and 1 second, then twice 0.5 + 0.5 + 2 clicks + 1: 5.2 seconds.
    expected += close_calls(5, ["05/03/2025", CASINO, "Didired", 1, 1000, 18, 1018.0, "Won", "0:00:05"],
                            [0, 1, 2, 3], [1000, 984, 950, 1018.0])
    assert run.calls == expected
    # Stakes 16, 34, 70; the six-line hit leaves the balance 18 up, as a float
    # (0.5 * 46 is 23.0), while the balances before it stay ints.
    balances = run.table.calls_to("save_balance")[1].args[0]
    assert [type(b) for b in balances] == [int, int, int, float]
    assert "click_on_number" not in run.names()[run.names().index("click_at_repeat"):]


def test_martingale_after_two_misses_places_repeat_double_and_a_unit_per_six_line(play):
    run = play(dict(results=[5, 5, 12], **ONE_CHIP)).raised()
    third_pass = run.names()[run.names().index("result_check", run.names().index("result_check") + 1) + 1:]
    placement = third_pass[third_pass.index("can_I_bet") + 1:third_pass.index("bet_time_closed")]
    assert [name for name in placement if name != "sleep"] == [
        "click_at_repeat", "click_at_double", "find_best_combination",
        "click_at_base_unit", "click_on_six", "click_at_base_unit", "click_on_six"]
    assert [c.args[3] for c in run.table.calls_to("find_best_combination")] == [5.0, 1.0, 1, 1]


def test_fibonacci_four_passes(play):
    run = play(dict(results=[5, 0, 12, 19], **ONE_CHIP), number=["Fibonacci", 0], goal=16).raised()
    expected = [Call("is_light", (CASINO, TABLE), {})]
    # Stakes 16, 16, 32, 16, always placed from scratch.
    for six_line_amount, number_amount, balance in [(5.0, 1.0, 1000), (5.0, 1.0, 984), (10.0, 2.0, 968),
                                                    (5.0, 1.0, 996.0)]:
        expected += loop_test() + full_placement(six_line_amount, number_amount, balance) + settlement()
    # Three passes of 16 chips and one of 32, each with its second: 4.8 seconds.
    expected += close_calls(4, ["05/03/2025", CASINO, "Didired", 1, 1000, 16, 1016.0, "Won", "0:00:04"],
                            [0, 1, 2, 3, 4], [1000, 984, 968, 996.0, 1016.0])
    assert run.calls == expected
    assert "click_at_repeat" not in run.names() and "click_at_double" not in run.names()


@pytest.mark.parametrize("script, arguments, outcome, spins, balances", [
    # The goal line reached exactly.
    (dict(results=[19]), dict(goal=20), "Won", [0, 1], [1000, 1020]),
    # Misses until the next stake (70) would pass the loss floor of 900.
    (dict(results=[5, 5]), dict(max_loss=100), "Lost", [0, 1, 2], [1000, 984, 950]),
    # The unit stake 34 / 16 = 2.12 is above the table's limit of 2.
    (dict(results=[5], max_bets=[2]), {}, "Table Limit", [0, 1], [1000, 984]),
    # 16 base units above the loss limit: no bet at all, balance unmoved.
    ({}, dict(max_loss=10), "Tied", [0], [1000]),
    # Back at the start exactly when the floor stops the run: not "Lost".
    # (+14, +16, +20 in three cycles, then -16 and -34; the next 70 would pass 940.)
    (dict(results=[12, 5, 12, 19, 5, 5]), dict(goal=100, max_loss=60), "Tied", [0, 1, 2, 3, 4, 5, 6],
     [1000, 1014.0, 998.0, 1030.0, 1050.0, 1034.0, 1000.0]),
])
def test_each_outcome_and_its_record(play, script, arguments, outcome, spins, balances):
    run = play(dict(script, **ONE_CHIP), **arguments).raised()
    goal = arguments.get("goal", 18)
    assert run.only("save_data").args[0][:8] == ["05/03/2025", CASINO, "Didired", 1, 1000, goal, balances[-1],
                                                 outcome]
    assert [c.args[0] for c in run.table.calls_to("save_balance")] == [spins, balances]
    email = run.only("send_email")
    assert email.args[3] == outcome and email.args[7] == balances[-1]
    assert run.names()[-5:] == ["format_time", "save_balance", "save_balance", "save_data", "send_email"]
