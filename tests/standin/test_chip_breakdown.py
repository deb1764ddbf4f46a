"""Amounts in cents and their breakdown into a table's chips."""

import decimal
import fractions
import itertools
import math

import pytest
from hypothesis import given, settings, strategies as st

from standin_host.chip_breakdown import break_into_chips
from standin_host.money import to_cents
from table_player import CASINO, CURRENCY, TABLE

CHIPS = [0.1, 0.2, 0.5, 1, 2, 5, 10, 25]


@pytest.mark.parametrize("amount, cents", [
    (0.1 + 0.2, 30),
    (1.1 * 3, 330),
    (0.07 * 100 / 100, 7),
    (sum([0.1] * 10), 100),
    (5, 500),
    (-0.3, -30),
    (-0.0, 0),
    (decimal.Decimal("0.30"), 30),
    (fractions.Fraction(3, 10), 30),
    (123456789.01, 12345678901),
])
def test_amounts_become_exact_cents(amount, cents):
    assert to_cents(amount) == cents
    assert type(to_cents(amount)) is int


@pytest.mark.parametrize("amount, complaint", [
    (0.305, "whole number of cents"),
    (decimal.Decimal("0.001"), "whole number of cents"),
    (fractions.Fraction(1, 3), "whole number of cents"),
    (math.nan, "finite"),
    (math.inf, "finite"),
    (decimal.Decimal("NaN"), "finite"),
    ("0.30", "not a number"),
    (None, "not a number"),
    (True, "not a number"),
    (1e17, "too large"),
])
def test_what_is_not_cents_is_refused(amount, complaint):
    with pytest.raises(ValueError, match=complaint):
        to_cents(amount)


@settings(deadline=None)
@given(st.integers(min_value=-10**12, max_value=10**12))
def test_every_cent_amount_written_as_a_float_is_read_back_exactly(cents):
    assert to_cents(cents / 100) == cents
    assert to_cents(round(cents / 100, 2)) == cents


@settings(deadline=None)
@given(st.lists(st.integers(min_value=0, max_value=10**6), min_size=1, max_size=12))
def test_float_sums_of_cent_amounts_are_their_exact_sum(parts):
    assert to_cents(sum(part / 100 for part in parts)) == sum(parts)


@pytest.mark.parametrize("amount, breakdown", [
    (0.1 + 0.2, [(0.2, 1), (0.1, 1)]),
    (1.6, [(1, 1), (0.5, 1), (0.1, 1)]),
    (5.0, [(5, 1)]),
    (37.8, [(25, 1), (10, 1), (2, 1), (0.5, 1), (0.2, 1), (0.1, 1)]),
    (100, [(25, 4)]),
    (decimal.Decimal("0.40"), [(0.2, 2)]),
    (fractions.Fraction(7, 10), [(0.5, 1), (0.2, 1)]),
    (0, []),
])
def test_breakdown_takes_the_largest_chips_first(amount, breakdown):
    result = break_into_chips(amount, CHIPS)
    assert list(result.items()) == breakdown


def test_breakdown_keys_are_the_table_s_own_chip_values():
    chips = [decimal.Decimal("0.25"), 1.0, 5]
    result = break_into_chips(6.5, chips)
    assert list(result.items()) == [(5, 1), (1.0, 1), (decimal.Decimal("0.25"), 2)]
    assert [type(key) for key in result] == [int, float, decimal.Decimal]


def test_breakdown_gives_up_a_large_chip_rather_than_strand_a_remainder():
    # Plain greedy would take 0.25 and be left with 0.05.
    assert list(break_into_chips(0.30, [0.1, 0.25]).items()) == [(0.1, 3)]
    assert list(break_into_chips(0.45, [0.1, 0.25]).items()) == [(0.25, 1), (0.1, 2)]


@pytest.mark.parametrize("amount, complaint", [
    (0.05, "cannot be made"),
    (1.55, "cannot be made"),
    (0.305, "whole number of cents"),
    (-1, "negative"),
    (math.nan, "finite"),
    ("1.6", "not a number"),
    (None, "not a number"),
])
def test_an_amount_the_chips_cannot_make_is_refused(amount, complaint):
    with pytest.raises(ValueError, match=complaint):
        break_into_chips(amount, CHIPS)


@settings(deadline=None)
@given(st.integers(min_value=0, max_value=10**7).map(lambda n: n * 10))
def test_every_multiple_of_the_smallest_chip_breaks_down_exactly(cents):
    result = break_into_chips(cents / 100, CHIPS)
    assert sum(to_cents(chip) * count for chip, count in result.items()) == cents
    used = [to_cents(chip) for chip in result]
    assert used == sorted(used, reverse=True)
    assert all(count > 0 for count in result.values())
    # Largest first: what is left after each chip is less than that chip.
    remaining = cents
    for chip, count in result.items():
        remaining -= to_cents(chip) * count
        assert remaining < to_cents(chip)


def _makeable(cents, chip_cents):
    reachable = {0}
    for total in range(1, cents + 1):
        if any(total - chip in reachable for chip in chip_cents):
            reachable.add(total)
    return cents in reachable


@settings(deadline=None)
@given(st.lists(st.integers(min_value=1, max_value=60), min_size=1, max_size=4, unique=True),
       st.integers(min_value=0, max_value=400))
def test_breakdown_exists_exactly_when_the_chips_can_make_the_amount(chip_cents, cents):
    chips = [c / 100 for c in chip_cents]
    if _makeable(cents, chip_cents):
        result = break_into_chips(cents / 100, chips)
        assert sum(to_cents(chip) * count for chip, count in result.items()) == cents
    else:
        with pytest.raises(ValueError, match="cannot be made"):
            break_into_chips(cents / 100, chips)


@settings(deadline=None)
@given(st.lists(st.integers(min_value=1, max_value=30), min_size=1, max_size=3, unique=True),
       st.integers(min_value=0, max_value=60))
def test_breakdown_has_the_most_of_each_larger_chip(chip_cents, cents):
    chips = sorted(chip_cents, reverse=True)
    candidates = [counts for counts in itertools.product(*(range(cents // c + 1) for c in chips))
                  if sum(n * c for n, c in zip(counts, chips)) == cents]
    if not candidates:
        return
    best = max(candidates)  # lexicographic: most of the largest chip, then the next
    result = break_into_chips(cents / 100, [c / 100 for c in chip_cents])
    assert tuple(result.get(c / 100, 0) for c in chips) == best


def test_the_table_breaks_amounts_into_its_own_chips(make_table):
    table = make_table(chips=[0.5, 2, 10])
    assert list(table.find_best_combination(CASINO, TABLE, CURRENCY, 13.5, None).items()) == [(10, 1), (2, 1),
                                                                                                (0.5, 3)]
    with pytest.raises(ValueError, match="cannot be made"):
        table.find_best_combination(CASINO, TABLE, CURRENCY, 0.1, None)
