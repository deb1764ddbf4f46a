"""Long work: progress on a terminal only, Ctrl-C ends with a summary of
what was done and exit status 130; what a wait for misses costs."""

import fcntl
import os
import pty
import random
import re
import select
import signal
import struct
import termios
import time
from fractions import Fraction

import pytest

from main_job_support import read_until, start_main
from didired_job.game import COVERED
from didired_job.odds_summary import wait_cost


@pytest.mark.parametrize("options, partial", [
    (["--wait", "2", "--real-time"], "interrupted: the run had seen"),
    (["--wait", "3", "--runs", "1500"], "interrupted after"),
])
def test_ctrl_c_prints_a_partial_summary_and_exits_130(tmp_path, options, partial):
    child = start_main(tmp_path, "--no-window", "--seed", "4", *options)
    try:
        before = read_until(child.stdout, "(Ctrl-C stops)", child)
        assert "waiting for" in before
        time.sleep(0.5)  # any moment of the run will do
        child.send_signal(signal.SIGINT)
        out, err = child.communicate(timeout=120)
    finally:
        if child.poll() is None:
            child.kill()
            child.communicate()
    assert child.returncode == 130, err
    assert "Traceback" not in err and "KeyboardInterrupt" not in err
    assert partial in out
    assert "report: " in out and (tmp_path / "host-data" / "report.html").exists()


def test_progress_shows_on_a_terminal_only(tmp_path):
    quiet = start_main(tmp_path / "quiet", "--no-window", "--seed", "4", "--wait", "2", "--runs", "20")
    _, err = quiet.communicate(timeout=300)
    assert quiet.returncode == 0 and err == ""

    controller, terminal = pty.openpty()
    fcntl.ioctl(terminal, termios.TIOCSWINSZ, struct.pack("HHHH", 40, 200, 0, 0))
    child = start_main(tmp_path / "shown", "--no-window", "--seed", "4", "--wait", "12", "--base-unit", "0.1",
                       stderr=terminal)
    os.close(terminal)
    shown = b""
    try:
        deadline = time.monotonic() + 120
        while b"misses in a row" not in shown and time.monotonic() < deadline:
            if select.select([controller], [], [], 0.5)[0]:
                try:
                    shown += os.read(controller, 65536)
                except OSError:  # the job closed the terminal: it ended
                    break
        child.send_signal(signal.SIGINT)
        child.communicate(timeout=120)
    finally:
        if child.poll() is None:
            child.kill()
            child.communicate()
        os.close(controller)
    text = shown.decode("utf-8", "replace")
    for part in ("at the table:", "spins", "of 12", "table clock"):
        assert part in text
    # The balance as the bar last drew it: how far the run had got by then is the machine's speed.
    assert re.search(r"balance \d[\d,]*\.\d\d EUR", text), text


def streak_passes(misses, streak, draw):
    """Spins a scan lets go by, from a streak already counted (the
    scanner's rule: every pass that does not complete it waits a spin)."""
    spins = 0
    while streak < misses:
        spins += 1
        streak = 0 if draw() in COVERED else streak + 1
    return spins


@pytest.mark.parametrize("misses", [1, 2, 3, 5])
def test_the_wait_costs_what_the_scanner_s_streaks_take(misses):
    cost = wait_cost(misses)
    p = Fraction(19, 37)

    # Exact: the chain F(k) = 1 + p F(k+1) + q F(0) solved by substitution.
    a, b = Fraction(0), Fraction(0)  # F(k) = a + b F(0), from k = misses down
    for _ in range(misses):
        a, b = 1 + p * a, p * b + (1 - p)
    after_hit = a / (1 - b)
    assert cost.after_hit == pytest.approx(float(after_hit), rel=1e-12)

    # Sampled with a generator of the test's own.
    generator = random.Random(misses)
    draw = lambda: generator.randrange(37)  # noqa: E731
    samples = [streak_passes(misses, 1 if draw() not in COVERED else 0, draw) for _ in range(40_000)]
    assert sum(samples) / len(samples) == pytest.approx(
        float(p) * cost.after_miss + float(1 - p) * cost.after_hit, rel=0.05)


def test_a_wait_no_float_holds_is_told_by_its_size():
    cost = wait_cost(1_000_000)
    assert cost.after_hit == float("inf") and 289_000 < cost.log10_after_hit < 290_000
