"""The simulated runs' chance of ending at the loss floor against the exact
one, the bets they spend against their bound, the bound on a run's bets
where the runs' tail reaches it, and the interval of a standard deviation
against its coverage."""

import math

import numpy
import pytest

from didired_job.simulated_runs import RESAMPLES, SIMULATED_BETS, SimulationRefused, sd_interval, simulated_figures

didired_odds = pytest.importorskip("didired_odds", reason="the exact-odds module is not built")
from didired_job.odds_summary import exact_odds, run_figures  # noqa: E402


@pytest.mark.parametrize("settings", [
    (0.03, 20, 1, 1.08, "Martingale", 500),
    (0.01, 10, 1, 0.54, "Martingale", 500),
    (0.05, 20, 2, 3.1, "Fibonacci", 500),
], ids=str)
def test_the_simulated_runs_end_at_the_loss_floor_as_often_as_the_exact_odds_say(settings):
    exact = run_figures(*settings, 0, 30.0)["at_loss_floor"]
    assert exact > 0
    found = simulated_figures(*settings, seed=11)
    runs, chance = found["runs"], found["at_loss_floor"]["chance"]
    # A wide bound on the seeded draws' noise: a floor left out moves it by many times that.
    assert abs(chance - exact) <= 4.5 * math.sqrt(exact * (1 - exact) / runs) + 1 / runs


@pytest.mark.parametrize("known", [True, False], ids=["exact expected bets", "from a first batch"])
def test_the_simulated_runs_spend_about_their_bound_of_bets_and_no_more(known):
    settings = (0.01, 100, 40, 50, "Fibonacci", 500)  # about 390 bets a run: the bound, not the runs' cap, decides
    expected = exact_odds(*settings)["bets"] if known else None
    found = simulated_figures(*settings, seed=5, expected_bets=expected)
    spent = found["runs"] * found["bets"]["mean"]
    assert 0.8 * SIMULATED_BETS <= spent <= 1.1 * SIMULATED_BETS


# Runs whose bets have a long tail (a high goal over a small loss limit:
# most runs end at once, a few climb for long), each with the job's seed:
HEAVY_TAILED = {
    # the longest of 10,000 runs 972 bets, 28 times the 34.4 expected: within 30 times
    "within 30 times the expected bets": ((0.1, 100, 500, 10, "Fibonacci", None), 1),
    # the longest 606 bets, 35 times the 17.3 expected: within the least bound, 1,000
    "within the least bound": ((0.1, 100, 300, 5, "Fibonacci", None), 1),
}


@pytest.mark.parametrize("settings, seed", HEAVY_TAILED.values(), ids=HEAVY_TAILED.keys())
def test_runs_with_a_long_tail_are_answered_within_their_bound(settings, seed):
    odds = exact_odds(*settings)
    figures = simulated_figures(*settings, seed=seed, expected_bets=odds["bets"])
    assert figures["runs"] == 10_000
    for key in ("bets", "net"):
        low, high = figures[key]["interval"]
        assert low <= odds[key] <= high, (key, odds[key], low, high)


def test_a_run_beyond_thirty_times_the_expected_bets_makes_the_figures_unavailable():
    settings = (0.1, 100, 1000, 20, "Fibonacci", None)  # 65.7 bets expected; at seed 3 one run takes 1,979
    with pytest.raises(SimulationRefused, match="beyond 1,970 bets"):
        simulated_figures(*settings, seed=3, expected_bets=exact_odds(*settings)["bets"])


def test_the_interval_of_a_standard_deviation_holds_it_95_percent_of_the_time():
    # 400 samples of 1,000 draws of a known standard deviation (1), each
    # with its own resamples: the share of intervals that hold it is 95 %
    # within the noise of 400 trials (1.1 %). Another level shows: 90 %, or
    # the resamples' extremes (99.7 %).
    draws = numpy.random.default_rng(26)
    trials, n = 400, 1_000
    held = 0
    for _ in range(trials):
        values = draws.normal(0.0, 1.0, n)
        low, high = sd_interval(values, draws.integers(0, n, (RESAMPLES, n)))
        held += low <= 1.0 <= high
    assert 0.93 <= held / trials <= 0.97
