"""didired_odds.distribution against the run pushed forward state by state
in plain Python (forward_model), against odds() of the same settings, and
against simulated runs; with the odds' own refusals and bounds."""

import math
import random
import re
import time

import pytest
from hypothesis import HealthCheck, assume, example, given, settings
from hypothesis import strategies as st

import didired_odds
from exact_chain import NUMBERS, SIX_LINE_NUMBERS, Run
from forward_model import OUTCOMES, Forward
from interrupted_child import assert_answered_within_the_call

KEYS = {"final_balances", "net_sd", "bets_sd", "bets_quantiles", "net_by_outcome"}
QUANTILES = (0.5, 0.9, 0.99)

CASES = {
    "Martingale, two bets at most": ((1, 100, 10, 50), "Martingale", None),
    "Martingale, a long streak": ((0.1, 100, 10, 50), "Martingale", None),
    "Martingale, table limit": ((0.07, 20, 3, 20.03), "Martingale", 0.5),
    "Martingale, amounts not whole cents": ((0.37, 100.005, 7.3, 40.2), "Martingale", None),
    "Martingale, a fraction of a cent": ((0.003, 2, 0.2, 1), "Martingale", None),
    # The runs' band wider than the push takes in one block of cells, and
    # reaching the loss floor.
    "Martingale, a wide band of balances": ((0.01, 40, 15, 40), "Martingale", None),
    "Fibonacci, table limit": ((1, 100, 10, 50), "Fibonacci", 5),
    "Fibonacci, whole cents": ((0.5, 100, 20, 60), "Fibonacci", None),
    "Fibonacci, limit, lost and table limit": ((0.07, 20, 3, 20.03), "Fibonacci", 0.5),
    "Fibonacci, ends between the lines (Tied)": ((0.07, 0.3, 3.3, 1.3), "Fibonacci", None),
    "Fibonacci, a fraction of a cent": ((0.0004, 1, 0.1, 0.3), "Fibonacci", None),
    "Fibonacci, a fraction of a cent, table limit": ((0.003, 0.5, 0.2, 0.25), "Fibonacci", 0.002),
    # Each cycle's states solved by sweeps (no lattice): every outcome but
    # Tied; cycles of many starts up to the goal; the table limit long
    # before a wide loss floor.
    "Fibonacci, a fraction of a cent, won, lost and table limit": ((0.001, 1, 0.3, 0.4), "Fibonacci", 0.01),
    "Fibonacci, a fraction of a cent, a goal of many cycles": ((0.001, 2, 0.25, 0.5), "Fibonacci", None),
    "Fibonacci, a fraction of a cent, the table limit before the floor": ((0.005, 3, 0.3, 3), "Fibonacci", 0.02),
    # Credits of half a cent: each balance rounds its own (no lattice).
    "Martingale, credits of half a cent": ((0.00125, 2, 0.3, 1), "Martingale", None),
    "Fibonacci, credits of half a cent": ((0.00125, 1, 0.1, 0.3), "Fibonacci", None),
    "no bet: the goal met at the start": ((1, 100, 0, 50), "Martingale", None),
    "no bet: a base unit of nothing at the goal": ((0, 0, 0, 1), "Martingale", None),
    "no bet: the first stake passes the floor": ((1, 100, 10, 15), "Fibonacci", None),
}


# The model pushes until this little is still playing: far below what the
# comparisons resolve, also for the mean net of an outcome whose chance is
# itself tiny (a goal reached once in 1e10 runs).
MODEL_LEFT = 1e-22


def cdf(bets, n):
    return sum(p for k, p in bets.items() if k <= n)


