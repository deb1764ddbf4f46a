"""Two of the run's figures against models of the test's own: the spins a
wait adds to a whole run, and the chance of ending at the loss floor to the
cent."""

from decimal import Decimal
from fractions import Fraction

import pytest

from didired_job.game import MISS
from didired_job.odds_summary import wait_cost

didired_odds = pytest.importorskip("didired_odds", reason="the exact-odds module is not built")
from didired_job.odds_summary import exact_distribution, run_figures  # noqa: E402


@pytest.mark.parametrize("misses", [1, 2, 4])
@pytest.mark.parametrize("most_bets", [1, 2, 3, 7])
def test_a_run_that_stops_at_its_first_hit_waits_after_misses_only(misses, most_bets):
    # A run that bets until a covered result or `most_bets` misses: every
    # bet after the first follows a miss, so the wait adds the first bet's
    # look-back and one after-a-miss wait for each further bet.
    p = Fraction(MISS)
    bets = sum(p**j for j in range(most_bets))  # the j-th bet is played after j misses
    odds = {"bets": float(bets), "Lost": float(p**most_bets), "Table Limit": 0.0}
    cost = wait_cost(misses)
    assert cost.for_run(odds) == pytest.approx(cost.first + float(bets - 1) * cost.after_miss, rel=1e-9, abs=1e-9)


@pytest.mark.parametrize("settings", [
    (0.01, 10, 1, 0.54, "Martingale", 500),  # the floor 9.46 lies below 9.5
    (0.03, 20, 1, 1.08, "Martingale", 500),  # the floor 18.92 lies above 18.9
    (0.05, 20, 2, 3.1, "Fibonacci", 500),
])
def test_the_chance_at_the_loss_floor_is_the_final_balance_s_at_that_cent(settings):
    _, balance, _, max_loss, _, _ = settings
    floor = Decimal(str(balance)) - Decimal(str(max_loss))
    finals = exact_distribution(*settings)["final_balances"]
    at_floor = sum(chance for value, chance in finals.items() if Decimal(repr(float(value))) == floor)
    assert at_floor > 0  # some runs end there, so the figure says something
    assert run_figures(*settings, 0, 30.0)["at_loss_floor"] == pytest.approx(at_floor, rel=1e-12)
