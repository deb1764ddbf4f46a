"""Estimates against exact probabilities, the start message, and the refusal
of a stake of nothing."""

import math
import traceback
from fractions import Fraction
from functools import lru_cache

import pytest

import Didired

P_NUMBER, P_SIX, P_MISS = Fraction(6, 37), Fraction(12, 37), Fraction(19, 37)


def exact_probability(base_unit, initial_balance, goal, max_loss):
    """The probability that a run reaches its goal, by walking every path of
    results with the statement's own arithmetic (its states never repeat:
    within a cycle the step grows, and each cycle ends above where it began)."""

    @lru_cache(maxsize=None)
    def reach(balance, bet_amount, counter):
        if not (balance < initial_balance + goal and balance - bet_amount >= initial_balance - max_loss):
            return Fraction(int(balance >= initial_balance + goal))
        after = round(balance - bet_amount, 2)
        first = round(16 * base_unit, 2)
        number = round(after + 36 * 2 ** counter * base_unit, 2)
        six = round(after + 6 * (0.5 * round(bet_amount - 6 * 2 ** counter * base_unit, 2)), 2)
        miss_bet = round(2 * bet_amount + 2 * base_unit, 2)
        return P_NUMBER * reach(number, first, 0) + P_SIX * reach(six, first, 0) + P_MISS * reach(after, miss_bet, counter + 1)

    return float(reach(round(initial_balance, 2), round(16 * base_unit, 2), 0) * 100)


def test_the_worked_probability():
    assert exact_probability(1, 100, 10, 50) == pytest.approx(float((Fraction(18, 37) + Fraction(19, 37) * Fraction(18, 37)) * 100))
    assert round(exact_probability(1, 100, 10, 50), 2) == 73.63


@pytest.mark.parametrize("args", [
    (1, 100, 10, 50), (1, 100, 10, 16), (1, 100, 30, 100), (0.5, 100, 10, 40), (0.25, 50, 8, 30),
    (2, 1000, 50, 300), (0.1, 20, 3, 10),
])
def test_estimates_agree_with_the_exact_probability(args):
    p = exact_probability(*args)
    standard_error = math.sqrt(p * (100 - p) / 10000)
    estimate = Didired.Didired_Percentage(*args, None, True)
    assert abs(estimate - p) <= 4 * standard_error + 0.01, (estimate, p)
    assert estimate == round(estimate, 2)


@pytest.mark.parametrize("already_checked, printed", [
    (False, True), (None, True), (0, True), ("", True), ([], True),
    (True, False), (1, False), ("yes", False), ([0], False),
])
def test_start_message_follows_the_truth_of_already_checked(capsys, already_checked, printed):
    Didired.Didired_Percentage(1, 100, 0, 50, object(), already_checked)
    expected = "Please wait while calculating the probability ...\n" if printed else ""
    assert capsys.readouterr().out == expected


def test_an_already_checked_without_truth_raises_before_printing(capsys):
    class Undecided:
        def __bool__(self):
            raise RuntimeError("no truth")

    with pytest.raises(RuntimeError, match="no truth"):
        Didired.Didired_Percentage(1, 100, 0, 50, None, Undecided())
    assert capsys.readouterr().out == ""


@pytest.mark.parametrize("args, answer", [
    ((1, 100, 0, 50), 100.0), ((1, 100.25, 0, 50), 100.0),   # goal already reached: no spin
    ((1, 100, 10, 15), 0.0),                                    # first bet past the floor: no spin
])
def test_runs_without_a_spin(args, answer):
    assert Didired.Didired_Percentage(*args, None, True) == answer


@pytest.mark.parametrize("base_unit", [0, 0.0, -1, -0.5, 0.0003, Fraction(1, 10000)])
def test_a_stake_of_nothing_is_refused_when_the_first_spin_is_due(base_unit):
    with pytest.raises(ValueError) as excinfo:
        Didired.Didired_Simulator(base_unit, 100, 10, 50)
    assert repr(base_unit) in str(excinfo.value)
    with pytest.raises(ValueError) as excinfo:
        Didired.Didired_Percentage(base_unit, 100, 10, 50, None, True)
    names = [e.name for e in traceback.extract_tb(excinfo.value.__traceback__) if e.filename == "Didired"]
    assert names == ["Didired.Didired_Percentage", "Didired.Didired_Simulator"]


@pytest.mark.parametrize("base_unit", [0, 0.0003, 0.0])
def test_a_stake_of_nothing_is_answered_when_no_spin_is_due(base_unit):
    assert Didired.Didired_Simulator(base_unit, 100, 0, 50) == "yes"    # goal reached
    assert Didired.Didired_Simulator(base_unit, 100, 10, -1) == "no"   # floor above the balance


def test_the_search_lets_a_refused_stake_through(monkeypatch, capsys):
    monkeypatch.setattr(Didired, "Rotaplay", type("Host", (), {"get_base_units": staticmethod(lambda *a: [0.0001, 1])}))
    with pytest.raises(ValueError):
        Didired.Didired_Optimal_Base_Unit("c", "t", "EUR", 100, 10, 50, None)
    assert capsys.readouterr().out == "Please wait while calculating the optimal base unit ...\n"


@pytest.mark.parametrize("chips, settings, expected", [
    ([5, 10], (100, 0, 50), (5, 0.0)),           # goal 0: nothing eligible
    ([20, 30], (100, 10, 50), (20, 0.0)),        # every chip above the goal
    ([0.5, 1, 5], (100, 10, 4), (0.5, 0.0)),     # first bets past the loss limit
])
def test_search_without_an_eligible_chip(monkeypatch, chips, settings, expected):
    monkeypatch.setattr(Didired, "Rotaplay", type("Host", (), {"get_base_units": staticmethod(lambda *a: chips)}))
    assert Didired.Didired_Optimal_Base_Unit("c", "t", "EUR", *settings, None) == expected


def test_search_asks_the_host_once_with_its_arguments_in_order(monkeypatch):
    asked = []

    def get_base_units(*args, **kwargs):
        asked.append((args, kwargs))
        return [1]

    monkeypatch.setattr(Didired, "Rotaplay", type("Host", (), {"get_base_units": staticmethod(get_base_units)}))
    Didired.Didired_Optimal_Base_Unit("casino", "table", "EUR", 100, 0, 50, None)
    assert asked == [(("casino", "table", "EUR"), {})]


def test_an_empty_chip_list_raises_the_interpreters_error(monkeypatch):
    monkeypatch.setattr(Didired, "Rotaplay", type("Host", (), {"get_base_units": staticmethod(lambda *a: [])}))
    with pytest.raises(ValueError, match="empty") as excinfo:
        Didired.Didired_Optimal_Base_Unit("c", "t", "EUR", 100, 10, 50, None)
    entry = traceback.extract_tb(excinfo.value.__traceback__)[-1]
    assert entry.name == "Didired.Didired_Optimal_Base_Unit" and entry.filename == "Didired"
