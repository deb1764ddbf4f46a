"""Didired_Strategy against its plain-Python statement: the same host calls
and pauses in the same order, with the same values of the same types, and
the same end, for scripted tables and money of every number type."""

import decimal
import fractions

import pytest
from hypothesis import HealthCheck, given, settings
from hypothesis import strategies as st

D, F = decimal.Decimal, fractions.Fraction


@pytest.mark.parametrize("script, arguments", [
    (dict(results=[5, 5, 12]), {}),
    (dict(results=[5, 0, 12, 19]), dict(number=["Fibonacci", 0], goal=16)),
    (dict(results=[5, 5, 12]), dict(liveStats=True, number=["Martingale", 2])),
    (dict(results=[19], is_light=[True, True, True, False]), dict(goal=20)),
    (dict(results=[5, 19], bet_time_closed=[True, False, True], can_I_bet=[True, True, False, True, True, True]),
     dict(goal=4, liveStats=True)),
    # ints stay ints until a float enters: a number hit under Martingale is exact.
    (dict(results=[5, 5, 19]), dict(goal=20)),
    (dict(results=[5, 12] * 8 + [12, 19]), dict(number=["Fibonacci", 0])),
    # Decimal money plays until 0.5 * Decimal, which Python refuses.
    (dict(results=[5, 19, 5, 12]), dict(base_unit=D("0.1"), initial_balance=D("100.00"), goal=D("3"))),
    (dict(results=[5, 19, 5, 12, 3, 3]), dict(base_unit=D("0.1"), initial_balance=D("100.00"), goal=D("5"),
                                              number=["Fibonacci", 0])),
    (dict(results=[5, 5, 12]), dict(base_unit=F(1, 4), initial_balance=F(2001, 2), goal=F(9, 2))),
    (dict(results=[5, 5, 5, 5]), dict(base_unit=0.1, initial_balance=100.456, goal=10, max_loss=5)),
    (dict(results=[5], max_bets=[2]), {}),
    ({}, dict(max_loss=10)),
])
def test_worked_runs_match_the_plain_statement(compare_with_reference, script, arguments):
    compare_with_reference(script, **arguments)


MONEY = dict(
    base_unit=st.sampled_from([1, 2, 5, 0.1, 0.2, 0.25, 0.3, 0.5, 1.5, D("0.1"), D("1"), D("0.25"), F(1, 4), F(1, 2)]),
    initial_balance=st.sampled_from([1000, 100, 100.456, 250.5, 99.99, D("1000"), D("99.99"), F(2001, 2)]),
    goal=st.sampled_from([0, 1, 10, 18, 25.5, 100, D("20"), F(7, 2)]),
    max_loss=st.sampled_from([5, 15, 16, 50, 200, 500.25, 1000, D("100")]),
)


def one_chip_each(casino, table, currency, amount, version):
    return {amount: 1}


@st.composite
def scripts(draw):
    script = dict(results=draw(st.lists(st.integers(0, 36), max_size=40)))
    if draw(st.booleans()):
        script["can_I_bet"] = draw(st.lists(st.booleans(), min_size=100, max_size=100).map(
            lambda answers: [a or i % 3 == 0 for i, a in enumerate(answers)]))
    if draw(st.booleans()):
        script["bet_time_closed"] = draw(st.lists(st.booleans(), min_size=100, max_size=100).map(
            lambda answers: [a or i % 2 == 0 for i, a in enumerate(answers)]))
    script["is_light"] = [True] * draw(st.integers(0, 3)) + [False]
    script["max_bets"] = [draw(st.sampled_from([1000, 3, 10.5, D("4")]))]
    if draw(st.booleans()):
        script["find_best_combination"] = one_chip_each
    return script


@settings(max_examples=300, deadline=None, suppress_health_check=[HealthCheck.function_scoped_fixture])
@given(script=scripts(), option=st.sampled_from(["Martingale", "Fibonacci"]), scan_times=st.integers(0, 2),
       live_stats=st.booleans(), **MONEY)
def test_any_scripted_run_matches_the_plain_statement(compare_with_reference, script, option, scan_times,
                                                      live_stats, base_unit, initial_balance, goal, max_loss):
    compare_with_reference(script, number=[option, scan_times], liveStats=live_stats, base_unit=base_unit,
                           initial_balance=initial_balance, goal=goal, max_loss=max_loss)


class Logged(float):
    """A float that writes every operator applied to it into the table's
    log, so that the order of the operations, and not only their results,
    can be compared."""

    table = None

    def _log(self, operator, other):
        Logged.table.serve(f"operator {operator}", (float(self), other if not isinstance(other, float) else
                                                     float(other)), {})


def _arithmetic(name):
    method = getattr(float, name)

    def operate(self, other):
        self._log(name, other)
        result = method(self, other)
        return Logged(result) if isinstance(result, float) else result
    return operate


for _name in ("__add__", "__radd__", "__sub__", "__rsub__", "__mul__", "__rmul__", "__truediv__", "__rtruediv__",
              "__lt__", "__le__", "__gt__", "__ge__", "__eq__", "__ne__"):
    setattr(Logged, _name, _arithmetic(_name))


def _round(self, digits=None):
    self._log("__round__", digits)
    return Logged(float.__round__(self, digits))


Logged.__round__ = _round
Logged.__hash__ = float.__hash__


def log_operators(patch, module, table):
    patch.setattr(Logged, "table", table)


@pytest.mark.parametrize("option", ["Martingale", "Fibonacci"])
@pytest.mark.parametrize("results", [[5, 5, 12], [19], [5, 0, 12, 19], [5, 5, 5, 5, 5]])
@pytest.mark.parametrize("money", ["base_unit", "initial_balance", "goal", "max_loss"])
def test_operators_apply_in_the_plain_statements_order(compare_with_reference, option, results, money):
    arguments = dict(base_unit=1.0, initial_balance=1000.0, goal=18.0, max_loss=100.0)
    arguments[money] = Logged(arguments[money])
    run = compare_with_reference(dict(results=results, find_best_combination=one_chip_each), prepare=log_operators,
                                 number=[option, 0], **arguments)
    assert any(name.startswith("operator") for name in run.names())
