"""The job's figures are the exact-odds module's: the run played first, its
outcomes with their mean nets, its spread and length, both progressions,
every chip value, --target's loss limits; written for scripts by --json
(checked like the report before any work); chips that cannot bet are said
so and not played; --runs e-mails only with --mail."""

import json
import math
import os
import re

import pytest

from didired_job.options import parse_options

didired_odds = pytest.importorskip("didired_odds", reason="the exact-odds module is not built")

SETTINGS = {"balance": 100, "goal": 10, "max_loss": 50, "table_limit": 500}


def figures_of(run_main, tmp_path, *options):
    path = tmp_path / "figures.json"
    done = run_main("--no-window", "--seed", "7", "--json", str(path), *options)
    assert done.returncode == 0, done.stderr
    assert re.search(r"^figures: .*figures\.json$", done.stdout, re.MULTILINE)
    return json.loads(path.read_text(encoding="utf-8")), done.stdout


def same(a, b):
    return a == b or (a is not None and b is not None and math.isclose(a, b, rel_tol=0, abs_tol=1e-12))


def check_run(figures, chip, balance, goal, max_loss, option, limit):
    odds = didired_odds.odds(chip, balance, goal, max_loss, option, limit)
    spread = didired_odds.distribution(chip, balance, goal, max_loss, option, limit)
    for name in didired_odds.OUTCOMES:
        assert same(figures["outcomes"][name]["chance"], odds[name]), name
        assert same(figures["outcomes"][name]["mean_net"], spread["net_by_outcome"][name]), name
    for key in ("bets", "staked", "net"):
        assert same(figures[key], odds[key]), key
    assert same(figures["net_sd"], spread["net_sd"]) and same(figures["bets_sd"], spread["bets_sd"])
    assert figures["bets_quantiles"] == {str(q): n for q, n in spread["bets_quantiles"].items()}
    assert [(value, chance) for value, chance in figures["final_balances"]] == sorted(
        spread["final_balances"].items())
    floor = balance - max_loss
    assert same(figures["at_loss_floor"], sum(p for v, p in spread["final_balances"].items() if v <= floor + 0.005))


@pytest.mark.parametrize("options, option, limit, balance, max_loss", [
    ([], "Martingale", 500, 100, 50),
    (["--progression", "Fibonacci", "--base-unit", "0.5"], "Fibonacci", 500, 100, 50),
    (["--table-limit", "2", "--balance", "200", "--max-loss", "150"], "Martingale", 2, 200, 150),
])
def test_the_job_s_figures_are_the_module_s(run_main, tmp_path, options, option, limit, balance, max_loss):
    document, output = figures_of(run_main, tmp_path, *options)
    chip = document["settings"]["base_unit"]
    check_run(document["run"]["figures"], chip, balance, 10, max_loss, option, limit)
    assert document["run"]["odds"] == didired_odds.odds(chip, balance, 10, max_loss, option, limit)
    # Both progressions, side by side, for the same settings.
    assert set(document["progressions"]) == set(didired_odds.PROGRESSIONS)
    for name, figures in document["progressions"].items():
        check_run(figures, chip, balance, 10, max_loss, name, limit)
    # Every chip value's exact odds; none for a chip that places no bet.
    for entry in document["chips"]:
        if entry["no_bet"]:
            assert entry["exact"] is None
        else:
            assert entry["exact"] == didired_odds.odds(entry["chip"], balance, 10, max_loss, option, limit)
    # The first figure printed is the exact chance of the run that is played.
    first = re.search(r"\d+\.\d\d %", output)
    won = didired_odds.odds(chip, balance, 10, max_loss, option, limit)["Won"]
    assert first.group(0) == f"{100 * won:.2f} %"
    assert output[:first.start()].splitlines()[-1].startswith("the run played: exact chance of the goal")
    assert f"({option}, base unit {chip} EUR, table limit {limit} per number)" in output
    # The strategy's estimates follow, labelled as what they are.
    estimates = output.index("the strategy's estimates: 10,000 simulated runs of Martingale without a table limit")
    assert estimates > first.start()


