"""didired_odds.distribution on settings that once crashed, raised
SystemError, built gigabytes for a run without a bet or walked far past
the odds' own cost; and over the whole domain of its arguments, an answer
or the refusal the odds give, never a crash or a SystemError."""

import math

import pytest
from hypothesis import HealthCheck, example, given, settings
from hypothesis import strategies as st

import didired_odds
from forward_model import OUTCOMES, Forward
from test_distribution import MODEL_LEFT, assert_matches_model


# A first stake whose two credits round to the same cents: both hits move
# the balance alike.
@pytest.mark.parametrize("amounts", [(0.0025, 1, 0.05, 0.05), (0.0025, 100, 1, 1), (0.0025, 12, 1.06, 3.76)])
def test_hits_that_move_the_balance_alike(amounts):
    assert_matches_model(didired_odds.distribution(*amounts), Forward(*amounts, left=MODEL_LEFT))


def the_run_without_a_bet(amounts, option, limit):
    """What a run that places no bet answers: it ends where it starts."""
    odds = didired_odds.odds(*amounts, option=option, table_limit=limit)
    assert odds["bets"] == 0
    (outcome,) = [o for o in OUTCOMES if odds[o] == 1]
    start = round(amounts[1], 2)
    return {
        "final_balances": {float(start): 1.0}, "net_sd": 0.0, "bets_sd": 0.0,
        "bets_quantiles": {0.5: 0, 0.9: 0, 0.99: 0},
        "net_by_outcome": {o: (0.0 if o == outcome else None) for o in OUTCOMES},
    }


@pytest.mark.parametrize("amounts, option, limit", [
    # The goal line at or below the start: won before the first bet.
    ((1.0, 300, -5, 1), "Fibonacci", None),
    ((2, 50, -22, 0.0), "Fibonacci", None),
    ((0.25, 50, -5, -1), "Fibonacci", None),
    ((0.02, 300, -2 ** 36, -5), "Fibonacci", None),
    ((2, 1000, -1, 1e-300), "Fibonacci", True),
    ((1.0, 300, -5, 1), "Martingale", None),
    # No bet, and a loss floor far below.
    ((1, 100, 0, 10_000_000), "Fibonacci", None),
    ((1, 100, 0, 10 ** 9), "Fibonacci", None),
    ((1, 100.0, -0.0, 2 ** 36), "Fibonacci", None),
    ((0.05, 0.0, 0, 68719476735.5), "Fibonacci", True),
    ((1, 100, 0, 2 ** 36), "Martingale", None),
    # The first stake above the table's limit, the floor far below.
    ((1, 100, 10, 2 ** 36), "Fibonacci", 0.5),
], ids=repr)
def test_a_run_without_a_bet_is_answered_as_it_ends(amounts, option, limit):
    assert didired_odds.distribution(*amounts, option=option, table_limit=limit) == \
        the_run_without_a_bet(amounts, option, limit)


@pytest.mark.parametrize("amounts, option", [
    # Whole cents, a goal a hundred times the balance: cells whose mass
    # underflowed to nothing were listed again at every round.
    ((0.01, 1, 100, 1), "Martingale"),
    # Long runs over wide chains that the odds solve at once.
    ((0.01, 6000, 100, 500), "Martingale"),
    ((1, 1000, 100, 500), "Fibonacci"),
    ((0.25, 1000, 100, 500), "Fibonacci"),
], ids=repr)
def test_the_spread_of_long_runs_agrees_with_their_odds(amounts, option):
    ours = didired_odds.distribution(*amounts, option=option)
    odds = didired_odds.odds(*amounts, option=option)
    finals = ours["final_balances"]
    assert math.fsum(finals.values()) == pytest.approx(1, abs=1e-12)
    start = round(amounts[1], 2)
    scale = max(1.0, abs(odds["net"]), ours["net_sd"])
    assert math.fsum((b - start) * p for b, p in finals.items()) == pytest.approx(odds["net"], abs=1e-9 * scale)
    goal_line = amounts[1] + amounts[2]
    assert math.fsum(p for b, p in finals.items() if b >= goal_line) == pytest.approx(odds["Won"], abs=1e-12)
    for outcome in OUTCOMES:
        assert (ours["net_by_outcome"][outcome] is None) == (odds[outcome] == 0)
    # The bets: their spread against their mean (E[N^2] >= E[N]^2 of a
    # number of bets of at least one), the quantiles in order, the median
    # within Cantelli's bound of the mean.
    q = ours["bets_quantiles"]
    assert 1 <= q[0.5] <= q[0.9] <= q[0.99]
    assert ours["bets_sd"] > 0
    assert abs(q[0.5] - odds["bets"]) <= ours["bets_sd"] + 1


