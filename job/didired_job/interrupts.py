"""Ctrl-C before the job is under way: installed first of all, before the
heavy imports (the chart library, the built modules), so that an early
Ctrl-C ends the job in one line and exit status 130, never in an import's
traceback. Nothing has been played or written by then.

Standard library only, and only what the interpreter has loaded already."""

import os
import signal

from . import PROG
EXIT_INTERRUPTED = 130


def _interrupted_early(signum, frame):
    os.write(2, f"{PROG}: interrupted before anything was played\n".encode())
    os._exit(EXIT_INTERRUPTED)


def interrupt_early():
    """From now until the job installs its own handler, Ctrl-C ends the
    process at once (exit status 130, one line on standard error)."""
    signal.signal(signal.SIGINT, _interrupted_early)