def test_tied_is_said_in_words_with_each_outcome_s_mean_net(run_main, tmp_path):
    document, output = figures_of(run_main, tmp_path, "--progression", "Fibonacci")
    table = output[output.index("  outcome        chance"):]
    lines = table.splitlines()[1:5]
    assert [line.split()[0] for line in lines] == ["Won", "Lost", "Table", "Tied"]
    assert "ended between the lines: below the goal line" in lines[3]
    won = document["run"]["figures"]["outcomes"]["Won"]["mean_net"]
    assert f"{won:+,.2f} EUR" in lines[0]


@pytest.mark.parametrize("target, options, option, limit", [
    (0.8, [], "Martingale", 500),
    (0.6, ["--progression", "Fibonacci", "--table-limit", "20"], "Fibonacci", 20),
])
def test_target_gives_the_module_s_loss_limit_for_every_chip(run_main, tmp_path, target, options, option, limit):
    document, output = figures_of(run_main, tmp_path, "--target", str(target), *options)
    assert document["target"]["chance"] == target
    rows = document["target"]["chips"]
    assert [row["chip"] for row in rows] == [entry["chip"] for entry in document["chips"]]
    found = 0
    for row in rows:
        expected = didired_odds.loss_limit_for(target, row["chip"], 100, 10, option, limit)
        assert row["loss_limit"] == expected, row
        if expected is None:
            continue
        found += 1
        odds = didired_odds.odds(row["chip"], 100, 10, expected, option, limit)
        assert odds["Won"] >= target and row["chance"] == odds["Won"]
        assert row["net"] == odds["net"] and row["bets"] == odds["bets"]
        if expected > 0.01:
            assert didired_odds.odds(row["chip"], 100, 10, round(expected - 0.01, 2), option, limit)["Won"] < target
    assert found >= 1
    printed = output[output.index("the smallest loss limit for a"):]
    assert f"a {100 * target:g} % chance of the goal" in printed
    nones = sum(row["loss_limit"] is None for row in rows)
    assert len(re.findall(r"^ +\S+ +none ", printed, re.MULTILINE)) == nones


def test_chips_that_cannot_bet_say_so_and_are_not_played(run_main, tmp_path):
    document, output = figures_of(run_main, tmp_path)
    no_bet = [entry["chip"] for entry in document["chips"] if entry["no_bet"]]
    assert no_bet == [5, 10, 25]  # first stakes 80, 160 and 400 above the loss limit 50
    for chip in no_bet:
        assert re.search(rf"^ +{chip} .* no bet  no bet: first stake", output, re.MULTILINE)
        assert not next(e for e in document["chips"] if e["chip"] == chip)["exact_best"]


@pytest.mark.parametrize("options, words", [
    (["--base-unit", "5"], "--base-unit 5 places no bet (first stake 80 above the loss limit 50)"),
    (["--table-limit", "0.5"], "the strategy's pick 1: it places no bet (unit stake 1 above the table limit 0.5)"),
])
def test_a_run_that_would_place_no_bet_is_refused(run_main, tmp_path, options, words):
    done = run_main("--no-window", "--seed", "7", *options)
    assert done.returncode == 2 and done.stdout == ""
    assert words in done.stderr and len(done.stderr.splitlines()) == 1
    data = tmp_path / "host-data"
    assert not (data / "records.csv").exists() and not (data / "report.html").exists()


@pytest.mark.parametrize("mail, emails", [([], 0), (["--mail"], 3)])
def test_runs_write_the_records_and_e_mail_only_with_mail(run_main, tmp_path, mail, emails):
    done = run_main("--no-window", "--seed", "4", "--runs", "3", *mail)
    assert done.returncode == 0, done.stderr
    data = tmp_path / "host-data"
    rows = (data / "records.csv").read_text().splitlines()
    assert len(rows) == 1 + 3
    outbox = data / "outbox"
    written = sorted(outbox.iterdir()) if outbox.exists() else []
    assert len(written) == emails
    assert ("report e-mail" in done.stdout) == bool(emails)


