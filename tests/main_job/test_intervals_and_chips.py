"""The job's arithmetic where a slip would still print plausible figures:
the 95 % intervals, the base unit matched to a chip to the cent, the check
of the table's ledger against the run, the chips that place no bet, the
quantiles."""

import math

import pytest

import didired_odds
from didired_job import intervals
from didired_job.live_run import LiveRun
from didired_job.odds_summary import quantile_of
from didired_job.play_rules import places_no_bet, refusals

# The 97.5 % point of the standard normal distribution, as printed in the
# tables (restated on purpose: the oracle of the module's own quantile).
Z95 = 1.959963984540054


@pytest.mark.parametrize("values", [[0.0, 1.0], [2, 4, 4, 4, 5, 5, 7, 9], [-3.5, 10.25, 0.0]])
def test_a_mean_interval_is_the_mean_and_z95_sample_standard_errors(values):
    n = len(values)
    mean = sum(values) / n
    sample_deviation = math.sqrt(sum((value - mean) ** 2 for value in values) / (n - 1))
    half = Z95 * sample_deviation / math.sqrt(n)
    assert intervals.mean_interval(values) == pytest.approx((mean, mean - half, mean + half), rel=1e-12)


@pytest.mark.parametrize("successes, trials", [(1, 10), (5, 10), (81, 263), (9990, 10000)])
def test_wilsons_bounds_are_the_roots_of_its_score_equation(successes, trials):
    # Wilson's interval: the shares p with (share - p)**2 = Z95**2 * p * (1 - p) / trials.
    share = successes / trials
    low, high = intervals.wilson(successes, trials)
    assert low < share < high
    for p in (low, high):
        assert (share - p) ** 2 == pytest.approx(Z95 ** 2 * p * (1 - p) / trials, rel=1e-9)


RUN = dict(balance=100, goal=10, max_loss=50, progression="Martingale", wait=0, table_limit=None)


@pytest.mark.parametrize("base_unit, chips, taken", [
    (0.28, [0.28], True), (0.29, [0.28], False),   # 0.29 * 100 is 28.999999999999996
    (0.57, [0.56], False), (0.57, [0.57], True), (1.1, [1.1], True), (2.01, [2], False),
])
def test_the_base_unit_is_a_chip_only_when_it_is_the_same_to_the_cent(base_unit, chips, taken):
    found = refusals(base_unit=base_unit, chips=chips, **RUN)
    assert any("is not a chip of the table" in reason for reason in found) is not taken, found


def live_run(start, end, table_change_cents):
    return LiveRun(settings=None, seed=1, outcome="Won", start_balance=start, end_balance=end, spins=[], balances=[],
                   table_spins=0, staked_cents=0, paid_cents=0, table_change_cents=table_change_cents,
                   total_time="0:00:01", table_seconds=1.0, real_seconds=0.1)


@pytest.mark.parametrize("start, end, table_change_cents, agrees", [
    (100, 110.5, 1050, True), (100, 110.5, 1049, False), (100, 90, -1000, True), (100, 90, 1000, False),
    (100, 100, 0, True), (100, 100, 1, False),
])
def test_the_ledger_agrees_only_when_the_table_moved_by_the_runs_balance_change(start, end, table_change_cents,
                                                                                agrees):
    assert live_run(start, end, table_change_cents).ledger_agrees is agrees


@pytest.mark.parametrize("chip, max_loss, table_limit", [
    (1, 16, None), (1, 15.99, None), (0.5, 8, None), (0.07, 1.12, None), (0.07, 1.11, None),
    (1, 50, 1), (1, 50, 0.99), (2.5, 40, 2.5), (2.5, 40, 2.49),
])
def test_a_chip_places_no_bet_exactly_when_its_exact_run_has_none(chip, max_loss, table_limit):
    # The exact odds of the run (didired_odds) say whether it bets at all.
    bets = didired_odds.odds(chip, 100, 10, max_loss, table_limit=table_limit)["bets"]
    assert (places_no_bet(chip, max_loss, table_limit) is None) == (bets > 0)


@pytest.mark.parametrize("q, expected", [(0.25, 0), (0.3, 1), (0.5, 1), (0.5000001, 2), (0.75, 2), (1.0, 2)])
def test_a_quantile_is_the_least_value_whose_chance_of_at_most_it_reaches_q(q, expected):
    # P(X <= 0) = 1/4, P(X <= 1) = 1/2, P(X <= 2) = 1: sums a float holds exactly.
    assert quantile_of({2: 0.5, 0: 0.25, 1: 0.25}, q) == expected