def assert_matches_model(ours, model, tolerance=1e-12):
    assert set(ours) == KEYS
    finals = ours["final_balances"]
    assert all(type(b) is float for b in finals)
    # Every final balance of any weight, with its chance; what one side has
    # and the other not weighs nothing (both stop below 1e-15 still playing).
    for balance, chance in model.final_balances.items():
        assert finals.get(balance, 0.0) == pytest.approx(chance, abs=tolerance), balance
    assert sum(p for b, p in finals.items() if b not in model.final_balances) < 1e-13
    assert sum(p for b, p in model.final_balances.items() if b not in finals) < 1e-13
    assert sum(finals.values()) == pytest.approx(1, abs=1e-12)
    assert list(finals) == sorted(finals)
    assert ours["net_sd"] == pytest.approx(model.net_sd(), rel=1e-9, abs=1e-12)
    assert ours["bets_sd"] == pytest.approx(model.bets_sd(), rel=1e-9, abs=1e-12)
    assert set(ours["bets_quantiles"]) == set(QUANTILES)
    for q in QUANTILES:
        n = ours["bets_quantiles"][q]
        assert type(n) is int
        assert cdf(model.bets, n) >= q - 1e-12 and cdf(model.bets, n - 1) < q + 1e-12, (q, n)
    means = model.net_by_outcome()
    assert set(ours["net_by_outcome"]) == set(OUTCOMES)
    # An outcome's chance and its summed net are each exact to about 1e-15
    # of the whole (the chance of the states neither side follows to their
    # end): the mean of an outcome of a tinier chance is only as exact.
    widest = max(abs(b - model.start_balance) for b in model.final_balances)
    for outcome in OUTCOMES:
        if model.outcomes[outcome] == 0:
            assert ours["net_by_outcome"][outcome] is None, outcome
        elif ours["net_by_outcome"][outcome] is None:
            # Reached only past what either side follows (as the odds have it, 0).
            assert model.outcomes[outcome] < 1e-15, outcome
        else:
            resolved = 1e-9 + 1e-15 * widest / model.outcomes[outcome]
            assert ours["net_by_outcome"][outcome] == pytest.approx(means[outcome], rel=1e-9, abs=resolved), outcome


@pytest.mark.parametrize("amounts, option, limit", CASES.values(), ids=CASES.keys())
def test_against_the_run_pushed_forward(amounts, option, limit):
    ours = didired_odds.distribution(*amounts, option=option, table_limit=limit)
    assert_matches_model(ours, Forward(*amounts, option=option, table_limit=limit, left=MODEL_LEFT))


@pytest.mark.parametrize("amounts, option, limit", CASES.values(), ids=CASES.keys())
def test_against_the_odds_of_the_same_run(amounts, option, limit):
    ours = didired_odds.distribution(*amounts, option=option, table_limit=limit)
    odds = didired_odds.odds(*amounts, option=option, table_limit=limit)
    start = round(amounts[1], 2)
    mean_net = sum((b - start) * p for b, p in ours["final_balances"].items())
    scale = max(1.0, abs(odds["net"]), ours["net_sd"])
    assert mean_net == pytest.approx(odds["net"], abs=1e-9 * scale)
    # The mean net given each outcome, weighted by the outcome's chance.
    by_outcome = sum(odds[o] * ours["net_by_outcome"][o] for o in OUTCOMES if ours["net_by_outcome"][o] is not None)
    assert by_outcome == pytest.approx(odds["net"], abs=1e-9 * scale)
    for outcome in OUTCOMES:
        assert (ours["net_by_outcome"][outcome] is None) == (odds[outcome] == 0), outcome
    # The final balances lie between the loss floor less a stake and the goal line plus a win.
    if odds["bets"] == 0:
        assert ours["final_balances"] == {start: 1.0}
        assert ours["net_sd"] == ours["bets_sd"] == 0
        assert ours["bets_quantiles"] == {0.5: 0, 0.9: 0, 0.99: 0}
    else:
        assert ours["bets_quantiles"][0.5] <= ours["bets_quantiles"][0.9] <= ours["bets_quantiles"][0.99]


