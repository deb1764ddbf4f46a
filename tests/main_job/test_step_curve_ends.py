"""The chart's step curves of the exact chance: the goal's from one cent up
to three times the goal, the loss limit's up to the whole balance with the
played limit on it, and steps one cent wide, which nothing lies within,
settled."""

import pytest

didired_odds = pytest.importorskip("didired_odds", reason="the exact-odds module is not built")
from didired_job.odds_summary import exact_odds, goal_curve, loss_limit_curve  # noqa: E402


@pytest.mark.parametrize("base_unit, balance, goal, max_loss", [
    (1, 100, 10, 50), (0.1, 100, 0.1, 50), (0.01, 10, 0.3, 5),
])
def test_the_goal_s_curve_runs_from_one_cent_to_three_times_the_goal(base_unit, balance, goal, max_loss):
    curve = goal_curve(base_unit, balance, goal, max_loss, "Martingale", 500, budget_seconds=2.0)
    amounts = [amount for amount, _ in curve.points]
    assert amounts[0] == 0.01 and amounts[-1] == pytest.approx(3 * goal)
    assert amounts == sorted(amounts)
    top = exact_odds(base_unit, balance, 3 * goal, max_loss, "Martingale", 500)["Won"]
    assert curve.points[-1][1] == pytest.approx(top, rel=1e-12, abs=1e-15)


@pytest.mark.parametrize("option", ["Martingale", "Fibonacci"])
@pytest.mark.parametrize("max_loss", [50, 100])  # the whole balance is the curve's last amount
def test_the_played_loss_limit_lies_on_its_curve_up_to_the_whole_balance(option, max_loss):
    curve = loss_limit_curve(1, 100, 10, max_loss, option, 500)
    assert curve.played is not None and curve.played[0] == max_loss
    assert curve.played[1] == pytest.approx(exact_odds(1, 100, 10, max_loss, option, 500)["Won"], rel=1e-12)
    assert curve.points[-1][0] == 100


@pytest.mark.parametrize("max_loss", [20, 50, 100])
def test_the_played_limit_s_chance_already_solved_is_on_the_curve_when_no_time_is_left(max_loss):
    won = exact_odds(1, 100, 10, max_loss, "Martingale", 500)["Won"]
    curve = loss_limit_curve(1, 100, 10, max_loss, "Martingale", 500, budget_seconds=0, played_chance=won)
    assert curve.played == (max_loss, won) and curve.points == [(max_loss, won)]


@pytest.mark.parametrize("base_unit, balance, goal, max_loss", [
    (0.01, 10, 0.3, 5), (0.01, 10, 0.5, 5), (0.02, 20, 0.2, 5),
])
def test_neighbours_one_cent_apart_are_settled_whatever_their_chances(base_unit, balance, goal, max_loss):
    curve = goal_curve(base_unit, balance, goal, max_loss, "Martingale", 500, budget_seconds=2.0)
    cents = [round(100 * amount) for amount, _ in curve.points]
    steps = [(curve.points[i][1] != curve.points[i + 1][1], curve.settled[i])
             for i in range(len(cents) - 1) if cents[i + 1] - cents[i] == 1]
    assert any(changed for changed, _ in steps)  # some of them are steps of the chance
    assert all(settled for _, settled in steps)
