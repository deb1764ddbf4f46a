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
            time.sleep(0.5)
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
