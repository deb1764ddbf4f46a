"""didired_odds.loss_limit_for against odds(): its answer, in whole cents,
reaches the target chance of "Won" and one cent less does not; None when
even the initial balance does not reach it."""

import decimal
import math
import os
import re
import time

import pytest
from hypothesis import HealthCheck, given, settings
from hypothesis import strategies as st

import didired_odds


def won(base_unit, initial_balance, goal, cents, option, limit):
    return didired_odds.odds(base_unit, initial_balance, goal, cents / 100, option=option, table_limit=limit)["Won"]


def highest_cents(initial_balance):
    n = math.floor(initial_balance * 100) + 1
    while n / 100 > initial_balance:
        n -= 1
    return n


def assert_least(answer, target, base_unit, initial_balance, goal, option="Martingale", limit=None):
    if answer is None:
        assert won(base_unit, initial_balance, goal, highest_cents(initial_balance), option, limit) < target
        return
    assert type(answer) is float
    cents = round(answer * 100)
    assert answer == cents / 100  # whole cents, as the float of that many
    assert 0 <= answer <= initial_balance
    assert won(base_unit, initial_balance, goal, cents, option, limit) >= target
    if cents > 0:
        assert won(base_unit, initial_balance, goal, cents - 1, option, limit) < target


CASES = {
    "Martingale": ((1, 100, 10), "Martingale", None),
    "Martingale, a long streak": ((0.1, 100, 10), "Martingale", None),
    "Martingale, table limit": ((0.07, 20, 3), "Martingale", 0.5),
    "Martingale, amounts not whole cents": ((0.37, 100.005, 7.3), "Martingale", None),
    "Fibonacci": ((1, 100, 10), "Fibonacci", None),
    "Fibonacci, table limit": ((0.5, 300, 30), "Fibonacci", 2),
    "Fibonacci, whole cents": ((0.5, 100, 20), "Fibonacci", None),
}


@pytest.mark.parametrize("target", [0.1, 0.5, 0.7, 0.9, 0.95, 0.999])
@pytest.mark.parametrize("amounts, option, limit", CASES.values(), ids=CASES.keys())
def test_the_least_loss_limit_that_reaches_the_target(amounts, option, limit, target):
    answer = didired_odds.loss_limit_for(target, *amounts, option=option, table_limit=limit)
    assert_least(answer, target, *amounts, option, limit)


def test_the_worked_case():
    # Stakes 16, 34, 70: a loss limit below 16 places no bet, 16 to 49.99
    # one, 50 to 99.99 two: 18/37, then 1 - (19/37)**2.
    assert didired_odds.loss_limit_for(0.4, 1, 100, 10) == 16.0
    assert didired_odds.loss_limit_for(didired_odds.odds(1, 100, 10, 16)["Won"], 1, 100, 10) == 16.0
    assert didired_odds.loss_limit_for(0.5, 1, 100, 10) == 50.0
    assert didired_odds.loss_limit_for(didired_odds.odds(1, 100, 10, 50)["Won"], 1, 100, 10) == 50.0
    # Three stakes need 120 of a balance of 100: no loss limit reaches more.
    assert didired_odds.loss_limit_for(0.75, 1, 100, 10) is None


def test_a_loss_limit_of_the_whole_balance_is_probed():
    # Stakes 16 and 34: a balance of 50 pays both only with all of it at stake.
    assert didired_odds.loss_limit_for(didired_odds.odds(1, 50, 10, 50)["Won"], 1, 50, 10) == 50.0
    assert didired_odds.odds(1, 50, 10, 49.99)["Won"] < didired_odds.odds(1, 50, 10, 50)["Won"]


@pytest.mark.parametrize("amounts, expected", [
    ((0, 1, 100, 10), 0.0),      # any chance reaches 0: no loss at all
    ((1, 1, 100, 0), 0.0),       # the goal met at the start: Won with nothing to lose
    ((1, 1, 100, 10), None),     # no run wins for certain
    ((0.5, 1, -3, 10), None),    # no whole cent of loss limit at most the balance
])
def test_edges(amounts, expected):
    assert didired_odds.loss_limit_for(*amounts) == expected


