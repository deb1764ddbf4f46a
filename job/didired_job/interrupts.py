"""Ctrl-C before the job is under way: installed first of all, before the
heavy imports (the chart library, the built modules), so that an early
Ctrl-C ends the job in one line and exit status 130, never in an import's
traceback. Nothing has been played or written by then.

Standard library only, and only what the interpreter has loaded already."""

import os
import signal

from . import PROG
EXIT_INTERRUPTED = 130
# The signals that end the job as Ctrl-C does (those the system has); its
# exit status is then 128 + the signal's number.
STOP_SIGNALS = tuple(getattr(signal, name) for name in ("SIGINT", "SIGTERM", "SIGHUP") if hasattr(signal, name))
# What stopped the job when its standard output was closed (no signal).
OUTPUT_CLOSED = "output closed"


def _interrupted_early(signum, frame):
    os.write(2, f"{PROG}: interrupted before anything was played\n".encode())
    os._exit(128 + signum)


def interrupt_early():
    """From now until the job installs its own handler, Ctrl-C (SIGTERM,
    SIGHUP) ends the process at once (exit status 128 + the signal, one
    line on standard error)."""
    for number in STOP_SIGNALS:
        signal.signal(number, _interrupted_early)
