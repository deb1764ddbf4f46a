"""Any Python value as any argument: the operations answer as the plain
statement does, or raise what it raises; they never crash, hang or keep a
reference to what they were given."""

import gc
import math
import random
import sys
import types
from decimal import Decimal
from fractions import Fraction

from hypothesis import HealthCheck, given, settings, strategies as st

import Didired
import statement_modules

# The statement run as the module: the oracle the C++ must match draw for draw.
statement = statement_modules.didired()


class Raising:
    """A number whose every operator raises."""

    def __init__(self, where):
        self.where = where

    def _fail(self, *args):
        raise ArithmeticError(f"refused {self.where}")

    __add__ = __radd__ = __sub__ = __rsub__ = __mul__ = __rmul__ = _fail
    __lt__ = __le__ = __gt__ = __ge__ = __eq__ = __round__ = _fail
    __hash__ = object.__hash__


class Truthless:
    """Comparisons give an object whose truth raises."""

    def __bool__(self):
        raise ValueError("no truth")


class Odd(float):
    """A float subclass whose comparisons answer something without truth."""

    def __lt__(self, other):
        return Truthless()


# Starting balances stay where a float holds them to the cent: from about
# 2**53 on, a balance that has become a float absorbs every stake and every
# return, so the run never moves and never ends (the plain statement loops
# for ever too). Such balances have runs of their own in test_exactness.
balances = st.one_of(
    st.integers(-50, 1000),
    st.floats(-1000, 1000),
    st.sampled_from([math.nan, math.inf, -math.inf, 0.0, -0.0, 5e-324, 0.005, 0.015, 100.005]),
    st.fractions(min_value=-100, max_value=1000, max_denominator=1000),
    st.decimals(-100, 1000, places=3, allow_nan=False),
    st.booleans(),
)
amounts = st.one_of(balances, st.integers(2**53, 2**70))
# Goals stay within a few hundred base units, so that every run ends soon.
goals = st.one_of(
    st.integers(-50, 300),
    st.floats(-300, 300),
    st.sampled_from([math.nan, -math.inf, 0.0, -0.0, 0.005, 10.005]),
    st.fractions(min_value=-50, max_value=300, max_denominator=100),
    st.decimals(-50, 300, places=3, allow_nan=False),
    st.booleans(),
)
units = st.one_of(st.sampled_from([0.05, 0.1, 0.2, 0.25, 0.5, 1, 2, 5, 25, Fraction(1, 8), Decimal("0.5")]),
                  st.floats(0.05, 50), st.integers(1, 50))
oddities = st.one_of(
    st.none(), st.text(max_size=3), st.lists(st.integers(), max_size=2), st.complex_numbers(max_magnitude=10),
    st.builds(Raising, st.text(max_size=2)), st.just(Odd(1.0)), st.builds(object),
    st.just(types.SimpleNamespace()),
)


def outcome(call):
    """What a call gave, holding no reference to anything it was given."""
    try:
        answer = call()
        return ("answer", type(answer), repr(answer))
    except Exception as error:
        return ("error", type(error), str(error))


def references(args):
    gc.collect()
    return [sys.getrefcount(a) for a in args]


def compare(args, native_call, plain_call):
    outcome(native_call)  # the first call may settle caches; the second must hold nothing more
    references_before = references(args)
    random.seed(99)
    native = outcome(native_call)
    native_state = random.getstate()
    references_after = references(args)
    random.seed(99)
    plain = outcome(plain_call)
    assert native == plain
    assert native_state == random.getstate()
    assert references_before == references_after


@settings(max_examples=300, deadline=None, suppress_health_check=[HealthCheck.too_slow])
@given(st.tuples(st.one_of(units, oddities), st.one_of(balances, oddities), st.one_of(goals, oddities),
                 st.one_of(amounts, oddities)))
def test_simulator_with_any_values(args):
    compare(args, lambda: Didired.Didired_Simulator(*args), lambda: statement.Didired_Simulator(*args))


@settings(max_examples=60, deadline=None, suppress_health_check=[HealthCheck.too_slow])
@given(st.tuples(st.one_of(units, oddities), st.integers(0, 200), st.integers(0, 20), st.one_of(amounts, oddities)),
       st.one_of(st.booleans(), st.none(), st.text(max_size=2)))
def test_percentage_with_any_values(args, already_checked):
    compare(args, lambda: Didired.Didired_Percentage(*args, None, already_checked),
            lambda: statement.Didired_Percentage(*args, None, already_checked))


@settings(max_examples=60, deadline=None, suppress_health_check=[HealthCheck.too_slow])
@given(st.lists(st.one_of(units, oddities), max_size=3), st.tuples(st.integers(0, 200), st.integers(0, 20),
                                                                      st.one_of(amounts, oddities)))
def test_search_with_any_chip_values(chips, settings_):
    host = types.SimpleNamespace(get_base_units=lambda casino, table, currency: chips)
    saved = Didired.Rotaplay, statement.Rotaplay
    Didired.Rotaplay = statement.Rotaplay = host
    try:
        compare((*chips, *settings_), lambda: Didired.Didired_Optimal_Base_Unit("c", "t", "EUR", *settings_, None),
                lambda: statement.Didired_Optimal_Base_Unit("c", "t", "EUR", *settings_, None))
    finally:
        Didired.Rotaplay, statement.Rotaplay = saved
