"""The strategy module played at the stand-in tables: its own bookkeeping
squares with the simulated table's ledger, and its host calls and pauses
can be read from a scripted table's log."""

import csv
import random

import pytest

import didired_odds
import Rotaplay
from standin_host.scripted_table import ScriptedTable
from table_player import CASINO, CURRENCY, TABLE

Didired = pytest.importorskip("Didired")

NUMBERS = didired_odds.STRAIGHT_UP_NUMBERS


def play(table, monkeypatch, option, scan_times, base_unit=1, initial_balance=1000, goal=18, max_loss=500,
         clock=None):
    monkeypatch.setattr(Didired, "time", clock or table.clock)  # the strategy's pauses move the table's clock
    with Rotaplay.using(table):
        Didired.Didired_Strategy(CASINO, TABLE, CURRENCY, base_unit, initial_balance, goal, max_loss,
                                 [option, scan_times], "player@example.org", "v1", False)


def last_record(table):
    with table.records.records_file.open(newline="") as file:
        return list(csv.DictReader(file))[-1]


def test_a_martingale_run_s_chips_and_payouts_at_the_table(make_table, monkeypatch):
    table = make_table(next_results=[5, 5, 12])
    play(table, monkeypatch, "Martingale", 0)
    stakes = [record.stakes for record in table.ledger]
    for spin, (unit, six) in enumerate([(1, 5), (2, 11), (4, 23)]):
        assert stakes[spin] == {f"number {n}": float(unit) for n in NUMBERS} | {"six 4": float(six),
                                                                                 "six 8": float(six)}
    assert [record.staked for record in table.ledger] == [16, 34, 70]
    assert [record.payout for record in table.ledger] == [0, 0, 138]
    assert table.balance == 1018
    record = last_record(table)
    assert (float(record["balance"]), record["result"], record["total_time"]) == (1018, "Won", "0:01:31")


@pytest.mark.parametrize("option, scan_times, seed", [
    ("Martingale", 0, 1), ("Martingale", 2, 2), ("Fibonacci", 0, 3), ("Fibonacci", 3, 4),
])
def test_the_strategy_s_balance_squares_with_the_table_s(make_table, monkeypatch, option, scan_times, seed):
    table = make_table(seed=seed, stake_limit=100)
    saved = random.getstate()
    play(table, monkeypatch, option, scan_times, base_unit=0.1, initial_balance=100, goal=10, max_loss=50)
    assert random.getstate() == saved
    record = last_record(table)
    assert round(float(record["balance"]) - 100, 2) == round(table.balance - 1000, 2)
    assert table.records.outbox.exists() and len(list(table.records.outbox.iterdir())) == 1


def test_a_scripted_run_logs_host_calls_and_pauses_in_one_order(monkeypatch):
    table = ScriptedTable(results=[19], is_light=[True, False])
    play(table, monkeypatch, "Fibonacci", 0, goal=20, clock=table)
    names = table.names()
    assert names[:4] == ["is_light", "mute", "speak_message", "sleep"]
    assert table.calls[3].args == (7,)
    assert names.index("bet_time_closed") < names.index("result_check") < names.index("save_balance")
    clicks = [i for i, name in enumerate(names) if name.startswith("click_on")]
    assert all(names[i + 1] == "sleep" and table.calls[i + 1].args == (0.01,) for i in clicks)
    assert names[-1] == "send_email"
