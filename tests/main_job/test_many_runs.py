"""--runs N: live runs at the simulated table set against the exact odds,
and the host's records of them (one row per run; balances in long form)."""

import csv
import math

import pytest

didired_odds = pytest.importorskip("didired_odds", reason="the exact-odds module is not built")

OUTCOMES = didired_odds.OUTCOMES


def read_csv(path):
    with open(path, newline="", encoding="utf-8") as file:
        return list(csv.reader(file))


@pytest.mark.parametrize("options, chip, odds_settings", [
    (["--seed", "11", "--base-unit", "1"], 1, (100, 10, 50, "Martingale", 500)),
    (["--seed", "12", "--progression", "Fibonacci", "--base-unit", "0.5"], 0.5, (100, 10, 50, "Fibonacci", 500)),
    (["--seed", "13", "--balance", "1000", "--goal", "50", "--max-loss", "900", "--table-limit", "5",
      "--base-unit", "0.2"], 0.2, (1000, 50, 900, "Martingale", 5)),
])
def test_2000_live_runs_agree_with_the_exact_odds(run_main, tmp_path, options, chip, odds_settings):
    balance, goal, max_loss, option, limit = odds_settings
    exact = didired_odds.odds(chip, balance, goal, max_loss, option, limit)
    done = run_main("--no-window", "--runs", "2000", *options, timeout=900)
    assert done.returncode == 0, done.stderr
    records = read_csv(tmp_path / "host-data" / "records.csv")
    header, rows = records[0], records[1:]
    assert header == ["run", "date", "casino", "strategy", "base_unit", "initial_balance", "goal", "balance",
                      "result", "total_time"]
    assert [int(row[0]) for row in rows] == list(range(1, 2001))
    assert {row[4] for row in rows} == {str(chip)}
    count = len(rows)
    for name in OUTCOMES:
        seen = sum(row[8] == name for row in rows) / count
        p = exact[name]
        # A 99.9 % band around the exact chance (plus one run for the discreteness).
        assert abs(seen - p) <= 3.3 * math.sqrt(p * (1 - p) / count) + 1 / count, (name, seen, p)
    comparison = done.stdout[done.stdout.index("2,000 live runs at"):]
    outcome_lines = [line for line in comparison.splitlines() if line.strip().split(" ")[0] in OUTCOMES]
    assert len(outcome_lines) == 3 and all(line.endswith("within") for line in outcome_lines), comparison
    # The runs' net results against Wald's identity: the mean net is -1/37 of the mean stake.
    nets = [float(row[7]) - balance for row in rows]
    mean, spread = sum(nets) / count, math.sqrt(sum((n - sum(nets) / count) ** 2 for n in nets) / (count - 1))
    assert abs(mean - exact["net"]) <= 3.3 * spread / math.sqrt(count)

    balances = read_csv(tmp_path / "host-data" / "balances.csv")
    assert balances[0] == ["run", "spin", "balance"]
    assert all(len(row) == 3 for row in balances)
    finals = {}
    for run, spin, value in balances[1:]:
        finals[int(run)] = value
    assert sorted(finals) == list(range(1, 2001))
    assert [finals[int(row[0])] for row in rows] == [row[7] for row in rows]  # each curve ends at its run's balance


def test_the_next_job_numbers_its_runs_on(run_main, tmp_path):
    run_main("--no-window", "--seed", "1", "--runs", "3")
    done = run_main("--no-window", "--seed", "2", "--runs", "2")
    assert "records (runs 4 to 5)" in done.stdout
    rows = read_csv(tmp_path / "host-data" / "records.csv")
    assert [row[0] for row in rows] == ["run", "1", "2", "3", "4", "5"]
