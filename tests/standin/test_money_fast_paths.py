"""Cents of ints and floats in integer arithmetic, and the chip tables and
breakdowns kept between calls: every answer, and every refusal, as the
Fraction reckoning and a fresh breakdown give it."""

import collections
import decimal
import fractions
import math

import pytest
from hypothesis import example, given, settings, strategies as st

from standin_host import chip_breakdown, money
from standin_host.chip_breakdown import break_into_chips
from standin_host.money import to_cents


def answer(convert, amount):
    """What `convert` makes of `amount`: its cents (and their type), or the
    refusal's message."""
    try:
        cents = convert(amount)
    except ValueError as error:
        return "refused", str(error)
    return cents, type(cents)


def same_as_fractions(amount):
    reckoned = answer(money._exact_cents, amount)
    assert answer(to_cents, amount) == reckoned
    assert answer(to_cents, amount) == reckoned  # the second time, from what the first one kept


# Floats near whole and half cents, up to where a float holds every cent:
# cents plus a small or a binary-exact part of a cent (1/8 of a cent and
# 12.5 cents are exact in binary, so exact halves come up).
_near_cents = st.builds(
    lambda cents, part: (cents + part) / 100,
    st.integers(min_value=-2**53, max_value=2**53),
    st.sampled_from([0, 1e-9, -1e-9, 1e-6, 0.5, -0.5, 0.125, 0.25, 0.375, 0.49999, 0.50001]),
)
_halves = st.builds(lambda whole, eighths: whole + eighths / 8, st.integers(min_value=-2**46, max_value=2**46),
                    st.integers(min_value=0, max_value=7))


@settings(deadline=None, max_examples=400)
@given(st.one_of(st.floats(), _near_cents, _halves, st.integers(min_value=-10**30, max_value=10**30)))
@example(5e10 + 0.125)  # 12.5 cents over 5e12: the slack reaches half a cent, the half goes to even
@example(5e10 + 0.135)
@example(2**53 / 100)
@example(-0.0)
@example(0.30000000000000004)
@example(0.305)
def test_ints_and_floats_get_the_cents_of_the_fraction_reckoning(amount):
    same_as_fractions(amount)


@pytest.mark.parametrize("amount", [
    5e10 + 0.125, 5e10 + 0.375, 1e11 + 0.125, 9e13 + 0.125, 12.5e-2, 0.005, math.nan, -math.inf, 1e17,
    2**53 / 100, 0, -7, 10**40,
])
def test_the_large_and_the_halfway_amounts_get_the_fraction_reckoning(amount):
    same_as_fractions(amount)


class Float(float):
    pass


class Integer(int):
    pass


@settings(deadline=None)
@given(st.one_of(st.text(max_size=8), st.none(), st.booleans(), st.decimals(), st.fractions(),
                 st.floats().map(Float), st.integers().map(Integer), st.lists(st.integers(), max_size=2)))
@example(decimal.Decimal("0.30"))
@example(fractions.Fraction(3, 10))
@example(True)
def test_other_amounts_are_reckoned_with_fractions(amount):
    same_as_fractions(amount)


def test_the_cents_kept_of_floats_stay_within_their_bound():
    for cents in range(3 * money._FLOAT_CACHE_SIZE):
        assert to_cents(cents / 100) == cents
    assert len(money._float_cents) <= money._FLOAT_CACHE_SIZE


CHIPS = [0.1, 0.2, 0.5, 1, 2, 5, 10, 25]


@settings(deadline=None)
@given(st.lists(st.integers(min_value=1, max_value=60), min_size=1, max_size=4),
       st.integers(min_value=0, max_value=400))
def test_a_kept_breakdown_is_the_one_found_afresh(chip_cents, cents):
    chips = [c / 100 for c in chip_cents]

    def fresh():
        chip_breakdown._chip_tables.clear()
        chip_breakdown._breakdowns.clear()
        return answer(lambda amount: list(break_into_chips(amount, chips).items()), cents / 100)

    first = fresh()
    assert answer(lambda amount: list(break_into_chips(amount, chips).items()), cents / 100) == first
    assert answer(lambda amount: list(break_into_chips(amount, tuple(chips)).items()), cents / 100) == first


@pytest.mark.parametrize("first, then", [
    ([1.0, 5], [1, 5]),
    ([1, 5], [1.0, 5]),
    ([decimal.Decimal("1.0"), 5], [decimal.Decimal("1"), 5]),
    ([fractions.Fraction(1), 5], [1, 5]),
])
def test_each_breakdown_names_the_chips_as_given_to_it(first, then):
    for chips in (first, then, first):
        result = break_into_chips(6, chips)
        assert [(repr(chip), count) for chip, count in result.items()] == [(repr(chips[1]), 1), (repr(chips[0]), 1)]


def test_a_chip_list_changed_between_breakdowns_is_read_again():
    chips = list(CHIPS)
    assert list(break_into_chips(0.3, chips).items()) == [(0.2, 1), (0.1, 1)]
    chips.remove(0.2)
    assert list(break_into_chips(0.3, chips).items()) == [(0.1, 3)]
    chips.remove(0.1)
    with pytest.raises(ValueError, match="cannot be made from the chips 0.5, 1, 2, 5, 10, 25"):
        break_into_chips(0.3, chips)


def test_every_breakdown_is_a_mapping_of_its_own():
    first = break_into_chips(37.8, CHIPS)
    first[25] = 99
    first.clear()
    again = break_into_chips(37.8, CHIPS)
    assert again == collections.OrderedDict([(25, 1), (10, 1), (2, 1), (0.5, 1), (0.2, 1), (0.1, 1)])


@pytest.mark.parametrize("chips, complaint", [
    ([0.1, 0], "must be positive amounts"),
    ([0.1, -0.0], "must be positive amounts"),
    ([], "must be positive amounts"),
    ([0.1, 0.305], "whole number of cents"),
    ([0.1, "1"], "not a number"),
    ([0.1, math.nan], "finite"),
])
def test_chips_that_are_refused_are_refused_every_time(chips, complaint):
    for _ in range(2):
        with pytest.raises(ValueError, match=complaint):
            break_into_chips(1, chips)


def test_the_kept_chip_tables_and_breakdowns_stay_within_their_bound():
    for cents in range(0, 3 * chip_breakdown._CACHE_SIZE):
        assert sum(to_cents(chip) * count for chip, count in break_into_chips(cents / 10, CHIPS).items()) == cents * 10
    for size in range(1, 50):
        break_into_chips(0, [c / 100 for c in range(1, size + 1)])
    assert len(chip_breakdown._breakdowns) <= chip_breakdown._CACHE_SIZE
    assert len(chip_breakdown._chip_tables) <= chip_breakdown._CACHE_SIZE
