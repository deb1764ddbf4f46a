"""A run's duration as the host shows it."""

import math
import numbers


def format_time(seconds):
    """Whole seconds as "H:MM:SS" (125 -> "0:02:05", 90000 -> "25:00:00").

    A fraction of a second is cut off; negative, non-finite and non-number
    durations are refused with ValueError."""
    if isinstance(seconds, bool) or not isinstance(seconds, numbers.Real):
        raise ValueError(f"duration {seconds!r} is not a number of seconds")
    if not math.isfinite(seconds) or seconds < 0:
        raise ValueError(f"duration {seconds!r} is not a non-negative number of seconds")
    whole = int(seconds)
    hours, rest = divmod(whole, 3600)
    minutes, secs = divmod(rest, 60)
    return f"{hours}:{minutes:02d}:{secs:02d}"