def test_the_worked_case_by_hand():
    # Balance 100, goal 10, loss limit 50, stakes 16 and 34: any hit within
    # two bets passes the goal line (120 or 114, 122 or 116); two misses
    # leave 50, which cannot stake 70: lost.
    ours = didired_odds.distribution(1, 100, 10, 50)
    miss = 19 / 37
    assert sum(ours["final_balances"].values()) == pytest.approx(1, abs=1e-15)
    assert ours["final_balances"][50.0] == pytest.approx(miss * miss, rel=1e-15)
    assert ours["bets_quantiles"] == {0.5: 2, 0.9: 2, 0.99: 2}
    assert ours["net_by_outcome"]["Lost"] == -50
    assert ours["net_by_outcome"]["Table Limit"] is None and ours["net_by_outcome"]["Tied"] is None
    # One bet with chance 18/37, two otherwise.
    one = 18 / 37
    assert ours["bets_sd"] == pytest.approx(math.sqrt(one * (1 - one)), rel=1e-12)


SMALL_UNITS = st.sampled_from([0.05, 0.1, 0.25, 0.3, 0.5, 0.75, 1, 2, 0.07, 0.33])
SMALL_AMOUNTS = st.one_of(st.integers(1, 40), st.floats(0.5, 40).map(lambda x: round(x, 3)))


@settings(max_examples=60, deadline=None, suppress_health_check=[HealthCheck.filter_too_much, HealthCheck.too_slow])
@example(base_unit=0.05, initial_balance=1, goal=25, max_loss=1, option="Martingale", table_limit=0.1)
@example(base_unit=0.1, initial_balance=1, goal=1, max_loss=11, option="Fibonacci", table_limit=0.1)
@example(base_unit=0.1, initial_balance=1, goal=1, max_loss=13, option="Fibonacci", table_limit=0.1)
@given(base_unit=SMALL_UNITS, initial_balance=SMALL_AMOUNTS, goal=SMALL_AMOUNTS, max_loss=SMALL_AMOUNTS,
       option=st.sampled_from(["Martingale", "Fibonacci"]),
       table_limit=st.one_of(st.none(), st.sampled_from([0.1, 0.5, 1, 2.5, 4])))
def test_small_settings_against_the_run_pushed_forward(base_unit, initial_balance, goal, max_loss, option,
                                                       table_limit):
    try:
        model = Forward(base_unit, initial_balance, goal, max_loss, option=option, table_limit=table_limit,
                        most_states=3000, most_rounds=3000, left=MODEL_LEFT)
    except RuntimeError:
        assume(False)
    ours = didired_odds.distribution(base_unit, initial_balance, goal, max_loss, option=option,
                                     table_limit=table_limit)
    assert_matches_model(ours, model)


# ---- simulated runs ---------------------------------------------------------

RESULTS = {n: "number" for n in NUMBERS} | {n: "six-line" for n in SIX_LINE_NUMBERS}


def simulate(rng, run):
    """One run, as the live loop plays it: its final balance, bets and outcome."""
    state, bets = run.start(), 0
    while run.plays(state):
        state = run.spin(state, RESULTS.get(rng.randint(0, 36), "miss"))
        bets += 1
    return state[0], bets, run.outcome(state)


def chi_square(counts, chances, runs):
    """The statistic over bins of at least 5 expected runs (in order of
    the values, the small ones merged), and its degrees of freedom."""
    bins, expected, observed = [], 0.0, 0
    for value in sorted(chances):
        expected += chances[value] * runs
        observed += counts.get(value, 0)
        if expected >= 5:
            bins.append((observed, expected))
            expected, observed = 0.0, 0
    if bins and expected > 0:
        last_observed, last_expected = bins.pop()
        bins.append((last_observed + observed, last_expected + expected))
    assert sum(o for o, _ in bins) + sum(c for v, c in counts.items() if v not in chances) == runs
    statistic = sum((o - e) ** 2 / e for o, e in bins)
    return statistic, len(bins) - 1


def chi_square_bound(df, z=3.719):
    """The chi-square quantile at 1 - 1e-4 (Wilson-Hilferty)."""
    return df * (1 - 2 / (9 * df) + z * math.sqrt(2 / (9 * df))) ** 3


