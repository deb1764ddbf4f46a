"""Breaking an amount into a table's chips, exactly, largest chips first."""

import collections
import functools
import math
import typing

from .money import to_cents


def break_into_chips(amount, chip_values):
    """An OrderedDict {chip value: count} whose chips add up to `amount`.

    Keys are the chip values exactly as given in `chip_values`, largest first,
    and only chips actually used appear (0 gives an empty mapping). As many
    of the largest chip as possible are taken, then of the next, and so on;
    where that plain greedy walk would strand a remainder (chips 0.25 and
    0.1 for 0.30), fewer of a larger chip are taken instead. ValueError when
    `amount` is not a non-negative number of cents that the chips can make.
    """
    cents = to_cents(amount)
    if cents < 0:
        raise ValueError(f"amount {amount!r} is negative")
    chips = _sorted_chips(chip_values)
    counts = _counts(cents, chips.cents)
    if counts is None:
        listed = ", ".join(str(value) for value in chip_values)
        raise ValueError(f"amount {amount!r} cannot be made from the chips {listed}")
    return collections.OrderedDict((value, count) for value, count in zip(chips.values, counts) if count)


class _Chips(typing.NamedTuple):
    cents: tuple  # the chips' cents, largest first
    values: tuple  # the chip values as given, in the same order


# The sorted chips of the chip lists met so far, and the breakdowns found
# so far (keyed by cents and chip cents): a table asks for the same few of
# both over and over. Only lists of plain ints and floats are kept, keyed by
# the values and their types: equal ones of those are the same value (1 and
# 1.0 are not, and the breakdown names each chip as given; Decimal("1.0")
# and Decimal("1") are equal but read differently).
_chip_tables = {}
_breakdowns = {}
_CACHE_SIZE = 4096
_PLAIN = {int, float}


def _sorted_chips(chip_values):
    """The chips as (cents, values), largest first; ValueError for chips
    that are not positive amounts."""
    key = None
    if type(chip_values) in (list, tuple):  # read more than once, it reads the same
        types = tuple(map(type, chip_values))
        if _PLAIN.issuperset(types):
            key = (tuple(chip_values), types)
            known = _chip_tables.get(key)
            if known is not None:
                return known
    chips = sorted(((to_cents(value), value) for value in chip_values), key=lambda chip: chip[0], reverse=True)
    if not chips or chips[-1][0] <= 0:
        raise ValueError(f"chip values {list(chip_values)!r} must be positive amounts")
    table = _Chips(tuple(chip_cents for chip_cents, _ in chips), tuple(value for _, value in chips))
    if key is not None:
        _remember(_chip_tables, key, table)
    return table


def _counts(cents, chip_cents):
    key = (cents, chip_cents)
    counts = _breakdowns.get(key, _breakdowns)
    if counts is _breakdowns:
        counts = _largest_first(cents, chip_cents)
        _remember(_breakdowns, key, counts)
    return counts


def _remember(cache, key, value):
    if len(cache) >= _CACHE_SIZE:
        cache.clear()
    cache[key] = value


def _largest_first(cents, chip_cents):
    """Counts per chip (chip_cents in descending order) making up `cents`
    with the most of each larger chip, or None when no breakdown exists."""
    # gcd of the chips from position i on: a remainder the smaller chips
    # cannot divide is skipped without searching.
    tail_gcd = [0] * (len(chip_cents) + 1)
    for i in range(len(chip_cents) - 1, -1, -1):
        tail_gcd[i] = math.gcd(chip_cents[i], tail_gcd[i + 1])

    @functools.cache
    def search(i, remaining):
        if remaining == 0:
            return (0,) * (len(chip_cents) - i)
        if i == len(chip_cents) or remaining % tail_gcd[i]:
            return None
        chip = chip_cents[i]
        for count in range(remaining // chip, -1, -1):
            rest = search(i + 1, remaining - count * chip)
            if rest is not None:
                return (count,) + rest
        return None

    return search(0, cents)
