"""One writer per data folder: every main job (single or --runs) and every
page server takes the folder's lock before any work; a second writer is
refused before any work in one line that names the folder and the holder,
exit status 2, and the records stay whole with every run once."""

import os
import signal

import pytest

from main_job_support import read_until, start_main
from records_check import emails, recorded_runs, stopped_holding_the_lock

if os.name != "posix":
    pytest.skip("stops the holder with SIGSTOP", allow_module_level=True)


def refusal_line(data, pid, holder):
    return (f"tools/main: error: the data folder {data} is in use by process {pid}, {holder}: one process writes "
            f"there at a time; wait for its end or stop it, or give this one another folder (--data-dir)\n")


def finish(child, timeout=600):
    out, err = child.communicate(timeout=timeout)
    return child.returncode, out, err


def test_three_jobs_at_once_one_writes_and_the_others_are_refused_before_any_work(tmp_path):
    data = tmp_path / "host-data"
    first = start_main(tmp_path, "--no-window", "--seed", "1", "--runs", "300", "--mail")
    stopped_holding_the_lock(first, data)
    try:
        others = [start_main(tmp_path, "--no-window", "--seed", str(seed), "--runs", "300", "--mail")
                  for seed in (2, 3)]
        for other in others:
            code, out, err = finish(other)
            assert (code, out) == (2, "")
            assert err == refusal_line(data, first.pid, "the main job (tools/main --runs 300)")
    finally:
        os.kill(first.pid, signal.SIGCONT)
    code, _, err = finish(first)
    assert (code, err) == (0, "")
    assert recorded_runs(data) == list(range(1, 301)) and len(emails(data)) == 300
    # Once the first is done the folder is free again, and numbers go on.
    code, _, err = finish(start_main(tmp_path, "--no-window", "--seed", "2", "--runs", "20", "--mail"))
    assert (code, err) == (0, "")
    assert recorded_runs(data) == list(range(1, 321)) and len(emails(data)) == 320


def test_three_jobs_started_together_leave_every_run_once(tmp_path):
    data = tmp_path / "host-data"
    jobs = [start_main(tmp_path, "--no-window", "--seed", str(seed), "--runs", "300", "--mail") for seed in (1, 2, 3)]
    results = [finish(job) for job in jobs]
    played = [result for result in results if result[0] == 0]
    assert played, results
    for code, out, err in results:
        if code != 0:
            assert code == 2 and out == "" and "is in use by process" in err and len(err.splitlines()) == 1
    assert recorded_runs(data) == list(range(1, 300 * len(played) + 1))
    assert len(emails(data)) == 300 * len(played)


def start_page(tmp_path):
    server = start_main(tmp_path, "--page", "--port", "0", "--no-browser")
    read_until(server.stdout, "the stand-in host's page:", server)
    return server


def test_a_job_beside_a_page_server_is_refused_and_plays_once_the_server_is_gone(tmp_path):
    data = tmp_path / "host-data"
    server = start_page(tmp_path)
    try:
        code, out, err = finish(start_main(tmp_path, "--no-window", "--seed", "1", "--runs", "5"))
        assert (code, out) == (2, "")
        assert err == refusal_line(data, server.pid, "the page server")
        assert not (data / "records.csv").exists()
    finally:
        server.send_signal(signal.SIGINT)
        server.communicate(timeout=120)
    code, _, err = finish(start_main(tmp_path, "--no-window", "--seed", "1", "--runs", "5"))
    assert (code, err) == (0, "")
    assert recorded_runs(data) == [1, 2, 3, 4, 5]


def test_a_page_server_beside_a_job_is_refused(tmp_path):
    data = tmp_path / "host-data"
    job = start_main(tmp_path, "--no-window", "--seed", "1", "--runs", "40")
    stopped_holding_the_lock(job, data)
    try:
        server = start_main(tmp_path, "--page", "--port", "0", "--no-browser")
        code, out, err = finish(server, timeout=120)
        assert code == 2 and "the stand-in host's page" not in out
        assert err == refusal_line(data, job.pid, "the main job (tools/main --runs 40)")
    finally:
        os.kill(job.pid, signal.SIGCONT)
    assert finish(job)[0] == 0
    assert recorded_runs(data) == list(range(1, 41))


def test_the_lock_of_a_killed_job_is_free_again(tmp_path):
    data = tmp_path / "host-data"
    job = start_main(tmp_path, "--no-window", "--seed", "1", "--runs", "2000")
    stopped_holding_the_lock(job, data)
    job.kill()
    job.communicate(timeout=60)
    assert (data / ".writer.lock").exists()  # left behind, and free: the kernel held the lock
    code, _, err = finish(start_main(tmp_path, "--no-window", "--seed", "1", "--runs", "3"))
    assert (code, err) == (0, "")
    assert recorded_runs(data) == [1, 2, 3]


@pytest.mark.parametrize("planted", ["link", "fifo"])
def test_a_lock_file_that_is_not_a_regular_file_refuses_the_job(tmp_path, planted):
    data = tmp_path / "host-data"
    data.mkdir(mode=0o700)
    if planted == "link":
        (data / ".writer.lock").symlink_to(tmp_path / "elsewhere")
    else:
        os.mkfifo(data / ".writer.lock")
    code, out, err = finish(start_main(tmp_path, "--no-window", "--seed", "1"), timeout=120)
    assert (code, out) == (2, "")
    assert err.startswith(f"tools/main: error: the data folder {data} cannot be used: ") and len(err.splitlines()) == 1
    assert not (tmp_path / "elsewhere").exists() and not (data / "records.csv").exists()


def test_the_refused_job_says_so_before_anything_else(tmp_path):
    """Refused before any work: not even the job's first lines."""
    data = tmp_path / "host-data"
    holder = start_main(tmp_path, "--no-window", "--seed", "1", "--runs", "50")
    stopped_holding_the_lock(holder, data)
    try:
        second = start_main(tmp_path, "--no-window", "--seed", "1", "--json", str(tmp_path / "figures.json"),
                            "--report", str(tmp_path / "report.html"))
        code, out, _ = finish(second)
        assert (code, out) == (2, "")
        assert not (tmp_path / "figures.json").exists() and not (tmp_path / "report.html").exists()
    finally:
        os.kill(holder.pid, signal.SIGCONT)
    assert finish(holder)[0] == 0