@pytest.mark.parametrize("amounts, option, limit, seed", [
    ((0.1, 100, 10, 50), "Martingale", None, 11),
    ((0.07, 20, 3, 20.03), "Fibonacci", 0.5, 12),
    ((0.5, 100, 20, 60), "Fibonacci", None, 13),
    ((0.07, 0.3, 3.3, 1.3), "Fibonacci", None, 14),
])
def test_against_simulated_runs(amounts, option, limit, seed):
    ours = didired_odds.distribution(*amounts, option=option, table_limit=limit)
    run, rng, runs = Run(*amounts, option, limit), random.Random(seed), 20000
    played = [simulate(rng, run) for _ in range(runs)]
    finals, bets = {}, {}
    for balance, n, _ in played:
        finals[balance] = finals.get(balance, 0) + 1
        bets[n] = bets.get(n, 0) + 1
    # No run ends where the distribution says none can.
    assert set(finals) <= set(ours["final_balances"])
    statistic, df = chi_square(finals, ours["final_balances"], runs)
    assert df >= 1 and statistic <= chi_square_bound(df), (statistic, df)
    # The number of bets, binned by the model's own chances.
    model = Forward(*amounts, option=option, table_limit=limit)
    statistic, df = chi_square(bets, model.bets, runs)
    assert df >= 1 and statistic <= chi_square_bound(df), (statistic, df)
    for q in QUANTILES:
        n = ours["bets_quantiles"][q]
        # Within 4 standard errors of the chance each side of the quantile.
        error = 4 * math.sqrt(q * (1 - q) / runs)
        assert sum(c for k, c in bets.items() if k <= n) / runs >= q - error
        assert sum(c for k, c in bets.items() if k < n) / runs <= q + error
    for outcome in OUTCOMES:
        nets = [b - round(amounts[1], 2) for b, _, o in played if o == outcome]
        if len(nets) < 30:
            continue
        mean = sum(nets) / len(nets)
        sd = math.sqrt(sum((x - mean) ** 2 for x in nets) / (len(nets) - 1))
        assert abs(mean - ours["net_by_outcome"][outcome]) <= 4 * sd / math.sqrt(len(nets)) + 1e-9, outcome
    sample_sd = math.sqrt(sum((b - sum(f * c for f, c in finals.items()) / runs) ** 2 * c
                              for b, c in finals.items()) / (runs - 1))
    assert sample_sd == pytest.approx(ours["net_sd"], rel=0.05)


# ---- refusals and bounds, as the odds have them -----------------------------

@pytest.mark.parametrize("arguments, keywords", [
    (("1", 100, 10, 50), {}),
    ((1, 100, 10, 50), {"option": "Labouchere"}),
    ((1, 100, 10, 50), {"option": None}),
    ((1, 100, 10, 50), {"table_limit": "5"}),
    ((1, float("nan"), 10, 50), {}),
    ((1, 100, 10, 2.0 ** 37), {}),
    ((0, 100, 10, 50), {}),
    ((0.0003, 100, 10, 50), {"option": "Fibonacci"}),
    ((0.01, 10 ** 9, 10 ** 8, 5 * 10 ** 8), {}),
    ((0.01, 10 ** 7, 10 ** 6, 10 ** 6), {"option": "Fibonacci"}),
    ((0.01, 10000, 1000, 5000), {"option": "Fibonacci"}),
], ids=repr)
def test_refused_as_the_odds_refuse(arguments, keywords):
    with pytest.raises(Exception) as expected:
        didired_odds.odds(*arguments, **keywords)
    start = time.perf_counter()
    with pytest.raises(type(expected.value)) as refused:
        didired_odds.distribution(*arguments, **keywords)
    if "the chain of these settings needs" in str(expected.value):
        # The distribution's own figures: its solves cost more than the odds' one.
        assert re.fullmatch(r"the chain of these settings needs about \S+ states, \S+ bytes and \S+ s, beyond "
                            r"the bound of (1 GiB|10 s); .*", str(refused.value))
    else:
        assert str(refused.value) == str(expected.value)
    assert time.perf_counter() - start < 5  # generous: the refusal comes before any work