# ---- the whole domain --------------------------------------------------------

AMOUNT = st.one_of(
    st.integers(-3, 3000), st.integers(), st.floats(allow_nan=True, allow_infinity=True),
    st.floats(-1e4, 1e4), st.sampled_from([0, -0.0, 1e-300, 0.005, 0.0025, 0.00125, 2 ** 36, 2 ** 36 + 1,
                                           68719476735.5, -(2 ** 36), 10 ** 400, True, False]),
)
HOSTILE = st.one_of(st.none(), st.text(max_size=3), st.decimals(allow_nan=True), st.fractions(),
                    st.complex_numbers(), st.lists(st.integers(), max_size=2))
LIMIT = st.one_of(st.none(), AMOUNT, HOSTILE)
OPTION = st.one_of(st.sampled_from(["Martingale", "Fibonacci"]), HOSTILE)


@settings(max_examples=400, deadline=None, suppress_health_check=[HealthCheck.too_slow, HealthCheck.filter_too_much])
@given(base_unit=st.one_of(AMOUNT, HOSTILE), initial_balance=st.one_of(AMOUNT, HOSTILE),
       goal=st.one_of(AMOUNT, HOSTILE), max_loss=st.one_of(AMOUNT, HOSTILE), option=OPTION, table_limit=LIMIT)
@example(0.0025, 1, 0.05, 0.05, "Martingale", None)
@example(1.0, 300, -5, 1, "Fibonacci", None)
@example(1, 100.0, -0.0, 2 ** 36, "Fibonacci", None)
@example(0.05, 0.0, 0, 68719476735.5, "Fibonacci", True)
@example(0.01, 1, 100, 1, "Martingale", None)
def test_any_arguments_answer_or_are_refused_as_the_odds_refuse_them(base_unit, initial_balance, goal, max_loss,
                                                                     option, table_limit):
    arguments = (base_unit, initial_balance, goal, max_loss)
    try:
        odds = didired_odds.odds(*arguments, option=option, table_limit=table_limit)
    except (TypeError, ValueError, MemoryError) as error:
        with pytest.raises((TypeError, ValueError, MemoryError)) as refused:
            didired_odds.distribution(*arguments, option=option, table_limit=table_limit)
        # Refused as the odds refuse it: the same kind, or the odds' bound on its own work.
        assert type(refused.value) is type(error) or "the chain of these settings" in str(error)
        return
    # Only settings the suite answers at once: the odds' own price small.
    if didired_odds.cost(*arguments, option=option, table_limit=table_limit)["seconds"] > 0.02:
        return
    try:
        ours = didired_odds.distribution(*arguments, option=option, table_limit=table_limit)
    except (ValueError, MemoryError) as error:
        # Beyond the distribution's own bounds, said with its figures.
        assert "the chain of these settings needs" in str(error) or "did not settle" in str(error)
        return
    assert math.fsum(ours["final_balances"].values()) == pytest.approx(1, abs=1e-9)
    assert ours["bets_quantiles"][0.5] <= ours["bets_quantiles"][0.9] <= ours["bets_quantiles"][0.99]
    for outcome in OUTCOMES:
        assert (ours["net_by_outcome"][outcome] is None) == (odds[outcome] == 0), outcome
