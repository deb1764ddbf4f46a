"""Estimates over the cents tables with the batched draws, against the plain
statement: the same answers and the same generator state afterwards, from
any seed, any position of the generator within its block, and settings
that make runs short and long."""

import random

import pytest
from hypothesis import HealthCheck, given, settings, strategies as st

import Didired
import statement_modules

# The statement run as the module: the oracle the C++ must match draw for draw.
statement = statement_modules.didired()


def both(call_native, call_plain, seed, words_before):
    outcomes = []
    for call in (call_native, call_plain):
        random.seed(seed)
        random.getrandbits(32 * words_before) if words_before else None
        outcomes.append((call(), random.getstate()))
    return outcomes


# The draws are scanned 64 words to a mask, ten masks to a block (the last
# one short): positions on both sides of those edges.
@pytest.mark.parametrize("words_before", [0, 1, 31, 32, 63, 64, 65, 127, 128, 400, 575, 576, 577, 623, 624, 625,
                                          1247, 1248])
def test_every_position_in_the_block(seeded, words_before):
    args = (0.25, 60, 10, 30)
    native, plain = both(lambda: Didired.Didired_Percentage(*args, None, True),
                         lambda: statement.Didired_Percentage(*args, None, True), 17, words_before)
    assert native == plain


@settings(max_examples=40, deadline=None, suppress_health_check=[HealthCheck.too_slow, HealthCheck.function_scoped_fixture])
@given(seed=st.integers(0, 2**64), words_before=st.integers(0, 1300),
       base_unit=st.sampled_from([0.01, 0.05, 0.1, 0.2, 0.25, 0.5, 1, 2, 5]),
       balance=st.one_of(st.integers(1, 300), st.floats(1, 300).map(lambda x: round(x, 3))),
       goal=st.one_of(st.integers(0, 40), st.floats(0, 40).map(lambda x: round(x, 2))),
       max_loss=st.one_of(st.integers(0, 300), st.floats(0, 300).map(lambda x: round(x, 2))))
def test_estimates_with_any_settings(seeded, seed, words_before, base_unit, balance, goal, max_loss):
    args = (base_unit, balance, goal, max_loss)
    native, plain = both(lambda: Didired.Didired_Percentage(*args, None, True),
                         lambda: statement.Didired_Percentage(*args, None, True), seed, words_before)
    assert native == plain


@settings(max_examples=200, deadline=None, suppress_health_check=[HealthCheck.function_scoped_fixture])
@given(seed=st.integers(0, 2**32), words_before=st.integers(0, 700),
       args=st.tuples(st.sampled_from([0.01, 0.1, 0.5, 1, 3]), st.integers(1, 2000), st.integers(0, 500),
                      st.integers(0, 2000)))
def test_single_runs(seeded, seed, words_before, args):
    native, plain = both(lambda: Didired.Didired_Simulator(*args), lambda: statement.Didired_Simulator(*args),
                         seed, words_before)
    assert native == plain


@pytest.mark.parametrize("args", [(0.1, 1000, 100, 500), (0.01, 100, 30, 99.99)])
def test_long_estimates(seeded, args):
    native, plain = both(lambda: Didired.Didired_Percentage(*args, None, True),
                         lambda: statement.Didired_Percentage(*args, None, True), 2026, 0)
    assert native == plain
