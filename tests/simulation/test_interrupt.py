"""A long estimate answers Ctrl-C, and leaves the shared generator exactly
where the draws made so far leave it."""

import signal
import subprocess
import sys
import textwrap
import time

import pytest

CHILD = textwrap.dedent("""
    import random, sys, time
    from fractions import Fraction
    import Didired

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


@pytest.mark.parametrize("args", [
    "(0.01, 10**6, 10**5, 10**6 - 1)",                       # doubles, batched draws
    "(Fraction(1, 100), 10**6, 10**5, 10**6 - 1)",          # the caller's numbers, batched draws
])
def test_keyboard_interrupt_stops_a_long_estimate(args):
    # The operation holds the interpreter's lock throughout, as specified, so
    # the interrupt comes from outside, as Ctrl-C at a terminal does.
    child = subprocess.Popen([sys.executable, "-c", CHILD.format(args=args)], stdout=subprocess.PIPE,
                             stderr=subprocess.PIPE, text=True)
    try:
        assert child.stdout.readline() == "started\n"
        time.sleep(0.5)
        sent = time.monotonic()
        child.send_signal(signal.SIGINT)
        interrupted = child.stdout.readline()
        answered_in = time.monotonic() - sent
        rest, errors = child.communicate(timeout=120)
    finally:
        child.kill()
    assert interrupted.startswith("interrupted after"), (interrupted, errors)
    print(f"answered Ctrl-C in {answered_in:.3f} s")
    assert answered_in < 5.0   # a guard against a hang, not a speed test
    assert rest.split("\n")[0] == "consistent", errors