SETTINGS = dict(
    base_unit=st.sampled_from([0.05, 0.1, 0.25, 0.3, 0.5, 1, 2, 0.07]),
    initial_balance=st.one_of(st.integers(1, 60), st.floats(0.5, 60).map(lambda x: round(x, 3))),
    goal=st.one_of(st.integers(1, 15), st.floats(0.1, 15).map(lambda x: round(x, 2))),
    option=st.sampled_from(["Martingale", "Fibonacci"]),
    limit=st.one_of(st.none(), st.sampled_from([0.5, 1, 2.5])),
)


@settings(max_examples=80, deadline=None, suppress_health_check=[HealthCheck.too_slow])
@given(target=st.floats(0, 1), **SETTINGS)
def test_small_settings(target, base_unit, initial_balance, goal, option, limit):
    answer = didired_odds.loss_limit_for(target, base_unit, initial_balance, goal, option=option, table_limit=limit)
    assert_least(answer, target, base_unit, initial_balance, goal, option, limit)


@settings(max_examples=60, deadline=None, suppress_health_check=[HealthCheck.too_slow])
@given(fraction=st.floats(0, 1), **SETTINGS)
def test_the_chance_of_a_loss_limit_is_reached_by_it_or_less(fraction, base_unit, initial_balance, goal, option,
                                                             limit):
    cents = round(fraction * highest_cents(initial_balance))
    target = won(base_unit, initial_balance, goal, cents, option, limit)
    answer = didired_odds.loss_limit_for(target, base_unit, initial_balance, goal, option=option, table_limit=limit)
    assert answer is not None and answer <= cents / 100
    assert_least(answer, target, base_unit, initial_balance, goal, option, limit)


@pytest.mark.parametrize("target", ["0.5", None, 1j, decimal.Decimal("0.5"), [0.5]], ids=repr)
def test_a_target_that_is_not_a_number(target):
    with pytest.raises(TypeError, match="target"):
        didired_odds.loss_limit_for(target, 1, 100, 10)


@pytest.mark.parametrize("target", [-0.01, 1.0000001, math.nan, math.inf, -math.inf, 2, -1, 10 ** 400, -10 ** 400,
                                    2 ** 64, 1e300], ids=repr)
def test_a_target_outside_zero_to_one(target):
    with pytest.raises(ValueError, match="target"):
        didired_odds.loss_limit_for(target, 1, 100, 10)


@pytest.mark.parametrize("target", [0, 1, True, False, 0.5, 0.9])
def test_targets_of_zero_to_one_are_taken(target):
    assert_least(didired_odds.loss_limit_for(target, 1, 100, 10), target, 1, 100, 10)


@pytest.mark.parametrize("arguments, keywords, error, match", [
    ((0.5, "1", 100, 10), {}, TypeError, "base_unit"),
    ((0.5, 1, math.nan, 10), {}, ValueError, "initial_balance"),
    ((0.5, 1, 100, [10]), {}, TypeError, "goal"),
    ((0.5, 1, 100, 10), {"option": "Paroli"}, ValueError, "option"),
    ((0.5, 1, 100, 10), {"table_limit": "5"}, TypeError, "table_limit"),
    ((0.5, 0, 100, 10), {}, ValueError, "first stake"),
])
def test_arguments_checked_as_the_odds_check_them(arguments, keywords, error, match):
    with pytest.raises(error, match=match):
        didired_odds.loss_limit_for(*arguments, **keywords)


def test_calls_that_do_not_bind():
    with pytest.raises(TypeError):
        didired_odds.loss_limit_for(0.5, 1, 100)
    with pytest.raises(TypeError):
        didired_odds.loss_limit_for(0.5, 1, 100, 10, max_loss=50)


@pytest.mark.parametrize("amounts, option, error", [
    ((0.01, 10 ** 9, 10 ** 8), "Martingale", MemoryError),
    ((0.01, 10000, 1000), "Fibonacci", ValueError),
])
def test_probes_beyond_the_bound_are_refused_at_once(amounts, option, error):
    start = time.perf_counter()
    with pytest.raises(error, match="beyond the bound of"):
        didired_odds.loss_limit_for(0.5, *amounts, option=option)
    assert time.perf_counter() - start < 5  # generous: the refusal comes before any probe


