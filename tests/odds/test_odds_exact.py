"""didired_odds against the run's chain solved exactly in Fractions over
the interpreter's own float arithmetic, and against identities that any
correct answer satisfies."""

from fractions import Fraction

import pytest
from hypothesis import HealthCheck, assume, given, settings
from hypothesis import strategies as st

import didired_odds
from exact_chain import KEYS, Run, exact_odds

PROBABILITIES = ("Won", "Lost", "Table Limit", "Tied")


def assert_agrees(ours, exact, tolerance=1e-12):
    assert set(ours) == set(KEYS)
    for key in KEYS:
        assert abs(ours[key] - float(exact[key])) <= tolerance * max(1.0, abs(float(exact[key]))), key


CASES = {
    # (base_unit, initial_balance, goal, max_loss), option, table_limit
    "worked: two bets at most": ((1, 100, 10, 50), "Martingale", None),
    "base unit 0.1, the run's own floats": ((0.1, 100, 10, 50), "Martingale", None),
    "quarter units": ((0.25, 50, 5, 30), "Martingale", None),
    "balance with three decimals": ((0.1, 100.005, 3, 20.5), "Martingale", None),
    "floor below zero": ((1, 20, 15, 60), "Martingale", None),
    "floats everywhere": ((0.5, 40.25, 4.5, 20.75), "Martingale", None),
    "Martingale, table limit": ((1, 100, 30, 90), "Martingale", 2.5),
    "Martingale, int limit": ((0.2, 50, 5, 40), "Martingale", 1),
    "cycles that gain nothing (a fraction of a cent)": ((0.0004, 1, 0.1, 0.3), "Martingale", None),
    "Fibonacci": ((1, 100, 10, 50), "Fibonacci", None),
    "Fibonacci, table limit": ((1, 100, 20, 60), "Fibonacci", 3),
    "Fibonacci, half units": ((0.5, 40.25, 4, 15), "Fibonacci", None),
    "Fibonacci, base unit 0.1": ((0.1, 30, 2, 8), "Fibonacci", None),
    "Fibonacci, stakes of a cent": ((0.0004, 1, 0.1, 0.3), "Fibonacci", None),
    # The unit of the settings that took minutes, over 25 cycles, by levels.
    "Fibonacci, base unit 0.01, 25 cycles": ((0.01, 1, 0.05, 0.6), "Fibonacci", None),
    "Fibonacci, base unit 0.01, table limit": ((0.01, 1, 0.05, 0.6), "Fibonacci", 0.02),
    # Cycles that lose: base units of a fraction of a cent, swept.
    "Martingale, base unit 0.003": ((0.003, 1, 0.1, 0.5), "Martingale", None),
    "Fibonacci, base unit 0.003": ((0.003, 1, 0.05, 0.3), "Fibonacci", None),
    "no bet: the first stake passes the floor": ((1, 100, 10, 15), "Martingale", None),
    "no bet: goal reached at the start": ((1, 100, 0, 50), "Fibonacci", None),
    "no bet: table limit below the unit": ((1, 100, 10, 50), "Martingale", 0.5),
    "no bet: NaN limit": ((1, 100, 10, 50), "Fibonacci", float("nan")),
    "no bet, balance moved by its rounding": ((1, 100.004, 10, 15), "Martingale", None),
}


@pytest.mark.parametrize("amounts, option, table_limit", CASES.values(), ids=CASES.keys())
def test_agrees_with_the_exact_chain(amounts, option, table_limit):
    exact = exact_odds(Run(*amounts, option=option, table_limit=table_limit), most_states=5000)
    assert exact is not None
    ours = didired_odds.odds(*amounts, option=option, table_limit=table_limit)
    assert_agrees(ours, exact)


CHIPS = [0.1, 0.2, 0.25, 0.5, 1, 2, 2.5, 5]


@settings(max_examples=40, deadline=None, suppress_health_check=[HealthCheck.too_slow])
@given(
    base_unit=st.sampled_from(CHIPS),
    balance_units=st.integers(5, 200),
    balance_cents=st.sampled_from([0, 0, 1, 0.5, 37]),
    goal_units=st.integers(0, 30),
    loss_units=st.integers(0, 40),
    option=st.sampled_from(["Martingale", "Fibonacci"]),
    table_limit=st.one_of(st.none(), st.sampled_from([1, 1.5, 2, 3.25, 5])),
)
def test_small_chains_agree_with_the_exact_chain(base_unit, balance_units, balance_cents, goal_units, loss_units,
                                                 option, table_limit):
    initial_balance = balance_units * base_unit + balance_cents / 100
    goal, max_loss = goal_units * base_unit, loss_units * base_unit
    exact = exact_odds(Run(base_unit, initial_balance, goal, max_loss, option, table_limit), most_states=400)
    assume(exact is not None)
    ours = didired_odds.odds(base_unit, initial_balance, goal, max_loss, option=option, table_limit=table_limit)
    assert_agrees(ours, exact)


