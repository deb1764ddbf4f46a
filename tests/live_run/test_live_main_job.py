"""The main job (tools/main): the optimal base unit, then a whole live run
with it at the simulated table on the table's clock, and its summary."""

import csv
import os
import re
import subprocess
import sys

import didired_odds
import pytest

from standin_host.project_paths import ROOT
from standin_host.host_records import RECORD_FIELDS
from x_windows import ask_to_close, find_window, need_screen, wait_for

PLAY = ROOT / "tools" / "play.py"


def play_main(tmp_path, *options, screen=False):
    env = dict(os.environ)
    if not screen:
        env.pop("DISPLAY", None)
        env["DIDIRED_STANDIN_HEADLESS"] = "1"
    command = [sys.executable, str(PLAY), "--data-dir", str(tmp_path), *options]
    return subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, env=env)


def summary_of(output):
    outcome = re.search(r"outcome (Won|Lost|Table Limit|Tied): balance (\S+) -> (\S+) EUR", output)
    ledger = re.search(r"net ([+-][\d.]+), which agrees with the run's balance change ([+-][\d.]+)", output)
    assert outcome and ledger, output
    return outcome.groups(), ledger.groups()


@pytest.mark.parametrize("options", [
    [],
    ["--progression", "Fibonacci"],
    ["--wait", "2"],
    ["--progression", "Fibonacci", "--wait", "1", "--balance", "500", "--goal", "20", "--max-loss", "200"],
    ["--no-window", "--goal", "3"],
    ["--no-window", "--table-limit", "1", "--balance", "1000", "--max-loss", "1000", "--goal", "200"],
])
@pytest.mark.parametrize("seed", ["11", "12"])
def test_main_job_plays_a_whole_live_run(tmp_path, options, seed):
    child = play_main(tmp_path, "--seed", seed, *options)
    output, errors = child.communicate(timeout=600)
    assert child.returncode == 0, errors
    assert "optimal base unit" in output
    (outcome, start, end), (table_net, run_change) = summary_of(output)
    assert table_net == run_change
    # Where the host's records and the e-mail went, and what they hold.
    with open(tmp_path / "records.csv", newline="") as file:
        rows = list(csv.reader(file))
    assert rows[0] == list(RECORD_FIELDS) and len(rows) == 2
    record = dict(zip(RECORD_FIELDS, rows[1]))
    assert (record["run"], record["result"], record["balance"]) == ("1", outcome, end)
    with open(tmp_path / "balances.csv", newline="") as file:
        points = list(csv.reader(file))
    assert points[0] == ["run", "spin", "balance"] and points[-1] == ["1", points[-1][1], end]
    [email] = list((tmp_path / "outbox").iterdir())
    assert str(email) in output
    assert f"From: {didired_odds.SENDER_ADDRESS}" in email.read_text()


def test_main_job_with_the_same_seed_plays_the_same_run(tmp_path):
    outputs = []
    for folder in ("first", "second"):
        child = play_main(tmp_path / folder, "--seed", "5", "--progression", "Fibonacci")
        output, errors = child.communicate(timeout=600)
        assert child.returncode == 0, errors
        outputs.append(summary_of(output))
    assert outputs[0] == outputs[1]


@pytest.mark.parametrize("options", [["--wait", "-1"], ["--balance", "nan"], ["--goal", "0"], ["--max-loss", "1"]])
def test_main_job_refuses_bad_settings_in_one_line(tmp_path, options):
    child = play_main(tmp_path, *options)
    output, errors = child.communicate(timeout=60)
    assert child.returncode == 2 and output == ""
    assert errors.splitlines()[-1].startswith("tools/main: error: ") and "Traceback" not in errors


def test_the_excluded_casino_is_said_in_one_line(tmp_path):
    # The build's excluded casino (its CMake settings), as the module states it.
    key, name = didired_odds.EXCLUDED_SITE_KEY, didired_odds.EXCLUDED_SITE_NAME
    child = play_main(tmp_path, "--casino", key)
    output, errors = child.communicate(timeout=60)
    # A refusal, as every setting the job will not play.
    assert child.returncode == 2, errors
    assert errors.startswith(f"tools/main: error: --casino {key} is {name}, which Didired does not serve")
    assert errors.count("\n") == 1
    assert not (tmp_path / "records.csv").exists()


def test_main_job_shows_the_curve_until_the_window_is_closed(tmp_path):
    need_screen()
    child = play_main(tmp_path, "--seed", "2", "--progression", "Fibonacci", screen=True)
    try:
        window = find_window("Live Stats", child)
        # Once the report is written the run is over; the window's loop
        # then holds the job until the window is closed.
        wait_for(lambda: (tmp_path / "outbox").is_dir() and any((tmp_path / "outbox").iterdir()), child)
        with pytest.raises(subprocess.TimeoutExpired):
            child.wait(timeout=1)
        ask_to_close(window)
        output, errors = child.communicate(timeout=60)
    finally:
        if child.poll() is None:
            child.kill()
            child.communicate()
    assert child.returncode == 0, errors
    assert "close it to finish" in output
    summary_of(output)
