"""The single-zero (European) layout: the positions the host can click and
what each pays."""

import numbers

NUMBERS = range(37)

# The 18 black numbers of the European wheel; 0 is green.
BLACK_NUMBERS = frozenset({2, 4, 6, 8, 10, 11, 13, 15, 17, 20, 22, 24, 26, 28, 29, 31, 33, 35})

SIX_LINES = range(1, 12)

# Total returned per unit staked on a winning position: the winnings and the
# stake itself (35 to 1, 5 to 1, 1 to 1).
RETURN_NUMBER = 36
RETURN_SIX_LINE = 6
RETURN_BLACK = 2

BLACK = "black"


def six_line_numbers(six):
    """Six-line k (1 to 11) covers the two rows 3k-2 .. 3k+3."""
    return range(3 * six - 2, 3 * six + 4)


def number_position(number):
    """The position name of a straight-up bet, e.g. "number 3"."""
    return f"number {_whole(number, NUMBERS, 'number')}"


def six_line_position(six):
    """The position name of a six-line bet, e.g. "six 4"."""
    return f"six {_whole(six, SIX_LINES, 'six-line')}"


def returned_per_unit(position, result):
    """What one unit staked on `position` brings back when `result` wins."""
    if position == BLACK:
        return RETURN_BLACK if result in BLACK_NUMBERS else 0
    kind, index = position.split()
    if kind == "number":
        return RETURN_NUMBER if result == int(index) else 0
    if kind == "six":
        return RETURN_SIX_LINE if result in six_line_numbers(int(index)) else 0
    raise ValueError(f"unknown position {position!r}")


def position_kind(position):
    """"number", "six" or "black": the kind whose stake limit applies."""
    return position.split()[0]


def _whole(value, allowed, what):
    if isinstance(value, bool) or not isinstance(value, numbers.Integral) or value not in allowed:
        raise ValueError(f"{what} {value!r} is not one of {allowed.start}..{allowed.stop - 1}")
    return int(value)