def test_worked_numbers():
    # A run lasts two bets at most: a hit at step 0 or 1 passes the goal line.
    worked = didired_odds.odds(1, 100, 10, 50)
    assert worked["Won"] == pytest.approx(float(Fraction(18, 37) + Fraction(19, 37) * Fraction(18, 37)), abs=1e-15)
    assert round(100 * worked["Won"], 2) == 73.63
    # The run's own doubles: the loss-floor test falls on the other side for
    # some balances than it would in exact cents (0.714686).
    assert didired_odds.odds(0.1, 100, 10, 50)["Won"] == pytest.approx(0.711457, abs=5e-7)


SETTINGS = [
    ((1, 1000, 100, 500), "Martingale", None),
    ((0.1, 1000, 100, 500), "Martingale", None),
    ((0.01, 10000, 1000, 5000), "Martingale", None),
    ((1, 1000, 100, 500), "Martingale", 20),
    ((1, 1000, 100, 500), "Fibonacci", None),
    ((1, 1000, 100, 500), "Fibonacci", 6),
    ((0.5, 300, 30, 200), "Fibonacci", 2),
    ((0.0004, 2, 0.2, 1), "Martingale", None),
]


@pytest.mark.parametrize("amounts, option, table_limit", SETTINGS)
def test_outcome_chances_sum_to_one(amounts, option, table_limit):
    ours = didired_odds.odds(*amounts, option=option, table_limit=table_limit)
    assert all(0 <= ours[key] <= 1 for key in PROBABILITIES)
    assert sum(ours[key] for key in PROBABILITIES) == pytest.approx(1, abs=1e-12)


# Every stake and return is whole cents here, and the wheel is fair: a
# bet returns 36/37 of its stake on average, so a run loses 1/37 of what it
# stakes (Wald's identity).
@pytest.mark.parametrize("amounts, option, table_limit", [
    ((1, 1000, 100, 500), "Martingale", None),
    ((0.01, 10000, 1000, 5000), "Martingale", None),
    ((0.5, 250, 40, 300), "Martingale", 12),
    ((1, 1000, 100, 500), "Fibonacci", None),
    ((1, 1000, 100, 500), "Fibonacci", 6),
    ((0.5, 300, 30, 200), "Fibonacci", 2),
])
def test_net_is_minus_a_37th_of_the_stakes(amounts, option, table_limit):
    ours = didired_odds.odds(*amounts, option=option, table_limit=table_limit)
    assert ours["staked"] > 0
    assert ours["net"] == pytest.approx(-ours["staked"] / 37, rel=1e-11)


def test_table_limit_stops_only_what_it_limits():
    unlimited = didired_odds.odds(1, 1000, 100, 500)
    # Far above every stake the run can afford: the simulator's loop.
    assert didired_odds.odds(1, 1000, 100, 500, table_limit=10**6) == unlimited
    assert didired_odds.odds(1, 1000, 100, 500, table_limit=float("inf")) == unlimited
    limited = didired_odds.odds(1, 1000, 100, 500, table_limit=5)
    assert limited["Table Limit"] > 0 and limited["Lost"] == 0


@pytest.mark.parametrize("amounts, expected", [
    ((1, 100, 0, 50), "Won"),         # at the goal line from the start
    ((1, 100, 10, 15), "Tied"),       # 16 base units pass the floor: no bet, balance unmoved
    ((1, 100.004, 10, 15), "Lost"),   # no bet, but the rounded balance differs from the argument
])
def test_runs_without_a_bet(amounts, expected):
    for option in ("Martingale", "Fibonacci"):
        ours = didired_odds.odds(*amounts, option=option)
        assert ours[expected] == 1
        assert ours["bets"] == ours["staked"] == 0


def test_ints_and_floats_of_the_same_amounts():
    assert didired_odds.odds(1, 100, 10, 50) == didired_odds.odds(1.0, 100.0, 10.0, 50.0)
    assert didired_odds.odds(True, 100, 10, 50) == didired_odds.odds(1, 100, 10, 50)


def test_arguments_by_keyword_and_position():
    by_keyword = didired_odds.odds(table_limit=3, option="Fibonacci", max_loss=60, goal=20, initial_balance=100,
                                   base_unit=1)
    assert by_keyword == didired_odds.odds(1, 100, 20, 60, "Fibonacci", 3)
    assert didired_odds.odds(1, 100, 10, 50) == didired_odds.odds(1, 100, 10, 50, "Martingale", None)