def test_probes_each_within_the_bound_are_refused_when_all_of_them_are_not(monkeypatch):
    # Each probe's chain is priced below the bound of 10 s; the bisection's
    # twenty of them, one after another, are far above it.
    amounts, option = (0.02, 2000, 100), "Fibonacci"
    assert 1 < didired_odds.cost(*amounts, amounts[1], option=option)["seconds"] < 10
    monkeypatch.setenv("DIDIRED_ODDS_THREADS", "1")
    with pytest.raises(ValueError, match="beyond the bound of"):
        didired_odds.loss_limit_for(0.5, *amounts, option=option)



@pytest.mark.parametrize("target, amounts, options", [
    (0.3, (0.002, 50, 15.0), {"option": "Fibonacci"}),
    (0.3, (0.002, 3000, 15.0), {"option": "Fibonacci", "table_limit": 1}),
    # Priced within the bounds by the guide's first runs, beyond them once
    # its runs go on.
    (0.7, (0.004, 8.6, 2), {"option": "Fibonacci", "table_limit": 1}),
    (0.7, (0.004, 8.6, 2), {"option": "Fibonacci", "table_limit": 7}),
    (0.7, (0.009, 10, 2), {"option": "Fibonacci", "table_limit": 7}),
])
def test_a_search_refused_partway_names_the_least_it_needs(target, amounts, options, monkeypatch):
    # Priced past the bound well before its last probe: the refusal names
    # what the probes up to the bound need, past the bound and within the
    # whole price.
    monkeypatch.setenv("DIDIRED_ODDS_THREADS", "1")
    whole = didired_odds.cost(*amounts, **options, operation="loss_limit_for", target=target)["seconds"]
    with pytest.raises(ValueError, match=r"needs at least \S+ states, \S+ bytes and (\S+) s along the search's "
                                         r"likely path, beyond the bound of 10 s") as refusal:
        didired_odds.loss_limit_for(target, *amounts, **options)
    least = float(re.search(r"and (\S+) s along", str(refusal.value)).group(1))
    assert 10 < least < whole


@pytest.mark.parametrize("initial_balance", [0.17, 0.33, 0.65])  # 2**k + 1 cents
def test_the_price_of_a_search_covers_its_longest_path(monkeypatch, initial_balance):
    # Every limit from one cent up bets (the first stake is a cent) and the
    # chain's range is about the goal's at each: each probe costs about the
    # same, so the price must cover the probes of the longest path one by
    # one. Over 2**k + 1 cents that path takes k + 1 probes besides the ends.
    monkeypatch.setenv("DIDIRED_ODDS_THREADS", "1")
    amounts = (0.0006, initial_balance, 10)
    high = highest_cents(initial_balance)
    probe_seconds = [didired_odds.cost(*amounts, cents / 100)["seconds"] for cents in range(high + 1)]
    assert 0 < min(probe_seconds[1:]) and max(probe_seconds) < 1.2 * min(probe_seconds[1:])
    # The target of the whole balance's chance: every limit below falls
    # short, so the bisection's every step moves up.
    target = won(*amounts, high, "Martingale", None)
    assert won(*amounts, high - 1, "Martingale", None) < target
    path, low, reach = [], 0, high
    while reach - low > 1:
        middle = low + (reach - low) // 2
        path.append(middle)
        low, reach = (low, middle) if won(*amounts, middle, "Martingale", None) >= target else (middle, reach)
    assert reach == high and len(path) == math.ceil(math.log2(high))
    assert didired_odds.loss_limit_for(target, *amounts) == initial_balance
    price = didired_odds.cost(*amounts, operation="loss_limit_for")["seconds"]
    assert price >= probe_seconds[high] + probe_seconds[0] + len(path) * min(probe_seconds[1:])


# The search's bound is the plain build's: under the sanitizers its one
# probe alone works past it (11.6 s).
@pytest.mark.skipif(bool(os.environ.get("DIDIRED_PRELOAD")), reason="the sanitizers' build runs several times slower")
def test_a_search_is_refused_only_by_the_price_of_what_it_reads(monkeypatch):
    # On one thread the whole balance's full odds are priced past the bound;
    # the search reads only the chance of "Won" of its probes, whose solve
    # is priced within it (a Fibonacci by levels carries that chance alone).
    monkeypatch.setenv("DIDIRED_ODDS_THREADS", "1")
    option = "Fibonacci"
    # The least goal (in steps of 10) whose full odds on one thread are
    # priced past the bound: the search's work is then the least that shows it.
    goal = next(g for g in range(200, 400, 10)
                if didired_odds.cost(0.01, 0.16, g, 0.16, option=option)["seconds"] > 10)
    amounts = (0.01, 0.16, goal)
    with pytest.raises(ValueError, match="beyond the bound of 10 s"):
        didired_odds.odds(*amounts, 0.16, option=option)
    assert didired_odds.cost(*amounts, option=option, operation="loss_limit_for")["seconds"] <= 10
    # Below 16 cents the first stake passes the floor: no bet, no chance of
    # the goal; at 16 cents a run of hits reaches it.
    assert didired_odds.odds(*amounts, 0.15, option=option)["Won"] == 0
    assert didired_odds.loss_limit_for(5e-324, *amounts, option=option) == 0.16

