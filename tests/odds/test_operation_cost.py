"""cost() of every operation: what it takes, what it refuses, and that
each operation answers only within its price and refuses what its price
refuses, on any value."""

import ast
import decimal
import math
import os
import re
import subprocess
import sys
import time

import pytest
from hypothesis import example, given, settings
from hypothesis import strategies as st

import didired_odds
from standin_host.project_paths import BUILD_DIR

KEYS = {"states", "bytes", "seconds"}
FIGURES = re.compile(r"about (\S+) states, (\S+) bytes and (\S+) s, beyond the bound of (1 GiB|10 s)")


def within_bounds(cost):
    return cost["bytes"] <= 2 ** 30 and cost["seconds"] <= 10


@pytest.mark.parametrize("operation, arguments", [
    ("odds", (0.1, 1000, 100, 500)),
    ("distribution", (0.1, 1000, 100, 500)),
    ("loss_limit_for", (0.1, 1000, 100)),
    ("best_base_unit", ([0.1, 0.5, 1], 1000, 100, 500)),
])
@pytest.mark.parametrize("option", ["Martingale", "Fibonacci"])
def test_every_operation_is_priced(operation, arguments, option):
    cost = didired_odds.cost(*arguments, option=option, operation=operation)
    assert set(cost) == KEYS and all(type(v) is float and v >= 0 for v in cost.values())
    assert within_bounds(cost)


def test_the_odds_are_priced_when_no_operation_is_named():
    assert didired_odds.cost(1, 1000, 100, 500) == didired_odds.cost(1, 1000, 100, 500, operation="odds")


def test_the_chip_values_are_priced_together(monkeypatch):
    monkeypatch.setenv("DIDIRED_ODDS_THREADS", "1")

    def price(chips):
        return didired_odds.cost(chips, 1000, 100, 500, option="Fibonacci", operation="best_base_unit")["seconds"]

    # One more chip value to solve costs more; one that is not eligible
    # (above max_loss), or places no bet, costs nothing.
    assert price([0.1, 0.5, 1]) > price([0.5, 1]) > 0
    assert price([0.5, 600, 1]) == price([0.5, 1])


@pytest.mark.parametrize("arguments, keywords, error, match", [
    ((1, 100, 10, 50), {"operation": "simulate"}, ValueError, "operation"),
    ((1, 100, 10, 50), {"operation": b"odds"}, TypeError, "operation"),
    ((1, 100, 10, 50), {"operation": None}, TypeError, "operation"),
    ((1, 100, 10, 50), {"operation": "loss_limit_for"}, TypeError, "max_loss"),
    ((1, 100, 10), {"operation": "odds"}, TypeError, "max_loss"),
    (([], 100, 10, 50), {"operation": "best_base_unit"}, ValueError, "empty"),
    ((5, 100, 10, 50), {"operation": "best_base_unit"}, TypeError, "iterable"),
    (([1, "2"], 100, 10, 50), {"operation": "best_base_unit"}, TypeError, "not supported"),
    (("1", 100, 10), {"operation": "loss_limit_for"}, TypeError, "base_unit"),
    ((1, 100, 10), {"operation": "loss_limit_for", "target": "0.5"}, TypeError, "target"),
    ((1, 100, 10), {"operation": "loss_limit_for", "target": 1.5}, ValueError, "target"),
    ((1, 100, 10), {"operation": "loss_limit_for", "target": 10 ** 400}, ValueError, "target"),
    ((1, 100, 10, 50), {"target": 0.5}, TypeError, "target"),
    (([1], 100, 10, 50), {"operation": "best_base_unit", "target": 0.5}, TypeError, "target"),
])
def test_cost_refuses_what_the_operation_refuses(arguments, keywords, error, match):
    with pytest.raises(error, match=match):
        didired_odds.cost(*arguments, **keywords)


@pytest.mark.parametrize("amounts, option", [
    ((0.01, 10000, 1000), "Fibonacci"),
    ((0.01, 10 ** 9, 10 ** 8), "Martingale"),
    ((0.001, 1000, 100), "Martingale"),
])
def test_a_search_beyond_its_price_is_refused_before_its_first_probe(amounts, option):
    cost = didired_odds.cost(*amounts, option=option, operation="loss_limit_for")
    assert not within_bounds(cost)
    start = time.perf_counter()
    with pytest.raises((MemoryError, ValueError), match="beyond the bound of") as refusal:
        didired_odds.loss_limit_for(0.5, *amounts, option=option)
    assert time.perf_counter() - start < 2  # generous: no probe is solved
    figures = FIGURES.search(str(refusal.value))
    assert float(figures[3]) == pytest.approx(cost["seconds"], rel=1e-2) or float(figures[2]) == pytest.approx(
        cost["bytes"], rel=1e-2)


