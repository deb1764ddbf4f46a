"""The casino site the strategy does not serve: an error box, then the
whole process ends, with status 0 and without returning to the caller."""

import subprocess
import sys
import textwrap
import time

import pytest

import didired_odds
from live_run_support import Call
from x_windows import find_window, need_screen, press_return

KEY, NAME = didired_odds.EXCLUDED_SITE_KEY, didired_odds.EXCLUDED_SITE_NAME  # the build's settings
REFUSAL = f"This strategy doesn't work on {NAME} yet. "


class Window:
    """A Tk root window that records what is done to it in the table's log."""

    def __init__(self, table):
        self.table = table
        table.serve("tk.Tk", (), {})

    def withdraw(self):
        self.table.serve("root.withdraw", (), {})

    def attributes(self, *args):
        self.table.serve("root.attributes", args, {})

    def destroy(self):
        self.table.serve("root.destroy", (), {})


def refusal_stand_ins(patch, module, table):
    patch.setattr(module, "tk", type("tk", (), {"Tk": lambda: Window(table)}))
    patch.setattr(module, "messagebox", type("messagebox", (), {
        "showerror": staticmethod(lambda *args, **kwargs: table.serve("messagebox.showerror", args, kwargs))}))
    patch.setattr(module, "os", type("os", (), {"_exit": staticmethod(lambda status: table.serve("os._exit",
                                                                                                (status,), {}))}))


@pytest.mark.parametrize("number, live_stats", [(0, True), (["Martingale", 0], False), (None, "yes")])
def test_refusal_shows_the_box_then_ends_the_process(play, number, live_stats):
    run = play(prepare=refusal_stand_ins, casino=KEY, number=number, liveStats=live_stats).raised()
    boxes = [c for c in run.calls if c.name == "messagebox.showerror"]
    assert len(boxes) == 1 and isinstance(boxes[0].kwargs["parent"], Window)
    assert [c if c.name != "messagebox.showerror" else c._replace(kwargs={}) for c in run.calls] == [
        Call("tk.Tk", (), {}), Call("root.withdraw", (), {}), Call("root.attributes", ("-topmost", True), {}),
        Call("messagebox.showerror", ("Didired", REFUSAL), {}), Call("sleep", (1,), {}),
        Call("root.destroy", (), {}), Call("os._exit", (0,), {})]
    assert run.returned is None


# Names like the excluded one that are not it: another case, a space more, its long name, bytes.
@pytest.mark.parametrize("casino", [KEY.swapcase(), KEY + " ", NAME, KEY.encode()])
def test_other_sites_are_played(play, casino):
    run = play(dict(results=[19]), prepare=refusal_stand_ins, casino=casino, goal=20).raised()
    assert run.names()[0] == "is_light"


CHILD = textwrap.dedent("""
    import atexit, sys
    import Didired
    atexit.register(lambda: print("clean-up ran", flush=True))
    print("refusing", flush=True)
    Didired.Didired_Strategy(sys.argv[1], "t", "EUR", 1, 100, 10, 50, 0, "a@b.example", "v", True)
    print("returned", flush=True)
""")


def test_refusal_at_a_real_screen_ends_the_process_after_the_box_is_closed():
    need_screen()
    child = subprocess.Popen([sys.executable, "-c", CHILD, KEY], stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                             text=True)
    try:
        box = find_window("Didired", child)
        assert child.poll() is None  # the box holds the process
        closed_at = time.monotonic()
        press_return(box)
        output, errors = child.communicate(timeout=30)
        ended_at = time.monotonic()
    finally:
        if child.poll() is None:
            child.kill()
            child.communicate()
    assert child.returncode == 0, errors
    # It neither returned to its caller nor ran the interpreter's clean-up.
    assert output == "refusing\n"
    # The second's pause after the box, at the least.
    assert ended_at - closed_at >= 0.9
