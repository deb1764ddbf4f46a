"""The table of chip values and the odds of the run, as printed: one
consistent set of numbers, the exact chances those of the run played."""

import random
import re

import pytest

import Didired
import Rotaplay
from didired_job.estimates import estimate_chips, search_pick
from didired_job.options import parse_options
from standin_host.simulated_table import DEFAULT_CHIPS, SimulatedTable

didired_odds = pytest.importorskip("didired_odds", reason="the exact-odds module is not built")

ROW = re.compile(r"^\s+(\S+)\s+(\d+\.\d\d) % (\d+\.\d\d-\d+\.\d\d|not simulated)\s+(\d+\.\d\d) %|^\s+(\S+)\s+"
                 r"(\d+\.\d\d) % (\d+\.\d\d-\d+\.\d\d|not simulated)\s+(no bet|-)", re.MULTILINE)
HEADLINE = re.compile(r"optimal base unit (\S+) EUR by the estimates: goal reached in (\d+\.\d\d) % "
                      r"\((\d+\.\d\d-\d+\.\d\d)\) of 10,000 simulated runs; exact (\d+\.\d\d) %")


def rows_of(output):
    rows = {}
    for match in ROW.finditer(output):
        groups = [g for g in match.groups() if g is not None]
        line = output[match.start():output.index("\n", match.start())]
        rows[groups[0]] = (groups[1], groups[2], groups[3] if len(groups) > 3 else None, line)
    return rows


def exact(chip, option="Martingale", balance=100, goal=10, max_loss=50, table_limit=500):
    return didired_odds.odds(chip, balance, goal, max_loss, option, table_limit)


@pytest.mark.parametrize("options, option", [
    ([], "Martingale"),
    (["--progression", "Fibonacci", "--wait", "3"], "Fibonacci"),
    (["--table-limit", "2", "--balance", "1000", "--max-loss", "900"], "Martingale"),
])
def test_one_consistent_table_with_the_exact_chances_of_the_run_played(run_main, tmp_path, options, option):
    done = run_main("--no-window", "--seed", "7", *options)
    assert done.returncode == 0, done.stderr
    assert done.stderr == ""
    headline = HEADLINE.search(done.stdout)
    assert headline, done.stdout
    rows = rows_of(done.stdout)
    assert set(rows) == {str(chip) for chip in DEFAULT_CHIPS}
    chip = headline.group(1)
    estimate, interval, exact_text, line = rows[chip]
    assert (estimate, interval, exact_text) == headline.group(2, 3, 4)  # the headline is the list's entry
    assert "the strategy's pick" in line
    balance = 1000 if "--balance" in options else 100
    max_loss = 900 if "--max-loss" in options else 50
    limit = 2 if "--table-limit" in options else 500
    for text, (_, _, shown, _) in rows.items():
        value = float(text) if "." in text else int(text)
        if shown == "no bet":  # the run would end before its first bet
            assert exact(value, option, balance, 10, max_loss, limit)["bets"] == 0
            continue
        assert shown == f"{100 * exact(value, option, balance, 10, max_loss, limit)['Won']:.2f}"
    played = exact(float(chip) if "." in chip else int(chip), option, balance, 10, max_loss, limit)
    odds_line = re.search(r"Won +(\S+) %   Lost +(\S+) %   Table Limit +(\S+) %   Tied +(\S+) %", done.stdout)
    assert [float(x) for x in odds_line.groups()] == [round(100 * played[k], 2) for k in
                                                     ("Won", "Lost", "Table Limit", "Tied")]
    assert f"exact odds of the run: {option}" in done.stdout
    assert f"{played['bets']:,.2f} bets" in done.stdout
    report = re.search(r"^report: (.+)$", done.stdout, re.MULTILINE).group(1)
    assert (tmp_path / "host-data" / "report.html").samefile(report)


def test_chip_values_that_cannot_play_say_why(run_main):
    done = run_main("--no-window", "--seed", "7")
    rows = rows_of(done.stdout)
    assert "no bet: first stake 80 above the loss limit 50" in rows["5"][3]
    assert rows["5"][2] == "no bet"
    assert rows["25"][1] == "not simulated"


def test_waiting_changes_the_time_not_the_chances(run_main):
    plain = run_main("--no-window", "--seed", "3", "--progression", "Fibonacci")
    waiting = run_main("--no-window", "--seed", "3", "--progression", "Fibonacci", "--wait", "2")
    odds = re.compile(r"^  Won .*$", re.MULTILINE)
    assert odds.search(plain.stdout).group(0) == odds.search(waiting.stdout).group(0)
    assert "changes the time at the table, not the chances" in waiting.stdout
    assert re.search(r"the wait costs about [\d.,]+ spins a run", waiting.stdout)
    assert "3 misss" not in waiting.stdout and "2 misses in a row" in waiting.stdout


@pytest.mark.parametrize("seed", [1, 7, 2024])
@pytest.mark.parametrize("settings", [[], ["--goal", "20", "--max-loss", "80"], ["--goal", "3"]])
def test_the_estimates_are_those_the_strategy_s_search_compares(seed, settings, tmp_path, capsys):
    args = parse_options(["--data-dir", str(tmp_path), *settings])
    previous = Rotaplay.install(SimulatedTable(seed=0, data_dir=tmp_path))
    try:
        random.seed(seed)
        searched = Didired.Didired_Optimal_Base_Unit("c", "t", "EUR", args.balance, args.goal, args.max_loss, None)
        after_search = random.getstate()
        random.seed(seed)
        estimates = estimate_chips(list(DEFAULT_CHIPS), args)
    finally:
        Rotaplay.install(previous)
    pick = search_pick(estimates)
    assert (DEFAULT_CHIPS[pick], estimates[pick]) == searched
    assert random.getstate() == after_search  # the same draws, no more, no fewer
