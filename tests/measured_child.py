"""One call of didired_odds measured in a child interpreter of its own, for
the tests and the benchmark alike: its price (cost() of the same
operation), the time it took, the peak of the child's memory beyond what it
held just before the call, and what it answered or the refusal it raised.

A child of its own, so that the peak is the call's alone: the kernel keeps
a process's high-water mark of resident memory (VmHWM in /proc/self/status,
Linux) and never lowers it, and this process's own would hold whatever ran
before."""

import dataclasses
import os
import pickle
import subprocess
import sys

CHILD = r"""
import os, pickle, sys, time
build, operation, arguments, options, priced, priced_options, processor = pickle.loads(bytes.fromhex(sys.argv[1]))
if processor is not None:
    os.sched_setaffinity(0, {processor})
sys.path.insert(0, build)
import didired_odds

def status(key):
    with open("/proc/self/status") as f:
        return next(int(line.split()[1]) * 1024 for line in f if line.startswith(key + ":"))

cost = didired_odds.cost(*priced, **options, **priced_options, operation=operation)
call = getattr(didired_odds, operation)
before = status("VmRSS")
start, worked = time.perf_counter(), time.thread_time()
try:
    answer, refusal = call(*arguments, **options), None
except (MemoryError, ValueError) as error:
    answer, refusal = None, (type(error).__name__, str(error))
seconds, worked = time.perf_counter() - start, time.thread_time() - worked
high_water = status("VmHWM")
pickle.dump({"seconds": seconds, "worked": worked, "peak": high_water - before, "high_water": high_water,
             "cost": cost, "answer": answer, "refusal": refusal}, sys.stdout.buffer)
"""


@dataclasses.dataclass(frozen=True)
class Measured:
    seconds: float     # the call's time on the wall
    worked: float      # the processor time of the thread that called it
    peak: int          # bytes: the child's high-water mark of memory beyond what it held before the call
    high_water: int    # bytes: the child's high-water mark, the interpreter's own included
    cost: dict         # cost() of the same operation: states, bytes, seconds
    answer: object     # what the call returned (None when it was refused)
    refusal: tuple     # (the exception's type name, its message), or None when it answered

    @property
    def said(self):
        """The refusal as "ValueError: message", or the answer's repr."""
        return f"{self.refusal[0]}: {self.refusal[1]}" if self.refusal else repr(self.answer)


def measured(build, operation, arguments, options=None, priced=None, threads=None, processor=None, timeout=300,
             priced_options=None):
    """Calls didired_odds.<operation>(*arguments, **options) in a child with
    the modules of `build` on its path, and cost(*priced, **options,
    **priced_options, operation=operation) before it (priced: the arguments
    cost() takes where they differ from the call's, priced_options the
    keywords only cost() takes); with DIDIRED_ODDS_THREADS=threads when
    given, pinned to one processor when given."""
    options = dict(options or {})
    settings = (str(build), operation, tuple(arguments), options, tuple(priced or arguments),
                dict(priced_options or {}), processor)
    env = dict(os.environ)
    if threads is not None:
        env["DIDIRED_ODDS_THREADS"] = str(threads)
    child = subprocess.run([sys.executable, "-c", CHILD, pickle.dumps(settings).hex()], capture_output=True,
                           timeout=timeout, env=env)
    if child.returncode != 0:
        raise RuntimeError(f"the measured child ended with status {child.returncode}:\n"
                           f"{child.stderr.decode(errors='replace')}")
    return Measured(**pickle.loads(child.stdout))