PRICES_IN_TURN = r"""
import sys
sys.path.insert(0, sys.argv[1])
import didired_odds
amounts, options, limits = eval(sys.argv[2]), eval(sys.argv[3]), eval(sys.argv[4])
print(repr([didired_odds.cost(*amounts, max_loss, **options) for max_loss in limits]))
"""


def prices_in_turn(amounts, options, limits):
    child = subprocess.run([sys.executable, "-c", PRICES_IN_TURN, str(BUILD_DIR), repr(amounts), repr(options),
                            repr(limits)], capture_output=True, text=True, check=True, timeout=120)
    return ast.literal_eval(child.stdout)


# A Fibonacci of a fraction of a cent is priced by a walk of its top cycle,
# which its loss floor bounds; one process pricing many loss limits in turn
# (a search's probes) walks the cycle for every floor at once. Each price
# is the one a process that prices that limit alone gives, whatever came
# before: looser floors and tighter ones in any order, a table limit, walks
# past the bound of the states walked.
@pytest.mark.parametrize("amounts, options, limits", [
    ((0.002, 20, 20), {"table_limit": 100}, [10, 20, 0.5, 15, 19.99, 5, 0.01, 12.47, 12.45]),
    ((0.004, 50, 0.25), {}, [37.5, 50, 43.75, 49.81, 0.3, 49.71, 25]),
    ((0.004, 50, 0.25), {}, [50, 0.3, 25, 45, 49.9, 10, 49.5]),
    ((0.001, 50, 5.0), {}, [25, 50, 12.5, 6.25, 37.5, 3.13, 1.56]),
    ((0.003, 8.6, 0.43), {"table_limit": 100}, [4.3, 8.6, 2.15, 0.43, 6.45, 0.05]),
])
def test_a_price_is_the_same_after_the_prices_of_other_loss_limits(amounts, options, limits):
    options = {"option": "Fibonacci", **options}
    alone = [prices_in_turn(amounts, options, [max_loss])[0] for max_loss in limits]
    assert prices_in_turn(amounts, options, limits) == alone


def test_the_probes_are_priced_by_their_own_ranges():
    # The search's probes are mostly of narrower ranges than the widest,
    # whose solve alone is priced at a sixth of the search.
    widest = didired_odds.cost(0.004, 8.6, 0.36, 8.6, option="Fibonacci")["seconds"]
    search = didired_odds.cost(0.004, 8.6, 0.36, option="Fibonacci", operation="loss_limit_for")["seconds"]
    bisection_steps = math.ceil(math.log2(860)) + 2
    assert widest < search < bisection_steps * widest / 2
    assert didired_odds.loss_limit_for(0.5, 0.004, 8.6, 0.36, option="Fibonacci") == 0.7


ANY_VALUE = st.one_of(
    st.none(), st.booleans(), st.integers(), st.floats(), st.text(max_size=5), st.decimals(allow_nan=True),
    st.fractions(), st.complex_numbers(), st.lists(st.integers(), max_size=3),
    st.sampled_from([10 ** 400, -10 ** 400, 2 ** 63, 2.0 ** 36, -2.0 ** 36, 1e300, math.nan, -0.0, 5e-324]),
)
SMALL = st.one_of(st.integers(-3, 60), st.floats(-3, 60), st.sampled_from([0.003, 0.01, 0.05, 0.25]), ANY_VALUE)
OPTIONS = st.one_of(st.sampled_from(["Martingale", "Fibonacci"]), ANY_VALUE)
LIMITS = st.one_of(st.none(), SMALL)
OPERATIONS = st.one_of(st.sampled_from(["odds", "distribution", "loss_limit_for", "best_base_unit"]), ANY_VALUE)
REFUSALS = (TypeError, ValueError, MemoryError)


@settings(max_examples=300, deadline=None)
@given(target=st.one_of(st.floats(-0.5, 1.5), ANY_VALUE), base_unit=SMALL, initial_balance=SMALL, goal=SMALL,
       option=OPTIONS, table_limit=LIMITS)