def test_the_json_of_many_runs_holds_what_they_did_beside_the_exact_odds(run_main, tmp_path):
    import csv

    document, output = figures_of(run_main, tmp_path, "--runs", "60", "--base-unit", "1")
    with open(tmp_path / "host-data" / "records.csv", newline="", encoding="utf-8") as file:
        outcomes = [row[8] for row in list(csv.reader(file))[1:]]  # the host's record: the result after 7 fields
    observed = document["observed"]
    assert (observed["runs"], observed["requested"], observed["complete"]) == (60, 60, True)
    odds = didired_odds.odds(1, 100, 10, 50, "Martingale", 500)
    for name in didired_odds.OUTCOMES:
        entry = observed["outcomes"][name]
        assert entry["count"] == outcomes.count(name)
        assert entry["share"] == outcomes.count(name) / 60 and entry["exact"] == odds[name]
        low, high = entry["interval"]
        assert low <= entry["share"] <= high
        assert f"{name:<13} {100 * entry['share']:7.2f} % ({100 * low:5.2f}-{100 * high:5.2f})" in output
    assert observed["per_run"]["bets"]["exact"] == odds["bets"]
    assert re.search(rf"bets per run: {observed['per_run']['bets']['mean']:,.2f} ", output)


def test_a_single_run_e_mails_as_the_strategy_does(run_main, tmp_path):
    done = run_main("--no-window", "--seed", "4")
    assert done.returncode == 0, done.stderr
    assert len(list((tmp_path / "host-data" / "outbox").iterdir())) == 1


# -- the JSON file's path ------------------------------------------------------

def host_data(tmp_path):
    data = tmp_path / "data"
    data.mkdir()
    (data / "records.csv").write_text("run,date,casino,strategy,base_unit,initial_balance,goal,balance,result,"
                                      "total_time\n")
    return data


def snapshot(folder):
    return {str(path.relative_to(folder)): (path.read_bytes() if path.is_file() else None)
            for path in sorted(folder.rglob("*"))}


@pytest.mark.parametrize("where, words", [
    ("{data}/records.csv", "the host's file records.csv"),
    ("{data}/outbox/figures.json", "in the host's outbox"),
    ("{data}", "is a folder"),
    ("{link}", "is a link"),
    ("{data}/report.html", "the report's own file"),
    ("/proc/self/figures.json", "cannot be written"),
])
def test_a_json_path_that_would_lose_data_is_refused_before_anything(capsys, tmp_path, where, words):
    data = host_data(tmp_path)
    victim = tmp_path / "victim.json"
    victim.write_text("the user's own file\n")
    (tmp_path / "link.json").symlink_to(victim)
    before, outside = snapshot(data), sorted(os.listdir(tmp_path))
    with pytest.raises(SystemExit) as stop:
        parse_options(["--data-dir", str(data), "--json", where.format(data=data, link=tmp_path / "link.json")])
    _, err = capsys.readouterr()
    assert stop.value.code == 2 and len(err.splitlines()) == 1
    assert err.startswith("tools/main: error: --json") and words in err
    assert snapshot(data) == before and sorted(os.listdir(tmp_path)) == outside
    assert victim.read_text() == "the user's own file\n"


def test_a_refused_json_path_ends_the_job_with_nothing_written(run_main, tmp_path):
    data = tmp_path / "host-data"
    data.mkdir()
    (data / "records.csv").write_text("")
    done = run_main("--no-window", "--seed", "7", "--json", str(data / "records.csv"))
    assert done.returncode == 2 and done.stdout == ""
    assert "--json" in done.stderr and "records.csv" in done.stderr
    assert sorted(os.listdir(data)) == ["records.csv"] and (data / "records.csv").read_text() == ""


@pytest.mark.parametrize("text, value", [("0.9", 0.9), ("90%", 0.9), ("1", 1.0), ("0", 0.0)])
def test_target_reads_a_chance_or_a_percentage(tmp_path, text, value):
    assert parse_options(["--data-dir", str(tmp_path / "d"), "--target", text]).target == value


@pytest.mark.parametrize("text", ["1.5", "-0.1", "abc", "150%", "nan"])
def test_target_refuses_what_is_no_chance(capsys, tmp_path, text):
    with pytest.raises(SystemExit) as stop:
        parse_options(["--data-dir", str(tmp_path / "d"), "--target", text])
    assert stop.value.code == 2 and "--target" in capsys.readouterr().err
