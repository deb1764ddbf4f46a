"""The distribution answers only within its price: cost(...,
operation="distribution") prices the whole call, the quantiles' push
included, before any of it starts; a setting priced beyond the bounds is
refused with that price's own figures (nothing else was done first); one
priced within them is answered, never given up on the way nor a
SystemError; and its real peak memory, measured in a child, is within half
again of its price either way."""

import math
import os
import re

import pytest
from hypothesis import HealthCheck, example, given, settings
from hypothesis import strategies as st

import didired_odds
from standin_host.project_paths import BUILD_DIR

import measured_child

FIGURES = re.compile(r"the chain of these settings needs about (\S+) states, (\S+) bytes and (\S+) s, "
                     r"beyond the bound of (1 GiB|10 s)")
REFUSALS = (TypeError, ValueError, MemoryError)
# Calls the suite makes in-process: priced at most this (they run on a
# shared machine, and several times slower under the sanitizers).
IN_SUITE = 0.3  # seconds


def within_bounds(cost):
    return cost["bytes"] <= 2 ** 30 and cost["seconds"] <= 10


CHIPS = st.sampled_from([0.003, 0.004, 0.005, 0.01, 0.02, 0.05, 0.1, 0.25, 0.5, 1, 2, 5])
AMOUNT = st.one_of(st.integers(0, 3000), st.floats(0, 3000, allow_nan=False), st.sampled_from([0.01, 0.5, 2 ** 36]))
LIMIT = st.one_of(st.none(), st.sampled_from([0, 0.5, 1, 2, 5, 100]), st.floats(0, 10, allow_nan=False))


@settings(max_examples=250, deadline=None, suppress_health_check=[HealthCheck.too_slow])
@given(base_unit=CHIPS, initial_balance=AMOUNT, goal=AMOUNT, max_loss=AMOUNT,
       option=st.sampled_from(["Martingale", "Fibonacci"]), table_limit=LIMIT)
# Priced past the time bound by its push (a Fibonacci of 2,000 by 10,000
# chips), and by its sweeps (a Martingale of a fraction of a cent).
@example(0.05, 1000, 100, 500, "Fibonacci", None)
@example(0.003, 1000, 100, 500, "Martingale", None)
# Pushed to its end (no lattice): its push priced before it starts.
@example(0.003, 10, 2, 4, "Fibonacci", None)
# A push that was priced below its work and given up after it.
@example(2, 200, 10, 150, "Martingale", 2)
@example(0.01, 10000, 1000, 5000, "Martingale", None)
# Long runs of few steps under a table limit: once priced at half their work.
@example(0.01, 1154, 423, 1109, "Martingale", 5)
# Twelve thousand cycle starts, few of them played: a loaded machine
# once made its push on threads tell an unknown error.
@example(0.1, 0.01, 1200, 2524.4641282012576, "Fibonacci", 0.6701255226994763)
# Its push on threads that waited by yielding alone: on a machine with more
# threads than cores their waiting counted as work, past the time bound.
@example(0.05, 1.9, 283.8550892343131, 283.8550892343131, "Fibonacci", 1)
# Pushed to its end and refused by the least mean of the runs simulated so
# far (they stop there): the refusal names the price cost() gives.
@example(0.001, 300, 30, 15, "Fibonacci", None)
@example(0.002, 1000, 10, 50, "Fibonacci", 7)
def test_the_distribution_answers_only_within_its_price(base_unit, initial_balance, goal, max_loss, option,
                                                        table_limit):
    arguments = (base_unit, initial_balance, goal, max_loss)
    keywords = {"option": option, "table_limit": table_limit}
    try:
        price = didired_odds.cost(*arguments, **keywords, operation="distribution")
    except REFUSALS as error:
        # Refused as the call itself refuses it.
        with pytest.raises(type(error)):
            didired_odds.distribution(*arguments, **keywords)
        return
    assert set(price) == {"states", "bytes", "seconds"} and all(v >= 0 for v in price.values())
    if not within_bounds(price):
        with pytest.raises((ValueError, MemoryError)) as refused:
            didired_odds.distribution(*arguments, **keywords)
        figures = FIGURES.search(str(refused.value))
        assert figures, refused.value
        # The price's own figures: the refusal came before any work.
        assert figures.group(2, 3) == (f"{price['bytes']:.3g}", f"{price['seconds']:.3g}")
        return
    if price["seconds"] > IN_SUITE:
        return
    answer = didired_odds.distribution(*arguments, **keywords)
    assert math.fsum(answer["final_balances"].values()) == pytest.approx(1, abs=1e-9)
    quantiles = answer["bets_quantiles"]
    assert 0 <= quantiles[0.5] <= quantiles[0.9] <= quantiles[0.99]


# The price is the plain build's: the sanitizers' shadow, red zones and
# quarantine of freed blocks add their own.
@pytest.mark.skipif(bool(os.environ.get("DIDIRED_PRELOAD")), reason="the sanitizers hold memory of their own")
@pytest.mark.parametrize("amounts, options", [
    ((0.01, 6000, 100, 500), {}),                       # the Martingale's bands
    ((0.01, 1154, 423, 1109), {"table_limit": 5}),      # long runs of few steps, under a table limit
    ((0.01, 1000, 1, 999), {}),                         # a wide chain, short runs
    ((1, 100000, 100, 50000), {}),                      # the chain's values the most
    ((0.004, 100, 10, 50), {}),                         # cycles that lose: sweeps, a hashed push
    ((0.25, 1000, 100, 500), {"option": "Fibonacci"}),  # cycle starts by levels, their push
    ((0.1, 1000, 10, 900), {"option": "Fibonacci"}),    # deep cycles, few starts
])
def test_the_peak_memory_is_within_half_again_of_its_price(amounts, options):
    call = measured_child.measured(BUILD_DIR, "distribution", amounts, options)
    assert call.refusal is None, call.said
    peak, price = call.peak, call.cost["bytes"]
    assert price / 1.5 <= peak <= price * 1.5, (peak, price)


# The Martingale's push holds the runs' own band of balances, not the
# chain's: a loss limit ten times wider (which the runs to this goal seldom
# come near) leaves its price about as it was, as it leaves the odds'.
@pytest.mark.parametrize("narrow, wide", [
    ((0.01, 10000, 1000, 5000), (0.01, 100000, 1000, 50000)),
    ((0.1, 1000, 100, 500), (0.1, 10000, 100, 5000)),
])
def test_a_wider_loss_limit_leaves_the_push_priced_as_it_was(narrow, wide):
    narrow_price = didired_odds.cost(*narrow, operation="distribution")
    wide_price = didired_odds.cost(*wide, operation="distribution")
    assert within_bounds(wide_price)
    assert wide_price["seconds"] <= 2 * narrow_price["seconds"]
    assert wide_price["bytes"] <= 2 * narrow_price["bytes"]
