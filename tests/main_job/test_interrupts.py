"""Ctrl-C at any moment of the main job: one line on standard error, exit
status 130, at once; the host's records, the e-mails and the job's summary
agree; the summary of a stopped run adds up; the report is not built again
when the interrupt came while it was written. Closing the statistics window
during the run stops it the same way.

Each interrupt is sent at a moment the test sees the child reach (a module
loaded, a line printed, rows in the records), never after a guessed time."""

import csv
import json
import os
import re
import signal
import sys
import time

import pytest

from main_job_support import read_until, start_main
from standin_host.project_paths import ROOT

sys.path.insert(0, str(ROOT / "tests" / "live_run"))
from x_windows import ask_to_close, find_window, need_screen  # noqa: E402

# The answer to Ctrl-C is due within half a second; the tests allow a wide
# margin for a loaded machine (the bound is the behaviour, not a benchmark:
# a job that does not answer plays its run to the end or waits on the clock,
# which the other checks or this bound catch), five times wider under the
# sanitizers (tools/test --sanitize), where a process starts and ends several
# times slower. On every core beside other work, the end of a job whose chart
# workers are starting took up to 7 s.
ANSWER_BOUND = 15.0 * (5 if os.environ.get("DIDIRED_PRELOAD") else 1)


def wait_until(condition, child, timeout=120):
    deadline = time.monotonic() + timeout
    while not condition():
        assert child.poll() is None, f"the job ended ({child.returncode}) first: {child.communicate()}"
        assert time.monotonic() < deadline, "still waiting"
        time.sleep(0.002)


def interrupt(child):
    """SIGINT to the child; (stdout after it, stderr, seconds to its end)."""
    sent = time.monotonic()
    child.send_signal(signal.SIGINT)
    try:
        out, err = child.communicate(timeout=120)
    finally:
        if child.poll() is None:
            child.kill()
            child.communicate()
    return out, err, time.monotonic() - sent


def assert_one_line(err, code, expected=130):
    assert code == expected, err
    lines = err.splitlines()
    assert len(lines) == 1 and lines[0].startswith("tools/main: interrupted"), err


def loaded(child, name):
    try:
        with open(f"/proc/{child.pid}/maps") as maps:
            return name in maps.read()
    except OSError:
        return False


def read_csv(path):
    if not path.exists():
        return []
    with open(path, newline="", encoding="utf-8") as file:
        return list(csv.reader(file))[1:]


@pytest.mark.skipif(not sys.platform.startswith("linux"), reason="watches the child's /proc/PID/maps")
@pytest.mark.parametrize("module", ["didired_odds", "_tkinter", "Didired"])
def test_ctrl_c_while_the_job_loads_its_modules_is_one_line(tmp_path, module):
    child = start_main(tmp_path, "--no-window", "--seed", "1")
    wait_until(lambda: loaded(child, module), child)
    out, err, seconds = interrupt(child)
    assert_one_line(err, child.returncode)
    assert "Traceback" not in err and "before anything was played" in err
    # Nothing written: at most the data folder's lock, taken before any work.
    data = tmp_path / "host-data"
    assert not data.exists() or {path.name for path in data.iterdir()} <= {".writer.lock"}
    assert seconds < ANSWER_BOUND
    print(f"answered Ctrl-C during the imports ({module}) in {seconds:.3f} s")


def money(text):
    whole, cents = text.replace(",", "").lstrip("+-").split(".")
    return (-1 if text.startswith("-") else 1) * (int(whole) * 100 + int(cents))


def test_ctrl_c_during_a_run_adds_up_and_records_nothing_of_it(tmp_path):
    # On the real clock a spin takes 30 s: the run is surely under way, its
    # chips most likely on the table for a spin that has not come in.
    child = start_main(tmp_path, "--no-window", "--seed", "4", "--real-time", "--base-unit", "1")
    read_until(child.stdout, "(Ctrl-C stops)", child)
    time.sleep(0.5)  # not a guess at a moment: any moment of the run will do
    out, err, seconds = interrupt(child)
    assert_one_line(err, child.returncode)
    assert "Traceback" not in out + err
    assert seconds < ANSWER_BOUND
    line = next(line for line in out.splitlines() if line.startswith("interrupted: the run had seen"))
    found = re.search(r"staked ([\d,.]+).* been paid ([\d,.]+), net ([+-][\d,.]+); balance at the table "
                      r"([\d,.]+) -> ([\d,.]+) EUR \(([+-][\d,.]+)\)", line)
    assert found, line
    staked, paid, net, start, end, change = map(money, found.groups())
    assert paid - staked == net == end - start == change
    assert read_csv(tmp_path / "host-data" / "records.csv") == []
    assert not (tmp_path / "host-data" / "outbox").exists()
    print(f"answered Ctrl-C during the run in {seconds:.3f} s")


