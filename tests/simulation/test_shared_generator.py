"""Python code that runs while an estimate draws (another thread, a signal
handler, a number type written in Python) shares the generator with it: no
draw is lost or repeated on either side, and the handlers see the state
exactly where the draws made so far leave it."""

import random
import signal
import threading
import types
from fractions import Fraction

import pytest

import Didired
import statement_modules

# The statement run as the module: the oracle the C++ must match draw for draw.
statement = statement_modules.didired()


def temper(y):
    y ^= y >> 11
    y ^= (y << 7) & 0x9d2c5680
    y ^= (y << 15) & 0xefc60000
    return y ^ (y >> 18)


def reachable_by_draws(start, target):
    """Whether randint(0, 36) draws lead from state `start` to `target`: the
    same block of words, reached by whole blocks, and the target's index
    just past an accepted word (or no draw at all)."""
    if start == target:
        return True
    g = random.Random()
    g.setstate(start)
    words = target[1][:624]
    for _ in range(10**5):
        if g.getstate()[1][:624] == words:
            break
        g.getrandbits(32 * (624 - g.getstate()[1][624]) or 32 * 624)
    else:
        return False
    if g.getstate()[1][:624] != words:
        return False
    index = target[1][624]
    # Within the block where the start lies, the target must be past it.
    if start[1][:624] == words and index < start[1][624]:
        return False
    return 1 <= index <= 624 and temper(words[index - 1]) >> 26 < 37


class Stream:
    """The words of a seeded generator, with the 64-bit values that another
    thread drew taken out where they lie."""

    def __init__(self, seed, taken):
        self.source = random.Random(seed)
        self.ahead = []
        self.taken = taken
        self.found = 0
        self.words = 0       # words of the stream passed so far
        self.interleaved = 0  # taken values that lay before a word handed out

    def _word(self, at):
        while len(self.ahead) <= at:
            self.ahead.append(self.source.getrandbits(32))
        return self.ahead[at]

    def _skip_taken(self):
        while self.found < len(self.taken) and self._word(0) | self._word(1) << 32 == self.taken[self.found]:
            del self.ahead[:2]
            self.words += 2
            self.found += 1
            self.pending += 1

    def word(self):
        self.pending = 0
        self._skip_taken()
        self.interleaved += self.pending
        self.words += 1
        return self.ahead.pop(0) if self.ahead else self.source.getrandbits(32)

    def randint(self, a, b):
        assert (a, b) == (0, 36)
        while (r := self.word() >> 26) >= 37:
            pass
        return r

    def finish(self):
        self.pending = 0
        self._skip_taken()
        return self.found == len(self.taken)


def test_a_thread_drawing_during_a_fraction_estimate_loses_nothing(seeded, monkeypatch):
    seeded(20260)
    drawn = []
    started, stop = threading.Event(), threading.Event()

    def draw():
        while not stop.is_set() and len(drawn) < 200000:
            drawn.append(random.getrandbits(64))
            started.set()

    thread = threading.Thread(target=draw)
    thread.start()
    started.wait()
    try:
        answer = Didired.Didired_Percentage(Fraction(1, 4), 60, 7, 40, None, True)
    finally:
        stop.set()
        thread.join()
    state = random.getstate()

    assert len(set(drawn)) == len(drawn)
    stream = Stream(20260, drawn)
    monkeypatch.setattr(statement, "random", types.SimpleNamespace(randint=stream.randint))
    assert statement.Didired_Percentage(Fraction(1, 4), 60, 7, 40, None, True) == answer
    assert stream.finish(), "values of the thread not found in the generator's stream"
    assert stream.interleaved > 10, "the thread never ran during the estimate"
    replay = random.Random(20260)
    replay.getrandbits(32 * stream.words)
    assert replay.getstate() == state


class Stop(Exception):
    pass


LONG = [
    pytest.param((0.01, 10**6, 10**5, 10**6 - 1), id="cents-tables"),
    pytest.param((1, 2**40, 2**30, 2**40 - 1), id="python-ints"),
]


@pytest.fixture
def alarm():
    """Sets a repeating SIGALRM handler; restores everything afterwards."""
    if not hasattr(signal, "setitimer"):
        pytest.skip("no interval timer here")
    saved = signal.getsignal(signal.SIGALRM)

    def start(handler, interval=0.01):
        signal.signal(signal.SIGALRM, handler)
        signal.setitimer(signal.ITIMER_REAL, interval, interval)

    yield start
    signal.setitimer(signal.ITIMER_REAL, 0)
    signal.signal(signal.SIGALRM, saved)


@pytest.mark.parametrize("args", LONG)
def test_signal_handlers_see_and_leave_the_state_of_the_draws(seeded, alarm, args):
    seeded(31)
    start = random.getstate()
    seen = []

    def handler(signum, frame):
        seen.append(random.getstate())
        if len(seen) == 1:
            values = [random.getrandbits(64) for _ in range(3)]
            seen.append(("drew", values, random.getstate()))
        elif len(seen) == 3:
            random.seed(12345)
            seen.append(("reseeded", random.getstate()))
        else:
            signal.setitimer(signal.ITIMER_REAL, 0)
            raise Stop

    alarm(handler)
    with pytest.raises(Stop):
        Didired.Didired_Percentage(*args, None, True)
    final = random.getstate()
    first, (_, values, after_first), second, (_, reseeded), third = seen

    assert reachable_by_draws(start, first) and first != start
    replay = random.Random()
    replay.setstate(first)
    assert [replay.getrandbits(64) for _ in range(3)] == values
    assert reachable_by_draws(after_first, second) and second != after_first
    assert reachable_by_draws(reseeded, third) and third != reseeded
    assert final == third


def test_a_handler_that_replaces_randint_is_followed(seeded, alarm):
    seeded(8)
    calls = []

    def replaced(a, b):
        calls.append(random.getstate())
        raise Stop

    def handler(signum, frame):
        signal.setitimer(signal.ITIMER_REAL, 0)
        calls.append(random.getstate())
        Didired.random = types.SimpleNamespace(randint=replaced)

    alarm(handler)
    try:
        with pytest.raises(Stop):
            Didired.Didired_Percentage(0.01, 10**6, 10**5, 10**6 - 1, None, True)
    finally:
        Didired.random = random
    assert len(calls) == 2 and calls[0] == calls[1] == random.getstate()
