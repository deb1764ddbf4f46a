"""A host that exits while an operation runs in one of its threads.

A GUI host runs the strategy in a daemon thread and may close at any moment.
The interpreter then ends that thread when it next tries to take the
interpreter's lock back, as it ends a plain Python thread: the process must
leave with status 0, whatever operation the thread was in and at whatever
moment, never with an abort or a crash."""

import subprocess
import sys
import textwrap

import pytest

# Each child starts `operation` in a daemon thread, lets it run for a while
# (a different while in every repetition, so that the exit meets the
# operation at different statements) and returns from the main thread.
# Its folder, the stand-in's data folder among them, is the test's own.
CHILD = """
import os, sys, threading, time
folder = sys.argv[1]
os.environ["DIDIRED_STANDIN_DATA"] = os.path.join(folder, "host-data")
{prepare}
thread = threading.Thread(target=operation, daemon=True)
thread.start()
time.sleep({delay})
assert thread.is_alive(), "the operation ended before the interpreter did"
"""


OPERATIONS = {
    # The run with number 0 reads the saved form again and again while the
    # file is empty.
    "live run waiting for the form": """
os.environ["APPDATA"] = folder
os.makedirs(os.path.join(folder, "Quillmoor_Roulette"))
open(os.path.join(folder, "Quillmoor_Roulette", "form_data.txt"), "w").close()
import Didired
def operation():
    Didired.Didired_Strategy("stand-in casino", "roulette 1", "EUR", 1, 1000, 10, 100, 0, "a@b.example", "v1", False)
""",
    # Runs that bet at the stand-in table one after another, their pauses
    # cut short: the thread lets the interpreter's lock go at every pause.
    "live run while betting": """
import Didired

class ShortPauses:
    time = staticmethod(time.time)
    sleep = staticmethod(lambda seconds: time.sleep(0.0005))

Didired.time = ShortPauses
def operation():
    while True:
        Didired.Didired_Strategy("stand-in casino", "roulette 1", "EUR", 1, 1000, 50, 100, ["Martingale", 0],
                                 "a@b.example", "v1", False)
""",
    # A streak of a thousand misses never comes.
    "scanner": """
import Didired
def operation():
    Didired.scan_n_numbers("stand-in casino", "roulette 1", "EUR", 1000, 1000, "v1", 1000, False)
""",
    # With `random` replaced, every draw is a call of Python code.
    "estimate with a replaced random": """
import random, Didired
Didired.random = random.Random(7)
def operation():
    while True:
        Didired.Didired_Percentage(0.1, 1000, 100, 500, None, True)
""",
    # The chip values come from a generator: Python code between the chains.
    "exact odds of chips from Python code": """
import didired_odds

def chips():
    for _ in range(50):
        time.sleep(0)
        yield 1

def operation():
    while True:
        didired_odds.best_base_unit(chips(), 100, 10, 50)
""",
    "installer's edits": """
sys._MEIPASS = folder  # the install run finds nothing to edit there
import Panelgraft
page = os.path.join(folder, "page.html")
with open(page, "w") as file:
    file.write("<body>\\n" * 2000)
def operation():
    while True:
        Panelgraft.add_code_after_line(page, "<body>", "<p>")
        with open(page, "w") as file:
            file.write("<body>\\n" * 2000)
""",
}

REPETITIONS = 10


@pytest.mark.parametrize("name", OPERATIONS)
def test_the_process_leaves_cleanly_while_a_thread_is_inside_the_operation(name, tmp_path):
    for repetition in range(REPETITIONS):
        delay = 0.15 + 0.037 * repetition
        code = CHILD.format(prepare=textwrap.dedent(OPERATIONS[name]), delay=delay)
        folder = tmp_path / f"repetition{repetition}"
        folder.mkdir()
        finished = subprocess.run([sys.executable, "-c", code, str(folder)], capture_output=True, text=True,
                                  timeout=120)
        assert (finished.returncode, finished.stderr) == (0, ""), f"repetition {repetition} (delay {delay:.3f} s)"
