"""A full disk (a small tmpfs where this machine may mount one, and an
ENOSPC injected into the host's writes everywhere): the job ends with one
line that names the file, the run and the cause, exit status 1; every line
of the records is whole, both files hold the same runs, the summary counts
them, no empty or half e-mail is left, and the next job numbers on without
giving a number twice."""

import os
import re
import subprocess
import sys

import pytest

from main_job_support import ENTRY, child_environment
from standin_host.project_paths import ROOT
from records_check import emails, recorded_runs

ERROR = re.compile(r"tools/main: error: (?P<file>balances\.csv|records\.csv|outbox/[^:]+\.eml): "
                   r"no space left on the device; run (?P<run>[0-9]+) "
                   r"(?P<what>was not recorded|was recorded without its report e-mail)\n")

# The job in a child whose writes to the host's files (the file `target`
# names: balances.csv, records.csv, or "eml" for an e-mail) fail with ENOSPC
# once `allowed` of them went through; the failing write puts half of its
# bytes in first, as a disk filling up in the middle of a write does.
FAILING = """
import errno, os, runpy, sys
sys.path.insert(0, {standin!r})
from standin_host import safe_files

target, allowed = sys.argv[1], int(sys.argv[2])
real = os.write
seen = [0]

class FillingDisk:
    def __getattr__(self, name):
        return getattr(os, name)

    def write(self, fd, data):
        name = os.path.basename(os.readlink(f"/proc/self/fd/{{fd}}"))
        if name == target or (target == "eml" and ".eml." in name):
            seen[0] += 1
            if seen[0] > allowed:
                real(fd, bytes(data)[:max(1, len(data) // 2)])
                raise OSError(errno.ENOSPC, "No space left on device")
        return real(fd, data)

safe_files.os = FillingDisk()
sys.argv = [{entry!r}] + sys.argv[3:]
runpy.run_path({entry!r}, run_name="__main__")
"""


def run_job(data, *options, failing=None, timeout=600):
    command = [sys.executable, str(ENTRY)]
    if failing is not None:
        script = FAILING.format(standin=str(ROOT / "standin"), entry=str(ENTRY))
        command = [sys.executable, "-c", script, *map(str, failing)]
    return subprocess.run([*command, "--data-dir", str(data), "--no-window", "--seed", "7", *options],
                          capture_output=True, text=True, env=child_environment(), timeout=timeout)


def check_failure(done, data, runs_asked):
    """The one error line against the files; the runs the records hold."""
    assert done.returncode == 1, done.stderr
    match = ERROR.fullmatch(done.stderr)
    assert match, done.stderr
    recorded = recorded_runs(data)
    run = int(match["run"])
    if match["what"] == "was not recorded":
        assert run not in recorded and recorded == list(range(1, run))
    else:
        assert recorded == list(range(1, run + 1))
    if runs_asked > 1:
        assert f"stopped by an error after {len(recorded):,} finished run" in done.stdout
    if recorded:
        shown = f"run {recorded[0]}" if len(recorded) == 1 else f"runs {recorded[0]} to {recorded[-1]}"
        assert f"records ({shown})" in done.stdout
    for mail in emails(data):  # whole e-mails only: no empty one, no temporary file
        assert mail.suffix == ".eml" and b"\nTime played:" in mail.read_bytes(), mail
    return match, recorded


needs_proc = pytest.mark.skipif(not os.path.isdir("/proc/self/fd"), reason="finds the written file in /proc")


@needs_proc
@pytest.mark.parametrize("target, allowed, runs, mail", [
    ("balances.csv", 4, 20, True),
    ("records.csv", 4, 20, True),
    ("eml", 4, 20, True),
    ("balances.csv", 0, 1, True),
    ("records.csv", 0, 1, True),
    ("eml", 0, 1, True),
    ("balances.csv", 7, 30, False),
])
def test_an_append_that_fails_is_cut_back_and_told_in_one_line(tmp_path, target, allowed, runs, mail):
    data = tmp_path / "host-data"
    options = ["--runs", str(runs)] + (["--mail"] if mail and runs > 1 else [])
    done = run_job(data, *options, failing=(target, allowed))
    match, recorded = check_failure(done, data, runs)
    assert match["file"] == target or (target == "eml" and match["file"].startswith("outbox/"))
    assert int(match["run"]) == allowed + 1
    if mail:
        mailed = len(recorded) - (1 if target == "eml" else 0)
        assert len(emails(data)) == mailed
    # The next job numbers on: the failed run's number was given to no run
    # that the records hold, so it is given again; no number twice.
    again = run_job(data, "--runs", "3", "--mail")
    assert again.returncode == 0
    unmailed = [f"tools/main: run {match['run']} has no report e-mail (the job that played it ended between its "
                f"record and its e-mail)\n"] if target == "eml" else []
    assert again.stderr == "".join(unmailed)
    assert recorded_runs(data) == list(range(1, len(recorded) + 4))


@pytest.fixture
def small_disk(tmp_path):
    """A 256 KiB tmpfs of this user's, where the machine allows mounting one."""
    disk = tmp_path / "disk"
    disk.mkdir()
    try:
        mounted = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=256k,mode=0700", "tmpfs", str(disk)],
                                 capture_output=True, text=True, timeout=60)
    except (OSError, subprocess.SubprocessError) as error:
        pytest.skip(f"no tmpfs here: {error}")
    if mounted.returncode != 0:
        pytest.skip(f"no tmpfs here: {mounted.stderr.strip()}")
    try:
        yield disk
    finally:
        subprocess.run(["umount", "-l", str(disk)], capture_output=True, timeout=60)


def resize(disk, size):
    grown = subprocess.run(["mount", "-o", f"remount,size={size}", str(disk)], capture_output=True, timeout=60)
    assert grown.returncode == 0, grown.stderr


@pytest.mark.parametrize("options, size", [(["--runs", "2000", "--mail"], "256k"), (["--runs", "2000"], "64k")],
                         ids=["mail", "no mail"])
def test_a_full_tmpfs_ends_the_job_with_whole_records_and_the_next_numbers_on(small_disk, tmp_path, options, size):
    data = small_disk / "host-data"
    resize(small_disk, size)
    done = run_job(data, *options, "--report", str(tmp_path / "report.html"))
    match, recorded = check_failure(done, data, 2000)
    assert recorded, "the disk was full before the first run"
    # Space again: the next job goes on from the highest number.
    resize(small_disk, "4m")
    again = run_job(data, "--runs", "2", "--mail", "--report", str(tmp_path / "report.html"))
    assert again.returncode == 0, again.stderr
    assert recorded_runs(data) == list(range(1, len(recorded) + 3))
