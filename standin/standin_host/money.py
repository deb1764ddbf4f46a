"""Money as whole cents.

The table keeps every amount in integer cents so that stakes, payouts and
balances add up exactly. Amounts come in as the strategy computes them:
ints, floats (0.1 + 0.2 is 0.30000000000000004), and sometimes Decimal or
Fraction. A float is taken as the cent amount it stands for when it lies
within a few rounding errors of it; Decimal and Fraction are exact and must
be whole cents exactly.
"""

import decimal
import fractions
import math
import numbers

# A float within this many cents (plus a relative part for large amounts) of
# a whole cent is that cent amount: far above the error of a few float
# operations, far below half a cent.
_FLOAT_SLACK_CENTS = fractions.Fraction(1, 10**6)
_FLOAT_SLACK_RELATIVE = fractions.Fraction(1, 10**13)
# Above this a float no longer holds every cent.
_FLOAT_LIMIT = 2**53 / 100
# The same slack in whole parts of 1/_SLACK_SCALE cent: _SLACK_FIXED plus
# _SLACK_PER_CENT for every cent of the amount.
_SLACK_SCALE = math.lcm(_FLOAT_SLACK_CENTS.denominator, _FLOAT_SLACK_RELATIVE.denominator)
_SLACK_FIXED = int(_FLOAT_SLACK_CENTS * _SLACK_SCALE)
_SLACK_PER_CENT = int(_FLOAT_SLACK_RELATIVE * _SLACK_SCALE)
# The cents of the floats met so far (a table meets the same few chip values
# and stakes over and over). Keyed by the float alone: equal floats (0.0 and
# -0.0 among them) have the same cents; ints never come in here.
_float_cents = {}
_FLOAT_CACHE_SIZE = 4096


def to_cents(amount):
    """The amount as an int of cents; ValueError for anything else.

    Refuses non-numbers (text, None, bool), NaN and infinities, and amounts
    that are not a whole number of cents (0.305, Decimal("0.001"))."""
    kind = type(amount)
    if kind is int:
        return amount * 100
    if kind is float:
        cents = _float_cents.get(amount)
        if cents is None:
            cents = _cents_of_float(amount)
        return cents
    return _exact_cents(amount)


def _cents_of_float(amount):
    """to_cents of a plain float, in integer arithmetic: the exact value
    p/q (q a power of two) times 100, its nearest int (halves to even) and
    the slack test multiplied out, so it answers as the Fraction reckoning
    does, without making Fractions. Remembers what it accepted."""
    if not math.isfinite(amount):
        raise ValueError(f"amount {amount!r} is not a finite number")
    if abs(amount) >= _FLOAT_LIMIT:
        raise ValueError(f"amount {amount!r} is too large to be exact in cents")
    numerator, denominator = amount.as_integer_ratio()
    numerator *= 100
    nearest, rest = divmod(numerator, denominator)
    twice = 2 * rest
    if twice > denominator or (twice == denominator and nearest & 1):
        nearest += 1
    # |cents - nearest| > slack, both sides times _SLACK_SCALE * denominator
    slack = (_SLACK_FIXED + abs(nearest) * _SLACK_PER_CENT) * denominator
    if abs(numerator - nearest * denominator) * _SLACK_SCALE > slack:
        raise ValueError(f"amount {amount!r} is not a whole number of cents")
    if len(_float_cents) >= _FLOAT_CACHE_SIZE:
        _float_cents.clear()
    _float_cents[amount] = nearest
    return nearest


def _exact_cents(amount):
    """to_cents reckoned with Fractions: every type of amount."""
    exact, binary = _exact_value(amount)
    cents = exact * 100
    if binary:
        nearest = round(cents)
        slack = _FLOAT_SLACK_CENTS + abs(nearest) * _FLOAT_SLACK_RELATIVE
        if abs(cents - nearest) > slack:
            raise ValueError(f"amount {amount!r} is not a whole number of cents")
        return int(nearest)
    if cents.denominator != 1:
        raise ValueError(f"amount {amount!r} is not a whole number of cents")
    return int(cents)


def from_cents(cents):
    """The float that the strategy's own 2-decimal rounding would give."""
    return cents / 100


def _exact_value(amount):
    """(the amount as an exact Fraction, whether it is a binary float),
    refusing what is not a finite number."""
    if isinstance(amount, bool) or not isinstance(amount, (numbers.Real, decimal.Decimal)):
        raise ValueError(f"amount {amount!r} is not a number")
    if isinstance(amount, decimal.Decimal):
        if not amount.is_finite():
            raise ValueError(f"amount {amount!r} is not a finite number")
        return fractions.Fraction(amount), False
    if isinstance(amount, numbers.Rational):
        return fractions.Fraction(amount.numerator, amount.denominator), False
    value = float(amount)
    if not math.isfinite(value):
        raise ValueError(f"amount {amount!r} is not a finite number")
    if abs(value) >= _FLOAT_LIMIT:
        raise ValueError(f"amount {amount!r} is too large to be exact in cents")
    return fractions.Fraction(value), True