def test_calls_that_do_not_bind():
    with pytest.raises(TypeError):
        didired_odds.distribution(1, 100, 10)
    with pytest.raises(TypeError):
        didired_odds.distribution(1, 100, 10, 50, colour="red")


# A Martingale of 5-cent stakes, whose rounding to cents eats most cycles'
# gain: its runs wander up and down some 36000 balances for thousands of
# bets, and its chain settles only after many sweeps (the memory stays far
# below its bound).
LONG_WALK = ((0.003, 600, 50, 300), {})
# The same at twice the amounts: priced past the time bound, where its odds
# are not.
TOO_LONG_WALK = ((0.003, 2000, 200, 1000), {})

# The Fibonacci at the README's amounts and a chip of 10 cents: its spread
# by levels over 500 cycle starts, then a push over their bands for some
# 250 bets.
LONG_FIBONACCI = ((0.1, 1000, 100, 500), {"option": "Fibonacci"})


@pytest.mark.parametrize("amounts, options", [LONG_WALK, LONG_FIBONACCI], ids=["Martingale sweeps", "Fibonacci"])
def test_ctrl_c_ends_a_long_walk(amounts, options):
    assert_answered_within_the_call(f"lambda: didired_odds.distribution(*{amounts!r}, **{options!r})")


def test_a_walk_priced_past_the_time_bound_is_refused_by_that_price():
    amounts, options = TOO_LONG_WALK
    assert didired_odds.cost(*amounts, **options)["seconds"] < 10
    price = didired_odds.cost(*amounts, **options, operation="distribution")
    assert price["seconds"] > 10
    # The refusal names the price cost() gives: it came before any work.
    with pytest.raises(ValueError, match=r"the chain of these settings needs about \S+ states, \S+ bytes and (\S+) s") as refusal:
        didired_odds.distribution(*amounts, **options)
    figure = re.search(r"bytes and (\S+) s", str(refusal.value)).group(1)
    assert figure == f"{price['seconds']:.3g}"


ANY_VALUE = st.one_of(
    st.none(), st.booleans(), st.integers(), st.floats(), st.text(max_size=5), st.decimals(allow_nan=True),
    st.fractions(), st.complex_numbers(), st.lists(st.integers(), max_size=3),
    st.sampled_from(["Martingale", "Fibonacci", object()]),
)
SMALL = st.one_of(st.integers(-3, 60), st.floats(-3, 60), ANY_VALUE)


@settings(max_examples=200, deadline=None)
@given(base_unit=SMALL, initial_balance=SMALL, goal=SMALL, max_loss=SMALL,
       option=st.one_of(st.sampled_from(["Martingale", "Fibonacci"]), ANY_VALUE),
       table_limit=st.one_of(st.none(), SMALL))
def test_any_value_answers_or_is_refused_as_the_odds_refuse_it(base_unit, initial_balance, goal, max_loss, option,
                                                                table_limit):
    arguments = (base_unit, initial_balance, goal, max_loss)
    try:
        odds = didired_odds.odds(*arguments, option=option, table_limit=table_limit)
    except (TypeError, ValueError, MemoryError) as error:
        with pytest.raises(type(error)):
            didired_odds.distribution(*arguments, option=option, table_limit=table_limit)
        return
    try:
        ours = didired_odds.distribution(*arguments, option=option, table_limit=table_limit)
    except ValueError as error:
        # Only a walk past the time bound may fail where the odds answer.
        assert "did not settle" in str(error)
        return
    assert sum(ours["final_balances"].values()) == pytest.approx(1, abs=1e-9)
    for outcome in OUTCOMES:
        assert (ours["net_by_outcome"][outcome] is None) == (odds[outcome] == 0), outcome
