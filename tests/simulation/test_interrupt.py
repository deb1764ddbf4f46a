"""A long estimate answers Ctrl-C, and leaves the shared generator exactly
where the draws made so far leave it."""

import queue
import signal
import subprocess
import sys
import tempfile
import textwrap
import threading
import time

import pytest

from cpu_time import wait_until_worked
from processor_paths import forced_path_env
from test_draw_paths import paths_here

CHILD = textwrap.dedent("""
    import random, signal, sys, time
    from fractions import Fraction
    import Didired

    # A suite started in the background hands its children SIGINT ignored;
    # Ctrl-C must reach this one as it reaches an interactive interpreter.
    signal.signal(signal.SIGINT, signal.default_int_handler)

    args = {args}
    random.seed(1)
    print("started", flush=True)
    started = time.monotonic()
    try:
        Didired.Didired_Percentage(*args, None, True)
        print("not interrupted")
    except KeyboardInterrupt:
        print("interrupted after", round(time.monotonic() - started, 3), flush=True)
    words, index = random.getstate()[1][:624], random.getstate()[1][624]

    def temper(y):
        y ^= y >> 11
        y ^= (y << 7) & 0x9d2c5680
        y ^= (y << 15) & 0xefc60000
        return y ^ (y >> 18)

    # Replay whole blocks of the generator from the same seed until its words
    # are those left behind; the last word used must be an accepted draw.
    replay = random.Random(1)
    blocks = 0
    while list(replay.getstate()[1][:624]) != list(words):
        replay.getrandbits(32 * 624)
        blocks += 1
        assert blocks < 10**6, "state not reachable from the seed"
    assert 1 <= index <= 624 and temper(words[index - 1]) >> 26 < 37
    print("consistent")
""")


def lines_of(stream):
    """The stream's lines as they come, in a queue that ends with None."""
    lines = queue.Queue()

    def read():
        for line in stream:
            lines.put(line)
        lines.put(None)

    threading.Thread(target=read, daemon=True).start()
    return lines


def next_line(lines, seconds, awaited):
    try:
        return lines.get(timeout=seconds)
    except queue.Empty:
        pytest.fail(f"no {awaited} within {seconds} s")


@pytest.mark.parametrize("args", [
    "(0.01, 10**6, 10**5, 10**6 - 1)",                       # doubles, batched draws
    "(Fraction(1, 100), 10**6, 10**5, 10**6 - 1)",          # the caller's numbers, batched draws
])
def test_keyboard_interrupt_stops_a_long_estimate(args):
    # The operation holds the interpreter's lock throughout, as specified, so
    # the interrupt comes from outside, as Ctrl-C at a terminal does. Every
    # wait has a deadline: a child that never answers fails the test.
    with tempfile.TemporaryFile("w+") as errors:
        child = subprocess.Popen([sys.executable, "-c", CHILD.format(args=args)], stdout=subprocess.PIPE,
                                 stderr=errors, text=True)
        try:
            lines = lines_of(child.stdout)
            assert next_line(lines, 60, "start") == "started\n"
            wait_until_worked(child, 0.5)  # well into the draws, however busy the machine
            sent = time.monotonic()
            child.send_signal(signal.SIGINT)
            interrupted = next_line(lines, 60, "answer to SIGINT")
            answered_in = time.monotonic() - sent
            rest = [next_line(lines, 120, "end of the replay")]
            child.wait(timeout=120)
        finally:
            child.kill()
            child.wait()
        errors.seek(0)
        error_text = errors.read()
    assert interrupted is not None and interrupted.startswith("interrupted after"), (interrupted, error_text)
    print(f"answered Ctrl-C in {answered_in:.3f} s")
    assert answered_in < 5.0   # a guard against a hang, not a speed test
    assert rest[0] == "consistent\n", error_text


SLOW_CHILD = textwrap.dedent("""
    import random, signal, sys, types
    from fractions import Fraction
    import Didired

    signal.signal(signal.SIGINT, signal.default_int_handler)
    Didired.Rotaplay = types.SimpleNamespace(get_base_units=lambda casino, table, currency: [7, 8])
    Didired.print = lambda *args: None  # the search's notice
    random.seed(1)
    print("started", flush=True)
    try:
        {call}
        print("not interrupted", flush=True)
    except KeyboardInterrupt:
        print("interrupted", flush=True)
""")

# Runs that never end, whose every spin costs tens of microseconds: rounding
# a float near 1e308 to cents takes about 23 us. A check that counted draws
# answered them only after seconds; one by elapsed time answers at once.
SLOW_RUNS = {
    "simulator": "Didired.Didired_Simulator(7, 1e308, 1e308, 1000)",
    "estimate": "Didired.Didired_Percentage(7, 1e308, 1e308, 1000, None, True)",
    "search": "Didired.Didired_Optimal_Base_Unit('c', 't', 'EUR', 1e308, 1e308, 1000, None)",
    # the same with randint replaced by a built-in (max(0, 36) is 36, a hit)
    "called draws": "random.randint = max; Didired.Didired_Simulator(7, 1e308, 1e308, 1000)",
    # runs in cents on the batched draws, and with the caller's numbers
    "cents": "Didired.Didired_Percentage(0.01, 10**6, 10**5, 10**6 - 1, None, True)",
    "fractions": "Didired.Didired_Simulator(Fraction(7), Fraction(10**308), Fraction(10**308), 1000)",
}


@pytest.mark.parametrize("path", paths_here())
@pytest.mark.parametrize("run", sorted(SLOW_RUNS))
def test_keyboard_interrupt_comes_at_once_however_slow_a_spin(path, run):
    with tempfile.TemporaryFile("w+") as errors:
        child = subprocess.Popen([sys.executable, "-c", SLOW_CHILD.format(call=SLOW_RUNS[run])],
                                 stdout=subprocess.PIPE, stderr=errors, text=True,
                                 env=forced_path_env(path))
        try:
            lines = lines_of(child.stdout)
            assert next_line(lines, 60, "start") == "started\n"
            wait_until_worked(child, 0.3)
            sent = time.monotonic()
            child.send_signal(signal.SIGINT)
            answer = next_line(lines, 60, "answer to SIGINT")
            answered_in = time.monotonic() - sent
            child.wait(timeout=60)
        finally:
            child.kill()
            child.wait()
        errors.seek(0)
        error_text = errors.read()
    assert answer == "interrupted\n", error_text
    print(f"answered Ctrl-C in {answered_in:.3f} s")
    # The answer is due within 0.2 s; the bound is wide against a busy
    # machine, and still far below the seconds a count of draws took.
    assert answered_in < 2.0
