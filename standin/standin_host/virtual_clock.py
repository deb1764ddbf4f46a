"""A clock that only moves when told to, so that waiting costs nothing.

The table's waits (for a betting window, for a spin) move it forward, and a
test can hand it to the strategy in place of the `time` module, whose
`sleep` and `time` are all the strategy uses:

    monkeypatch.setattr(Didired, "time", table.clock)

or patch the real module for a block with `patched_time(table.clock)`.
"""

import contextlib
import datetime
import math
import time as _time


class VirtualClock:
    """Seconds since the epoch, like time.time(), advanced only by sleep(),
    advance() and advance_to(). Starts at `start` (default: the real time,
    in whole seconds, when the clock is made)."""

    def __init__(self, start=None):
        self._now = float(int(_time.time()) if start is None else start)

    def time(self):
        return self._now

    def sleep(self, seconds):
        """Advances the clock by `seconds` at once (refused when negative,
        like time.sleep)."""
        self.advance(seconds)

    def advance(self, seconds):
        seconds = float(seconds)
        if not math.isfinite(seconds) or seconds < 0:
            raise ValueError(f"cannot move the clock by {seconds!r} seconds")
        self._now += seconds

    def advance_to(self, moment):
        """Moves the clock to `moment` exactly, unless it is already later."""
        self._now = max(self._now, float(moment))

    def __repr__(self):
        return f"VirtualClock({self._now!r})"


@contextlib.contextmanager
def patched_time(clock, module=_time):
    """Within the block, module.sleep and module.time are the clock's."""
    saved = module.sleep, module.time
    module.sleep, module.time = clock.sleep, clock.time
    try:
        yield clock
    finally:
        module.sleep, module.time = saved


def clock_datetime(clock):
    """A stand-in for the class datetime whose now() reads `clock`."""

    class ClockDatetime(datetime.datetime):
        @classmethod
        def now(cls, tz=None):
            return datetime.datetime.fromtimestamp(clock.time(), tz)

    return ClockDatetime
