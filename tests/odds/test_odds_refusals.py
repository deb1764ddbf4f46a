"""What didired_odds refuses, and how: a TypeError or ValueError naming the
value, a MemoryError naming the bound, before any chain is built; and for
any Python value as any argument an answer or an exception, never a crash."""

import decimal
import fractions
import math
import resource
import time

import pytest
from hypothesis import given, settings
from hypothesis import strategies as st

import didired_odds
from parameter_ids import value_id

GOOD = dict(base_unit=1, initial_balance=100, goal=10, max_loss=50)


@pytest.mark.parametrize("name", GOOD)
@pytest.mark.parametrize("value", ["1", None, decimal.Decimal("1"), fractions.Fraction(1, 2), 1j, [1], object()],
                         ids=value_id)
def test_amounts_that_are_not_int_or_float(name, value):
    with pytest.raises(TypeError, match=name):
        didired_odds.odds(**{**GOOD, name: value})


@pytest.mark.parametrize("name", GOOD)
@pytest.mark.parametrize("value", [math.inf, -math.inf, math.nan, 2.0 ** 37, -(2 ** 40), 10 ** 30], ids=repr)
def test_amounts_a_double_cannot_hold_to_the_cent(name, value):
    with pytest.raises(ValueError, match=name):
        didired_odds.odds(**{**GOOD, name: value})


@pytest.mark.parametrize("option, error", [("Labouchere", ValueError), ("martingale", ValueError),
                                           ("", ValueError), (None, TypeError), (1, TypeError),
                                           (b"Martingale", TypeError)])
def test_unknown_option(option, error):
    with pytest.raises(error, match="option"):
        didired_odds.odds(1, 100, 10, 50, option=option)


@pytest.mark.parametrize("limit", ["5", decimal.Decimal(5), [5]], ids=repr)
def test_table_limit_that_is_not_a_number(limit):
    with pytest.raises(TypeError, match="table_limit"):
        didired_odds.odds(1, 100, 10, 50, table_limit=limit)


@pytest.mark.parametrize("option", ["Martingale", "Fibonacci"])
@pytest.mark.parametrize("base_unit", [0, 0.0003, -1, -0.5])
def test_a_first_stake_of_nothing_is_refused_when_it_would_be_bet(option, base_unit):
    with pytest.raises(ValueError, match=r"base_unit .* first stake"):
        didired_odds.odds(base_unit, 100, 10, 50, option=option)
    # With no bet to make, there is nothing to refuse: the goal is met.
    assert didired_odds.odds(base_unit, 100, 0, 50, option=option)["Won"] == 1


@pytest.mark.parametrize("amounts, option, error, bound", [
    ((0.01, 10 ** 9, 10 ** 8, 5 * 10 ** 8), "Martingale", MemoryError, "1 GiB"),
    ((0.01, 10 ** 7, 10 ** 6, 10 ** 6), "Fibonacci", MemoryError, "1 GiB"),
    # One cycle at a time fits in memory; 1000 of them take beyond 10 s.
    ((0.01, 10000, 1000, 5000), "Fibonacci", ValueError, "10 s"),
])
def test_a_chain_beyond_the_bound_is_refused_at_once(amounts, option, error, bound):
    before = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss
    start = time.perf_counter()
    with pytest.raises(error, match=f"bound of {bound}"):
        didired_odds.odds(*amounts, option=option)
    assert time.perf_counter() - start < 5  # generous: the refusal comes before any work
    # Nothing of the chain was built (kilobytes).
    assert resource.getrusage(resource.RUSAGE_SELF).ru_maxrss - before < 100_000


def test_calls_that_do_not_bind():
    with pytest.raises(TypeError):
        didired_odds.odds(1, 100, 10)
    with pytest.raises(TypeError):
        didired_odds.odds(1, 100, 10, 50, "Martingale", None, 7)
    with pytest.raises(TypeError):
        didired_odds.odds(1, 100, 10, 50, colour="red")
    with pytest.raises(TypeError):
        didired_odds.odds(1, 100, 10, 50, base_unit=1)


ANY_VALUE = st.one_of(
    st.none(), st.booleans(), st.integers(), st.floats(), st.text(max_size=5), st.binary(max_size=5),
    st.decimals(allow_nan=True), st.fractions(), st.complex_numbers(), st.lists(st.integers(), max_size=3),
    st.sampled_from(["Martingale", "Fibonacci", object()]),
)
SMALL = st.one_of(st.integers(-3, 300), st.floats(-3, 300), ANY_VALUE)


@settings(max_examples=300, deadline=None)
@given(base_unit=SMALL, initial_balance=SMALL, goal=SMALL, max_loss=SMALL,
       option=st.one_of(st.sampled_from(["Martingale", "Fibonacci"]), ANY_VALUE),
       table_limit=st.one_of(st.none(), SMALL))
def test_any_value_answers_or_raises(base_unit, initial_balance, goal, max_loss, option, table_limit):
    try:
        answer = didired_odds.odds(base_unit, initial_balance, goal, max_loss, option=option, table_limit=table_limit)
    except (TypeError, ValueError, MemoryError):
        return
    assert sum(answer[key] for key in ("Won", "Lost", "Table Limit", "Tied")) == pytest.approx(1, abs=1e-9)


@settings(max_examples=150, deadline=None)
@given(base_units=st.one_of(st.lists(SMALL, max_size=4), ANY_VALUE), initial_balance=SMALL, goal=SMALL,
       max_loss=SMALL)
def test_best_base_unit_any_value_answers_or_raises(base_units, initial_balance, goal, max_loss):
    try:
        chosen, odds = didired_odds.best_base_unit(base_units, initial_balance, goal, max_loss)
    except (TypeError, ValueError, MemoryError):
        return
    except ArithmeticError:
        # A chip value's own comparison may raise, as Decimal("NaN") <= 1 does.
        assert any(isinstance(b, decimal.Decimal) for b in base_units)
        return
    assert any(chosen is b for b in base_units)
    assert set(odds) == {"Won", "Lost", "Table Limit", "Tied", "bets", "staked", "net"}
