"""The simulator, the estimate and the search give exactly the answers of the
plain Python statement of the strategy, draw for draw, and leave the shared
generator exactly where that statement leaves it."""

import math
import random
import types
from decimal import Decimal
from fractions import Fraction

import pytest

import Didired
import statement_modules

# The statement run as the module: the oracle the C++ must match draw for draw.
statement = statement_modules.didired()

CASES = [
    pytest.param((1, 100, 10, 50), id="ints"),
    pytest.param((1.0, 100.0, 10.0, 50.0), id="floats"),
    pytest.param((True, 100, 10, 50), id="bool-unit"),
    pytest.param((0.1, 1000, 100, 500), id="unit-0.1"),
    pytest.param((0.25, 100, 20, 80), id="unit-0.25"),
    pytest.param((0.05, 50, 5, 40), id="unit-0.05"),
    pytest.param((0.125, 33.335, 7.005, 20.555), id="three-decimals"),
    pytest.param((1, 100.456, 10.001, 50.999), id="three-decimal-balance"),
    pytest.param((Fraction(1, 10), Fraction(100), 10, 50), id="fractions"),
    pytest.param((Fraction(1, 3), 100, Fraction(21, 2), 50), id="fraction-thirds"),
    pytest.param((0.1, 100, 0, 50), id="goal-0"),
    pytest.param((1, 100, 10, 200), id="negative-floor"),
    pytest.param((0.5, 20, 30, 100), id="balance-below-zero"),
    pytest.param((1, 2**60 + 1, 10, 50), id="int-beyond-2**53"),
    pytest.param((2**55, 2**70, 2**60, 2**66), id="huge-ints"),
    pytest.param((3, 2**40, 2**10, 2**12), id="at-the-exact-limit"),
    pytest.param((0.1, 2.0**41, 100, 500), id="float-beyond-the-exact-limit"),
    pytest.param((math.nan, 100, 10, 50), id="nan-unit"),
    pytest.param((1, math.nan, 10, 50), id="nan-balance"),
    pytest.param((1, 100, math.inf, 50), id="infinite-goal"),
    pytest.param((1, 100, 10, math.inf), id="infinite-loss"),
    pytest.param((1, -math.inf, 10, 50), id="minus-infinite-balance"),
    pytest.param((0.01, 10, 1, 9.99), id="cents"),
]


def run_both(seeded, call_native, call_reference, seed):
    outcomes = []
    for call in (call_native, call_reference):
        seeded(seed)
        try:
            outcome = ("answer", call())
        except Exception as error:  # compared below, type and text
            outcome = ("error", type(error), str(error))
        outcomes.append((outcome, random.getstate()))
    return outcomes


@pytest.mark.parametrize("args", CASES)
def test_simulator(seeded, args):
    for seed in range(25):
        native, plain = run_both(seeded, lambda: Didired.Didired_Simulator(*args),
                                 lambda: statement.Didired_Simulator(*args), seed)
        assert native == plain, seed


@pytest.mark.parametrize("args", CASES)
def test_percentage(seeded, args):
    native, plain = run_both(seeded, lambda: Didired.Didired_Percentage(*args, None, True),
                             lambda: statement.Didired_Percentage(*args, None, True), 7)
    assert native == plain


@pytest.mark.parametrize("chips", [
    [0.1, 0.2, 0.5, 1, 5],
    [1, 2, 5, 10, 25],
    [Fraction(1, 4), 0.5, 2],
    (25, 50, 100),
])
@pytest.mark.parametrize("settings", [(100, 10, 4), (100, 10, 50), (1000, 100, 500), (50, 0, 40)])
def test_optimal_base_unit(seeded, monkeypatch, chips, settings, capsys):
    host = types.SimpleNamespace(get_base_units=lambda casino, table, currency: chips)
    for module in (Didired, statement):
        monkeypatch.setattr(module, "Rotaplay", host)
    native, plain = run_both(
        seeded, lambda: Didired.Didired_Optimal_Base_Unit("casino", "table", "EUR", *settings, None),
        lambda: statement.Didired_Optimal_Base_Unit("casino", "table", "EUR", *settings, None), 3)
    assert native == plain


@pytest.mark.parametrize("args", [
    (Decimal("1"), Decimal("100"), Decimal("10"), Decimal("50")),
    (Decimal("0.1"), 100, 10, 50),
    (1, Decimal("100.456"), 10, 50),
])
def test_decimal_fails_at_the_first_half_after_the_same_draws(seeded, args):
    native, plain = run_both(seeded, lambda: Didired.Didired_Percentage(*args, None, True),
                             lambda: statement.Didired_Percentage(*args, None, True), 11)
    assert native == plain
    assert native[0][:2] == ("error", TypeError)
    assert "unsupported operand type(s)" in native[0][2] and "'decimal.Decimal'" in native[0][2]


@pytest.fixture
def counting_randint(monkeypatch):
    """random.randint wrapped so that every call is counted."""
    calls = []
    original = random.randint

    def wrapper(a, b):
        calls.append((a, b))
        return original(a, b)

    monkeypatch.setattr(random, "randint", wrapper)
    return calls


@pytest.mark.parametrize("args", [(1, 100, 10, 50), (0.1, 100, 10, 50), (Fraction(1, 4), 100, 20, 80)])
def test_a_wrapped_randint_is_called_exactly_as_often(seeded, counting_randint, args):
    seeded(5)
    native = Didired.Didired_Percentage(*args, None, True)
    native_calls = len(counting_randint)
    native_state = random.getstate()
    counting_randint.clear()
    seeded(5)
    plain = statement.Didired_Percentage(*args, None, True)
    assert (native, native_calls, native_state) == (plain, len(counting_randint), random.getstate())
    assert set(counting_randint) == {(0, 36)}


def test_a_replaced_module_random_is_used(seeded, monkeypatch):
    results = iter([5, 12])  # the worked run: a miss, then a six-line hit
    fake = types.SimpleNamespace(randint=lambda a, b: next(results))
    monkeypatch.setattr(Didired, "random", fake)
    assert Didired.Didired_Simulator(1, 100, 10, 50) == "yes"


def test_a_replaced_generator_method_leaves_the_batched_path(seeded, monkeypatch):
    monkeypatch.setattr(random.Random, "_randbelow", lambda self, n: 0)  # every result 0, a miss
    assert Didired.Didired_Simulator(1, 100, 10, 50) == "no"
    assert Didired.Didired_Percentage(1, 100, 10, 50, None, True) == 0.0


@pytest.mark.parametrize("result, answer", [
    (3, "yes"), (12, "yes"), (0, "no"), (16, "no"),
    (3.0, "yes"), (True, "no"), (Fraction(24), "yes"), ("3", "no"), (None, "no"),
])
def test_results_of_a_replaced_randint_are_classified_by_equality(monkeypatch, result, answer):
    monkeypatch.setattr(Didired, "random", types.SimpleNamespace(randint=lambda a, b: result))
    # base unit 1, max_loss 16: one spin decides.
    assert Didired.Didired_Simulator(1, 100, 10, 16) == answer


def test_a_replaced_simulator_in_the_namespace_is_called_by_the_estimate(monkeypatch):
    answers = iter(["yes", "no"] * 5000)
    monkeypatch.setattr(Didired, "Didired_Simulator", lambda *args: next(answers))
    assert Didired.Didired_Percentage(1, 100, 10, 50, None, True) == 50.0