@example(target=10 ** 400, base_unit=1, initial_balance=100, goal=10, option="Martingale", table_limit=None)
@example(target=-10 ** 400, base_unit=1, initial_balance=100, goal=10, option="Fibonacci", table_limit=None)
@example(target=0.5, base_unit=0.003, initial_balance=10, goal=2, option="Fibonacci", table_limit=None)
@example(target=0.5, base_unit=1, initial_balance=10 ** 400, goal=2, option="Fibonacci", table_limit=None)
def test_a_search_answers_only_within_its_price(target, base_unit, initial_balance, goal, option, table_limit):
    try:
        cost = didired_odds.cost(base_unit, initial_balance, goal, option=option, table_limit=table_limit,
                                 operation="loss_limit_for", target=target)
    except REFUSALS:
        cost = None
    try:
        answer = didired_odds.loss_limit_for(target, base_unit, initial_balance, goal, option=option,
                                             table_limit=table_limit)
    except REFUSALS:
        return
    # Answered: its arguments were priced, within the bounds.
    assert cost is not None and within_bounds(cost), cost
    assert answer is None or 0 <= answer <= initial_balance


def search_cost_on(threads, target, amounts, options):
    """The search's price with DIDIRED_ODDS_THREADS set to `threads` (unset
    for None: the machine's cores), the variable restored after."""
    before = os.environ.pop("DIDIRED_ODDS_THREADS", None)
    try:
        if threads is not None:
            os.environ["DIDIRED_ODDS_THREADS"] = threads
        return didired_odds.cost(*amounts, **options, operation="loss_limit_for", target=target)
    finally:
        os.environ.pop("DIDIRED_ODDS_THREADS", None)
        if before is not None:
            os.environ["DIDIRED_ODDS_THREADS"] = before


def assert_no_dearer_on_threads(one, on_all):
    # The guide's runs are as long as the price of the plan taken tells:
    # priced at 0.3 s or more on several threads, the search is guided as
    # on one thread, and its plan is the cheaper of its rounds and the
    # one-thread bisection's. Below that the guides may differ, but a
    # search within the bounds on one thread is within them on all.
    assert within_bounds(on_all) or not within_bounds(one)
    if on_all["seconds"] >= 0.3:
        assert on_all["seconds"] <= one["seconds"] * (1 + 1e-12)


# On several threads a search goes by the cheaper of its rounds of probes
# side by side and the probe at a time it can fall back to (the same path
# and answer). The rounds alone were dearer on these (the first refused on
# all threads, 8.7 s on one).
@pytest.mark.parametrize("threads", ["15", None])
@pytest.mark.parametrize("target, amounts, options", [
    (0.3, (0.002, 100, 30), {"option": "Fibonacci", "table_limit": 1}),
    (0.6, (0.01, 20, 5), {"option": "Martingale", "table_limit": 100}),
    (0.3, (0.01, 12.03, 10.81), {"option": "Martingale", "table_limit": 7}),
    (0.3, (0.01, 31.29, 22.28), {"option": "Martingale", "table_limit": 1}),
    (0.7, (0.004, 8.6, 2), {"option": "Fibonacci", "table_limit": 7}),
    (0.5, (0.004, 8.6, 0.36), {"option": "Fibonacci"}),
    (0.1, (0.01, 30000, 1500.0), {"option": "Martingale", "table_limit": 100}),
], ids=str)
def test_a_search_on_threads_is_never_priced_dearer_than_on_one(threads, target, amounts, options):
    one = search_cost_on("1", target, amounts, options)
    assert_no_dearer_on_threads(one, search_cost_on(threads, target, amounts, options))


@settings(max_examples=60, deadline=None)
@given(target=st.sampled_from([0.1, 0.3, 0.5, 0.7, 0.9]),
       base_unit=st.sampled_from([0.002, 0.004, 0.01, 0.05, 0.25, 1]), initial=st.integers(10, 3000),
       goal=st.integers(1, 2000), option=st.sampled_from(["Martingale", "Fibonacci"]),
       table_limit=st.sampled_from([None, 1, 7, 100]))
@example(target=0.3, base_unit=0.002, initial=50000, goal=15000, option="Fibonacci", table_limit=1)
def test_any_search_on_threads_is_priced_at_most_as_on_one(target, base_unit, initial, goal, option, table_limit):
    # initial_balance and goal in base units, whole cents
    amounts = (base_unit, round(base_unit * initial, 2), round(base_unit * goal, 2))
    options = {"option": option, "table_limit": table_limit}
    one = search_cost_on("1", target, amounts, options)
    assert_no_dearer_on_threads(one, search_cost_on("15", target, amounts, options))


@settings(max_examples=300, deadline=None)
@given(base_unit=st.one_of(SMALL, st.lists(SMALL, max_size=4)), initial_balance=SMALL, goal=SMALL,
       max_loss=SMALL, option=OPTIONS, table_limit=LIMITS, operation=OPERATIONS)
@example(base_unit=0.0025, initial_balance=1, goal=0.05, max_loss=0.05, option="Martingale", table_limit=None,
         operation="distribution")
