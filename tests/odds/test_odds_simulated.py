"""didired_odds against long simulations: the project's own simulator
(Martingale, no limit) and whole live runs at the stand-in host's simulated
table on its virtual clock (Fibonacci, table limit). Every figure must lie
within 4 standard errors of the exact expectation."""

import datetime
import math
import random

import pytest

import Didired
import Rotaplay
import didired_odds
from standin_host.played_table import PlayedTable


def within_four_standard_errors(samples, expected):
    n = len(samples)
    mean = sum(samples) / n
    variance = sum((x - mean) ** 2 for x in samples) / (n - 1)
    standard_error = math.sqrt(variance / n) if variance > 0 else 0.0
    assert abs(mean - expected) <= 4 * standard_error + 1e-12, (mean, expected, standard_error)


@pytest.mark.parametrize("amounts, estimates", [
    # 1 000 000 runs: the standard error (0.00045) is small enough to tell
    # the run's double arithmetic (0.711457) from exact cents (0.714686).
    ((0.1, 100, 10, 50), 100),
    ((1, 1000, 100, 500), 30),
    ((0.25, 300, 20, 200.5), 30),
])
def test_martingale_against_the_simulator(amounts, estimates):
    random.seed(20250305)
    exact = didired_odds.odds(*amounts)["Won"]
    # Each estimate is the share of 10000 runs that reached the goal.
    reached = sum(round(Didired.Didired_Percentage(*amounts, None, True) * 100) for _ in range(estimates))
    runs = 10000 * estimates
    standard_error = math.sqrt(exact * (1 - exact) / runs)
    assert abs(reached / runs - exact) <= 4 * standard_error


CASINO, TABLE, CURRENCY = "stand-in casino", "roulette 1", "EUR"


def clock_datetime(clock):
    """The class datetime with a now() that reads the table's clock."""

    class ClockDatetime(datetime.datetime):
        @classmethod
        def now(cls, tz=None):
            return datetime.datetime(2025, 3, 5, 9) + datetime.timedelta(seconds=clock.time())

    return ClockDatetime


@pytest.fixture
def live_runs(monkeypatch, tmp_path):
    """live_runs(runs, progression, base_unit, balance, goal, max_loss,
    stake_limit): the outcome, the balance's change and the number of bets
    of each whole run at a fresh simulated table."""

    def play(runs, progression, base_unit, balance, goal, max_loss, stake_limit):
        results = []
        for seed in range(runs):
            table = PlayedTable(seed=seed, balance=balance, casino=CASINO, table=TABLE, currency=CURRENCY,
                                stake_limit=stake_limit, data_dir=tmp_path / str(seed))
            monkeypatch.setattr(Didired, "time", table.clock)
            monkeypatch.setattr(Didired, "datetime", clock_datetime(table.clock))
            with Rotaplay.using(table):
                Didired.Didired_Strategy(CASINO, TABLE, CURRENCY, base_unit, balance, goal, max_loss,
                                         [progression, 0], "player@example.com", "v1", False)
            bets = sum(1 for spin in table.ledger if spin.staked_cents)
            results.append((table.record[7], table.record[6] - round(balance, 2), bets))
        return results

    return play


@pytest.mark.parametrize("progression, amounts, stake_limit", [
    ("Fibonacci", (1, 100, 10, 50), 500),
    ("Fibonacci", (0.5, 300, 30, 200), 2),
    ("Martingale", (1, 200, 20, 120), 3),
])
def test_live_runs_at_the_simulated_table(live_runs, progression, amounts, stake_limit):
    exact = didired_odds.odds(*amounts, option=progression, table_limit=stake_limit)
    runs = live_runs(1500, progression, *amounts, stake_limit)
    for outcome in ("Won", "Lost", "Table Limit", "Tied"):
        within_four_standard_errors([float(r[0] == outcome) for r in runs], exact[outcome])
    within_four_standard_errors([r[1] for r in runs], exact["net"])
    within_four_standard_errors([r[2] for r in runs], exact["bets"])
