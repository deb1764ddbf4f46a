"""The simulated runs' interval of a quantile: the order statistics it
picks hold the true quantile at least 95 % of the time, by the exact
binomial count of the draws below it (any continuous distribution)."""

import math

import pytest

from didired_job.simulated_runs import FEWEST_RUNS, RUNS, order_interval


def binomial_mass(n, q, first, last):
    """P(first <= B <= last) for B ~ Binomial(n, q)."""
    def log_term(k):
        return (math.lgamma(n + 1) - math.lgamma(k + 1) - math.lgamma(n - k + 1)
                + k * math.log(q) + (n - k) * math.log1p(-q))
    return math.fsum(math.exp(log_term(k)) for k in range(max(first, 0), min(last, n) + 1))


@pytest.mark.parametrize("n", [FEWEST_RUNS, 1234, 2000, 5000, 7777, RUNS])
@pytest.mark.parametrize("q", [0.01, 0.1, 0.5, 0.9, 0.99])
def test_a_quantile_s_interval_holds_it_at_least_95_percent_of_the_time(n, q):
    low, high = order_interval(list(range(n)), q)  # the values are their ranks
    # The q quantile lies from the (low + 1)-th to the (high + 1)-th of n
    # draws when from low + 1 to high of them fall below it.
    coverage = binomial_mass(n, q, low + 1, high)
    assert 0.95 <= coverage < 0.99