ANY_VALUE = st.one_of(
    st.none(), st.booleans(), st.integers(), st.floats(), st.text(max_size=5), st.decimals(allow_nan=True),
    st.fractions(), st.complex_numbers(), st.lists(st.integers(), max_size=3),
)
SMALL = st.one_of(st.integers(-3, 60), st.floats(-3, 60), ANY_VALUE)


@settings(max_examples=200, deadline=None)
@given(target=st.one_of(st.floats(-0.5, 1.5), ANY_VALUE), base_unit=SMALL, initial_balance=SMALL, goal=SMALL,
       option=st.one_of(st.sampled_from(["Martingale", "Fibonacci"]), ANY_VALUE),
       table_limit=st.one_of(st.none(), SMALL))
def test_any_value_answers_or_raises(target, base_unit, initial_balance, goal, option, table_limit):
    try:
        answer = didired_odds.loss_limit_for(target, base_unit, initial_balance, goal, option=option,
                                             table_limit=table_limit)
    except (TypeError, ValueError, MemoryError):
        return
    assert answer is None or 0 <= answer <= initial_balance


def bisection_path(target, base_unit, initial_balance, goal, option="Martingale", limit=None):
    """The limits, in cents, that the one-thread bisection probes, in order."""
    high = highest_cents(initial_balance)
    path = [high]
    if not won(base_unit, initial_balance, goal, high, option, limit) >= target:
        return path
    path.append(0)
    if won(base_unit, initial_balance, goal, 0, option, limit) >= target:
        return path
    low, reach = 0, high
    while reach - low > 1:
        middle = low + (reach - low) // 2
        path.append(middle)
        low, reach = (low, middle) if won(base_unit, initial_balance, goal, middle, option, limit) >= target \
            else (middle, reach)
    return path


# (target, amounts, table limit, how far below the dearest target's price)
PATHS = [
    (0.5, (0.001, 8.6, 0.09), None, 4),   # the answer low in the range (0.23 of 8.6)
    (0.9, (0.01, 3000, 100), None, 1),    # the answer in the upper half: about the dearest path
    (0.95, (0.01, 3000, 1500), 1, 10),    # the whole balance does not reach it: its one probe
    (0.5, (0.004, 100, 1), None, 4),     # cycles that lose: sweeps, the answer low
    (0.3, (0.02, 300, 10), None, 1),     # the goal sets the range: every probe alike
]


@pytest.mark.parametrize("target, amounts, limit, below", PATHS)
def test_a_search_is_priced_along_its_own_path(monkeypatch, target, amounts, limit, below):
    # On one thread the search probes its path one limit at a time; a
    # Martingale's probe is priced as odds() of that limit. The price is
    # about the path's probes' own prices (the runs that plan it may miss
    # a late turn of it), and the runs' few ms (a tenth of the price of the
    # dearest target's at most); not the dearest target's path, every
    # probe near the whole balance.
    monkeypatch.setenv("DIDIRED_ODDS_THREADS", "1")
    path = bisection_path(target, *amounts, limit=limit)
    probes = math.fsum(didired_odds.cost(*amounts, cents / 100, table_limit=limit)["seconds"] for cents in path)
    price = didired_odds.cost(*amounts, table_limit=limit, operation="loss_limit_for", target=target)["seconds"]
    dearest = didired_odds.cost(*amounts, table_limit=limit, operation="loss_limit_for")["seconds"]
    assert probes / 1.25 <= price <= 1.25 * probes + 0.1 * dearest
    assert price <= dearest / below * 1.25
    answer = didired_odds.loss_limit_for(target, *amounts, table_limit=limit)
    assert_least(answer, target, *amounts, limit=limit)
