"""The ways a job ends early: a closed standard output ends it quietly (no
error line, the exit status of SIGPIPE); SIGTERM and SIGHUP end it as
Ctrl-C does (its summary, whole records, exit status 128 + the signal),
and the summary counts exactly the runs the records hold, whenever the
signal comes; a job killed between a run's record and its e-mail is told
of by the next, once."""

import os
import re
import signal
import subprocess
import sys
import time

import pytest

from main_job_support import ENTRY, child_environment, read_until, start_main
from standin_host.project_paths import ROOT
from records_check import emails, recorded_runs

if os.name != "posix":
    pytest.skip("signals and pipes of POSIX", allow_module_level=True)

SIGPIPE_STATUS = 128 + signal.SIGPIPE


def test_a_pipe_closed_before_the_runs_ends_the_job_quietly(tmp_path):
    job = start_main(tmp_path, "--no-window", "--seed", "1", "--runs", "2000", "--mail")
    job.stdout.readline()  # `| head -1`
    job.stdout.close()
    err = job.stderr.read()
    assert (job.wait(timeout=300), err) == (SIGPIPE_STATUS, "")
    recorded_runs(tmp_path / "host-data")


def test_a_pipe_closed_while_the_runs_play_ends_them_and_leaves_them_whole(tmp_path):
    job = start_main(tmp_path, "--no-window", "--seed", "1", "--runs", "5000", "--mail")
    read_until(job.stdout, "playing 5,000 live runs", job)
    job.stdout.close()
    err = job.stderr.read()
    assert (job.wait(timeout=300), err) == (SIGPIPE_STATUS, "")
    data = tmp_path / "host-data"
    runs = recorded_runs(data)
    # Ended after the run that found the reader gone, not after them all.
    assert runs == list(range(1, len(runs) + 1)) and len(runs) < 5000
    assert len(emails(data)) == len(runs)


def test_a_shell_pipe_into_head_ends_with_the_status_of_sigpipe(tmp_path):
    command = (f"set -o pipefail; {sys.executable} {ENTRY} --data-dir {tmp_path / 'host-data'} --no-window "
               f"--seed 1 --runs 50 | head -1")
    done = subprocess.run(["bash", "-c", command], capture_output=True, text=True, env=child_environment(),
                          timeout=300)
    assert (done.returncode, done.stderr) == (SIGPIPE_STATUS, "")
    assert done.stdout.startswith("simulated table") and len(done.stdout.splitlines()) == 1


@pytest.mark.parametrize("stop", [signal.SIGTERM, signal.SIGHUP, signal.SIGINT], ids=lambda s: s.name)
@pytest.mark.parametrize("after", [0.0, 0.05, 0.3, 0.8])
def test_a_stop_signal_ends_the_job_as_ctrl_c_does_and_the_summary_counts_the_records(tmp_path, stop, after):
    data = tmp_path / "host-data"
    job = start_main(tmp_path, "--no-window", "--seed", "5", "--runs", "2000", "--mail")
    read_until(job.stdout, "playing 2,000 live runs", job)
    time.sleep(after)
    job.send_signal(stop)
    out, err = job.communicate(timeout=300)
    if job.returncode == 0:
        pytest.skip("the runs were over before the signal came")
    assert job.returncode == 128 + stop
    said = "interrupted" if stop == signal.SIGINT else f"interrupted by {stop.name}"
    assert err.startswith(f"tools/main: {said}: ") and len(err.splitlines()) == 1
    runs = recorded_runs(data)
    assert len(emails(data)) == len(runs)
    counted = re.search(r"interrupted after ([0-9,]+) finished runs? of 2,000", out)
    assert counted, out
    assert int(counted[1].replace(",", "")) == len(runs)
    if runs:
        assert f"{len(runs)} run{'s' if len(runs) != 1 else ''} finished and recorded" in err


# The job in a child that is killed (SIGKILL) as the host is handed the
# e-mail of run `sys.argv[1]`: between the run's record and its e-mail.
KILLED_BEFORE_MAIL = """
import os, runpy, signal, sys
sys.path.insert(0, {standin!r})
from standin_host import host_records

doomed = int(sys.argv[1])
sent = host_records.HostRecords.send_email

def send_email(self, *report, **options):
    if self.last_run == doomed:
        os.kill(os.getpid(), signal.SIGKILL)
    return sent(self, *report, **options)

host_records.HostRecords.send_email = send_email
sys.argv = [{entry!r}] + sys.argv[2:]
runpy.run_path({entry!r}, run_name="__main__")
"""


def test_a_run_recorded_without_its_email_is_told_once_by_the_next_job(tmp_path):
    data = tmp_path / "host-data"
    script = KILLED_BEFORE_MAIL.format(standin=str(ROOT / "standin"), entry=str(ENTRY))
    killed = subprocess.run([sys.executable, "-c", script, "3", "--data-dir", str(data), "--no-window", "--seed", "1",
                             "--runs", "10", "--mail"], capture_output=True, text=True, env=child_environment(),
                            timeout=300)
    assert killed.returncode == -signal.SIGKILL
    assert recorded_runs(data) == [1, 2, 3] and len(emails(data)) == 2
    told = start_main(tmp_path, "--no-window", "--seed", "1", "--runs", "2", "--mail")
    out, err = told.communicate(timeout=300)
    assert told.returncode == 0
    assert err == ("tools/main: run 3 has no report e-mail (the job that played it ended between its record and "
                   "its e-mail)\n")
    assert recorded_runs(data) == [1, 2, 3, 4, 5] and len(emails(data)) == 4
    again = start_main(tmp_path, "--no-window", "--seed", "1")
    assert again.communicate(timeout=300)[1] == "" and again.returncode == 0


def test_runs_without_mail_leave_nothing_to_tell(tmp_path):
    job = start_main(tmp_path, "--no-window", "--seed", "1", "--runs", "5")
    assert job.communicate(timeout=300)[1] == ""
    again = start_main(tmp_path, "--no-window", "--seed", "1")
    assert again.communicate(timeout=300)[1] == "" and again.returncode == 0