@example(base_unit=1.0, initial_balance=300, goal=-5, max_loss=1, option="Fibonacci", table_limit=None,
         operation="distribution")
@example(base_unit=[1, 10 ** 400], initial_balance=100, goal=10, max_loss=50, option="Fibonacci", table_limit=None,
         operation="best_base_unit")
def test_cost_answers_or_refuses_any_value(base_unit, initial_balance, goal, max_loss, option, table_limit,
                                          operation):
    try:
        cost = didired_odds.cost(base_unit, initial_balance, goal, max_loss, option=option, table_limit=table_limit,
                                 operation=operation)
    except REFUSALS:
        return
    except ArithmeticError:
        # A chip value's own comparison may raise, as Decimal("NaN") <= 1 does.
        assert operation == "best_base_unit" and any(isinstance(b, decimal.Decimal) for b in base_unit)
        return
    assert set(cost) == KEYS and all(v >= 0 for v in cost.values())


@settings(max_examples=200, deadline=None)
@given(base_unit=SMALL, initial_balance=SMALL, goal=SMALL, max_loss=SMALL, option=OPTIONS, table_limit=LIMITS)
def test_the_odds_answer_only_within_their_price(base_unit, initial_balance, goal, max_loss, option, table_limit):
    try:
        cost = didired_odds.cost(base_unit, initial_balance, goal, max_loss, option=option, table_limit=table_limit)
    except REFUSALS:
        cost = None
    try:
        didired_odds.odds(base_unit, initial_balance, goal, max_loss, option=option, table_limit=table_limit)
    except REFUSALS:
        return
    assert cost is not None and within_bounds(cost), cost


# The price against the processor time of the call on one thread, which the
# machine's other load hardly lengthens (the best of three): never below a
# third of the price, where a price that counts work the solve never does
# lies (a Fibonacci cut short by a table limit walks a few dozen levels
# below each cycle's start, not down to the floor; a base unit of a tenth
# of a cent reaches a tenth of the cents below a cycle and sweeps them a few
# dozen times); and, in the plain build, never beyond three times it.
PRICED_WORK = [
    ("odds", (0.5, 30000, 500, 4000), {"option": "Fibonacci", "table_limit": 7}),
    ("odds", (0.1, 3000, 500, 4000), {"option": "Fibonacci", "table_limit": 1}),
    ("odds", (0.1, 1000, 100, 500), {"option": "Fibonacci", "table_limit": 5}),
    ("odds", (0.1, 1000, 100, 500), {"option": "Fibonacci"}),
    ("odds", (0.001, 8.6, 0.09, 8.6), {"option": "Fibonacci"}),
    ("odds", (0.001, 100, 1, 30), {"option": "Fibonacci"}),
    ("odds", (0.004, 8.6, 0.36, 2), {"option": "Fibonacci"}),
    ("odds", (0.003, 1000, 100, 100), {}),
    ("best_base_unit", ([0.1, 0.5, 1], 30000, 500, 4000), {"option": "Fibonacci", "table_limit": 7}),
    # Searches priced for their targets: an answer low in the range, and
    # targets the whole balance does not reach (its one probe), where the
    # longest path's price was 16 to 30 times the work.
    ("loss_limit_for", (0.5, 0.25, 1000, 100), {"option": "Fibonacci"}),
    ("loss_limit_for", (0.3, 0.1, 300, 30), {"option": "Fibonacci"}),
    ("loss_limit_for", (0.5, 0.001, 8.6, 0.09), {}),
    ("loss_limit_for", (0.9, 0.05, 1000, 100), {"option": "Fibonacci", "table_limit": 7}),
    ("loss_limit_for", (0.95, 0.01, 30000, 1500), {"table_limit": 1}),
]


@pytest.mark.parametrize("operation, arguments, options", PRICED_WORK, ids=str)
def test_the_price_holds_the_processor_time(monkeypatch, operation, arguments, options):
    monkeypatch.setenv("DIDIRED_ODDS_THREADS", "1")
    if operation == "loss_limit_for":
        target, *priced = arguments
        price = didired_odds.cost(*priced, **options, operation=operation, target=target)["seconds"]
    else:
        price = didired_odds.cost(*arguments, **options, operation=operation)["seconds"]
    worked = []
    for _ in range(3):
        start = time.thread_time()
        getattr(didired_odds, operation)(*arguments, **options)
        worked.append(time.thread_time() - start)
    assert price <= 3 * min(worked), (price, worked)
    if not os.environ.get("DIDIRED_PRELOAD"):  # the sanitizers' build runs several times slower
        assert min(worked) <= 3 * price, (price, worked)
