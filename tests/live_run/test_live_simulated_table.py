"""Whole live runs at the stand-in host's simulated table, on its virtual
clock: the chips the table took on every spin are the run's stakes, and its
payouts give the run's balance, spin by spin."""

import pytest

import Didired
import didired_odds
import Rotaplay
from live_run_support import clock_datetime
from standin_host.money import to_cents
from standin_host.played_table import PlayedTable

CASINO, TABLE, CURRENCY = "stand-in casino", "roulette 1", "EUR"
NUMBERS = didired_odds.STRAIGHT_UP_NUMBERS
SIX_LINE_NUMBERS = set().union(*didired_odds.SIX_LINES.values())
FIBO = [1, 1]
while len(FIBO) < 70:
    FIBO.append(FIBO[-1] + FIBO[-2])


@pytest.fixture
def live_run(monkeypatch, tmp_path):
    def run(seed, progression, wait, base_unit, balance, goal, max_loss, stake_limit=500):
        table = PlayedTable(seed=seed, balance=balance, casino=CASINO, table=TABLE, currency=CURRENCY,
                              stake_limit=stake_limit, data_dir=tmp_path / str(seed))
        monkeypatch.setattr(Didired, "time", table.clock)
        monkeypatch.setattr(Didired, "datetime", clock_datetime(table.clock))
        with Rotaplay.using(table):
            Didired.Didired_Strategy(CASINO, TABLE, CURRENCY, base_unit, balance, goal, max_loss,
                                     [progression, wait], "player@example.com", "v1", False)
        return table
    return run


def expected_stakes(progression, step, base_unit):
    """Cents on each position at a progression step, by the bet's layout."""
    if progression == "Martingale":
        per_number, per_six_line = 2 ** step * base_unit, (6 * 2 ** step - 1) * base_unit
    else:
        per_number, per_six_line = FIBO[step] * base_unit, 5 * FIBO[step] * base_unit
    stakes = {f"number {n}": to_cents(per_number) for n in NUMBERS}
    stakes.update({"six 4": to_cents(per_six_line), "six 8": to_cents(per_six_line)})
    return stakes


def next_step(progression, step, result, balance_cents, cycle_start_cents):
    """The step after a settled spin, and where the Fibonacci cycle started."""
    hit = result in NUMBERS or result in SIX_LINE_NUMBERS
    if not hit:
        return step + 1, cycle_start_cents
    if progression == "Martingale":
        return 0, cycle_start_cents
    if balance_cents >= cycle_start_cents:
        return 0, balance_cents
    return max(step - 1, 0), cycle_start_cents


RUNS = {
    # base unit, balance, goal, max loss, the table's stake limit per number
    "1 of 1000": (1, 1000, 60, 400, 500),
    "0.1 of 100": (0.1, 100, 5, 40, 500),
    "0.5 of 250.5": (0.5, 250.5, 15, 120.25, 500),
    "0.2 of 500, long": (0.2, 500, 40, 250, 500),
    "limit 4": (1, 1000, 100, 900, 4),
}


@pytest.mark.parametrize("progression", ["Martingale", "Fibonacci"])
@pytest.mark.parametrize("wait", [0, 2])
@pytest.mark.parametrize("seed", range(6))
@pytest.mark.parametrize("money", RUNS.values(), ids=RUNS.keys())
def test_ledger_matches_the_runs_stakes_and_balance(live_run, progression, wait, seed, money):
    base_unit, balance, goal, max_loss, stake_limit = money
    table = live_run(seed, progression, wait, base_unit, balance, goal, max_loss, stake_limit)
    spins, balances = table.saved_lists
    bets = [spin for spin in table.ledger if spin.staked_cents]
    # The table let every bet stand and every bet was settled.
    assert spins == list(range(len(bets) + 1))
    assert len(balances) == len(bets) + 1
    assert to_cents(balances[0]) == to_cents(round(balance, 2))

    step, cycle_start = 0, to_cents(round(balance, 2))
    for bet, before, after in zip(bets, balances, balances[1:]):
        assert bet.stakes_cents == expected_stakes(progression, step, base_unit)
        assert bet.balance_cents == to_cents(after)
        assert bet.payout_cents - bet.staked_cents == to_cents(after) - to_cents(before)
        step, cycle_start = next_step(progression, step, bet.result, bet.balance_cents, cycle_start)

    assert table.balance_cents == to_cents(table.record[6])
    assert table.record[7] in ("Won", "Lost", "Table Limit", "Tied")
    if table.record[7] == "Won":
        assert table.balance_cents >= to_cents(balance + goal)


@pytest.mark.parametrize("progression", ["Martingale", "Fibonacci"])
@pytest.mark.parametrize("wait", [1, 2, 3])
@pytest.mark.parametrize("seed", range(4))
def test_every_bet_follows_the_wanted_streak_of_misses(live_run, progression, wait, seed):
    table = live_run(seed, progression, wait, 1, 1000, 40, 400)
    results = list(reversed(table.history))  # oldest first: the table's own past, then its spins
    earlier = len(results) - len(table.ledger)
    bets = [earlier + index for index, spin in enumerate(table.ledger) if spin.staked_cents]
    assert bets
    for position in bets:
        streak = results[position - wait:position]
        assert all(r not in NUMBERS and r not in SIX_LINE_NUMBERS for r in streak), (position, streak)
    # The scanner's probe chips were all taken back: only the bets' spins hold chips.
    assert all(spin.stakes_cents == {} for spin in table.ledger if not spin.staked_cents)
