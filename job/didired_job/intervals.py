"""95 % intervals for shares and means of independent runs."""

import math
import statistics

Z95 = statistics.NormalDist().inv_cdf(0.975)


def wilson(successes, trials, z=Z95):
    """Wilson's score interval for a share: good near 0 and 1 too, where the
    plain normal interval leaves [0, 1]. (0, 1) without trials."""
    if trials <= 0:
        return 0.0, 1.0
    share = successes / trials
    denominator = 1 + z * z / trials
    centre = (share + z * z / (2 * trials)) / denominator
    half = z * math.sqrt(share * (1 - share) / trials + z * z / (4 * trials * trials)) / denominator
    # At 0 or all successes the bound is exactly 0 or 1, not a rounding of it.
    low = 0.0 if successes <= 0 else max(0.0, centre - half)
    high = 1.0 if successes >= trials else min(1.0, centre + half)
    return low, high


def mean_interval(values, z=Z95):
    """(mean, low, high) by the normal approximation; the interval is the
    mean alone for fewer than two values."""
    values = list(values)
    if not values:
        return math.nan, math.nan, math.nan
    mean = statistics.fmean(values)
    if len(values) < 2:
        return mean, mean, mean
    half = z * statistics.stdev(values) / math.sqrt(len(values))
    return mean, mean - half, mean + half
