"""Waiting for a child to have worked a while, however loaded the machine:
by the processor time it has used, not the time on the clock (a child that
waits for a processor has done nothing yet)."""

import os
import time


def used(pid):
    """The processor time (user and system, in seconds) the process has used
    so far, or None where /proc does not tell it."""
    try:
        with open(f"/proc/{pid}/stat", "rb") as stat:
            fields = stat.read().rsplit(b")", 1)[1].split()
    except OSError:
        return None
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def wait_until_worked(process, seconds, timeout=120.0):
    """Returns once `process` has used `seconds` of processor time beyond
    what it had used on the call (or, where that cannot be read, after
    `seconds` on the clock)."""
    start = used(process.pid)
    if start is None:
        time.sleep(seconds)
        return
    deadline = time.monotonic() + timeout
    while (used(process.pid) or 0.0) - start < seconds:
        if process.poll() is not None:
            raise AssertionError(f"the process ended (status {process.returncode}) while it was awaited")
        if time.monotonic() > deadline:
            raise AssertionError(f"the process had not worked {seconds} s within {timeout} s")
        time.sleep(0.01)
