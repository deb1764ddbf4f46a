"""The simulated runs' chance of ending at the loss floor against the exact
one, and the bets they spend against their bound."""

import math

import pytest

from didired_job.simulated_runs import SIMULATED_BETS, simulated_figures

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