@pytest.mark.parametrize("rows", [1, 7, 40])
def test_ctrl_c_during_many_runs_leaves_records_e_mails_and_summary_agreeing(tmp_path, rows):
    data = tmp_path / "host-data"
    child = start_main(tmp_path, "--no-window", "--seed", str(rows), "--runs", "1500", "--base-unit", "1", "--mail",
                       "--json", str(tmp_path / "figures.json"))
    wait_until(lambda: len(read_csv(data / "records.csv")) >= rows, child)
    out, err, seconds = interrupt(child)
    assert_one_line(err, child.returncode)
    assert seconds < ANSWER_BOUND
    finished = int(re.search(r"interrupted after ([\d,]+) finished runs? of 1,500", out).group(1).replace(",", ""))
    records = read_csv(data / "records.csv")
    assert [int(row[0]) for row in records] == list(range(1, finished + 1))
    assert len(list((data / "outbox").iterdir())) == finished
    assert {int(row[0]) for row in read_csv(data / "balances.csv")} == set(range(1, finished + 1))
    assert re.search(rf"interrupted: {finished:,} runs? finished and recorded", err), err
    if finished > 1:
        assert f"records (runs 1 to {finished})" in out
    report = (data / "report.html").read_text(encoding="utf-8")
    assert "Interrupted" in report and "<svg" not in report  # of what was done, without the charts' seconds
    observed = json.loads((tmp_path / "figures.json").read_text(encoding="utf-8"))["observed"]
    assert (observed["runs"], observed["requested"], observed["complete"]) == (finished, 1500, False)
    assert sum(entry["count"] for entry in observed["outcomes"].values()) == finished


def test_ctrl_c_while_the_report_is_written_does_not_build_it_again(tmp_path, monkeypatch, capsys):
    # In this process, the interrupt raised where the report is written (the
    # report takes milliseconds: a signal from outside could come too late).
    from didired_job import cli, job

    def interrupted(*_, **__):
        raise KeyboardInterrupt

    monkeypatch.setattr(job, "write_report", interrupted)
    monkeypatch.delenv("DISPLAY", raising=False)
    data = tmp_path / "host-data"
    saved = signal.getsignal(signal.SIGINT)
    try:
        code = cli.main(["--data-dir", str(data), "--no-window", "--seed", "3", "--runs", "30", "--base-unit", "1"])
    finally:
        signal.signal(signal.SIGINT, saved)
    out, err = capsys.readouterr()
    assert_one_line(err, code)
    assert "the report was not written" in err and "records (runs 1 to 30)" in out
    assert not (data / "report.html").exists()
    assert sorted(path.name for path in data.iterdir() if path.is_file()) == [".writer.lock", "balances.csv",
                                                                              "records.csv"]
    assert len(read_csv(data / "records.csv")) == 30


@pytest.mark.parametrize("options", [[], ["--wait", "3"]], ids=["waiting for a spin", "waiting for misses"])
def test_closing_the_window_during_the_run_stops_it_as_ctrl_c_does(tmp_path, options):
    # On the real clock the run spends nearly all its time waiting: for a
    # spin of the table (30 s), a pause of its own, or a streak of misses.
    need_screen()
    child = start_main(tmp_path, "--seed", "4", "--real-time", "--base-unit", "1", *options, screen=True)
    try:
        window = find_window("Live Stats", child)
        time.sleep(1.5)  # not a guess at a moment: the run is at one of its waits whenever it is closed
        asked = time.monotonic()
        ask_to_close(window)
        out, err = child.communicate(timeout=120)
        seconds = time.monotonic() - asked
    finally:
        if child.poll() is None:
            child.kill()
            child.communicate()
    assert_one_line(err, child.returncode)
    assert "interrupted: the run had seen" in out
    assert read_csv(tmp_path / "host-data" / "records.csv") == []
    assert seconds < ANSWER_BOUND
    print(f"answered the window's close during the run in {seconds:.3f} s")
