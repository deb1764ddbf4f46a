"""A didired_odds call in a child process, interrupted by Ctrl-C a third of
the way into its work, however loaded the machine: the child plays the call
once undisturbed to learn its processor time, then again, and the signal is
sent once the child has worked a third of that time (cpu_time), not after a
third of it on the clock, which a loaded machine stretches. On one thread
of didired_odds unless the caller asks for more: threads that wait for one
another by turns spend processor time that depends on how busy the machine
is."""

import os
import signal
import subprocess
import sys

from cpu_time import wait_until_worked
from standin_host.project_paths import BUILD_DIR

CHILD = r"""
import sys, time
sys.path.insert(0, sys.argv[1])
import didired_odds
call = eval(sys.argv[2])
began = time.process_time()
call()
print("undisturbed", time.process_time() - began, flush=True)
began = time.process_time()
try:
    call()
    print("finished", time.process_time() - began, flush=True)
except KeyboardInterrupt:
    print("interrupted", time.process_time() - began, flush=True)
"""

# The least processor time of a call worth interrupting: below it, the
# signal would come within the clock's own period.
LEAST_WORK = 0.3


def interrupted_a_third_into(call, **env):
    """Plays `call` (the source of a function of no arguments, with
    didired_odds imported) in a child, with `env` added to its environment
    (on one thread of didired_odds unless DIDIRED_ODDS_THREADS is given).
    Returns (the word the second call ended with, "interrupted" or
    "finished"; the processor time it had used when it ended; that of the
    undisturbed call)."""
    child = subprocess.Popen([sys.executable, "-c", CHILD, str(BUILD_DIR), call], stdout=subprocess.PIPE, text=True,
                             env={**os.environ, "DIDIRED_ODDS_THREADS": "1", **env})
    try:
        word, undisturbed = child.stdout.readline().split()
        undisturbed = float(undisturbed)
        assert word == "undisturbed" and undisturbed > LEAST_WORK, (word, undisturbed)
        wait_until_worked(child, undisturbed / 3)
        child.send_signal(signal.SIGINT)
        word, worked = child.stdout.readline().split()
        assert child.wait(timeout=120) == 0
    finally:
        child.kill()
        child.stdout.close()
    return word, float(worked), undisturbed


def assert_answered_within_the_call(call, **env):
    """The second call ends interrupted, with well over a third of its work
    left: a KeyboardInterrupt raised only once the call is over would come
    after all of it."""
    word, worked, undisturbed = interrupted_a_third_into(call, **env)
    assert word == "interrupted", (word, worked, undisturbed)
    assert worked < 0.6 * undisturbed, (worked, undisturbed)
