"""The game and the build's settings, as the module didired_odds states them
(computed in C++ from the one game library): the wheel, the strategy's
bet, its progressions, the outcomes, the first stake, the casino it
refuses, the e-mail's sender, and the search's eligibility rule. The job
never restates them, nor reads them from C++ sources or the CMake cache.

Everything here is read when the module is imported, from wherever the
caller put the built modules (didired_job.paths in a source tree)."""

from fractions import Fraction

from . import paths  # noqa: F401  (the built modules on the import path)

import didired_odds

# Until the game's attributes are built into didired_odds (a build of an
# older tree), the job stands on these: the same values, stated here for
# that build only. A build that has them is read alone.
_OLDER_BUILD = dict(
    WHEEL_SIZE=37, STRAIGHT_UP_NUMBERS=(3, 7, 19, 30, 34, 36),
    SIX_LINES={4: (10, 11, 12, 13, 14, 15), 8: (22, 23, 24, 25, 26, 27)}, FIRST_STAKE_UNITS=16,
    PROGRESSIONS=("Martingale", "Fibonacci"), OUTCOMES=("Won", "Lost", "Table Limit", "Tied"),
    EXCLUDED_SITE_KEY="quorvex", EXCLUDED_SITE_NAME="Quorvex Casino", SENDER_ADDRESS="support@didired.example")
STATED_BY_THE_MODULE = all(hasattr(didired_odds, name) for name in _OLDER_BUILD) and hasattr(didired_odds,
                                                                                              "ineligibility")


def _stated(name):
    return getattr(didired_odds, name) if STATED_BY_THE_MODULE else _OLDER_BUILD[name]


WHEEL_SIZE = int(_stated("WHEEL_SIZE"))
STRAIGHT_UP_NUMBERS = tuple(_stated("STRAIGHT_UP_NUMBERS"))
SIX_LINES = dict(_stated("SIX_LINES"))
FIRST_STAKE_UNITS = _stated("FIRST_STAKE_UNITS")
PROGRESSIONS = tuple(_stated("PROGRESSIONS"))
OUTCOMES = tuple(_stated("OUTCOMES"))
EXCLUDED_SITE_KEY = _stated("EXCLUDED_SITE_KEY")
EXCLUDED_SITE_NAME = _stated("EXCLUDED_SITE_NAME")
SENDER_ADDRESS = _stated("SENDER_ADDRESS")

# The results the strategy's bet covers; a spin misses it with chance MISS,
# exactly (every result of the wheel is equally likely).
COVERED = frozenset(STRAIGHT_UP_NUMBERS).union(*SIX_LINES.values())
MISS = Fraction(WHEEL_SIZE - len(COVERED), WHEEL_SIZE)
HIT = 1 - MISS


def first_stake(base_unit):
    """The run's first stake: FIRST_STAKE_UNITS base units, to the cent."""
    return round(FIRST_STAKE_UNITS * base_unit, 2)


def ineligibility(base_unit, initial_balance, goal, max_loss):
    """None when the strategy's search estimates this chip value; otherwise
    the name of the first setting it exceeds, in the search's order:
    "goal", "initial_balance" or "max_loss"."""
    if STATED_BY_THE_MODULE:
        return didired_odds.ineligibility(base_unit, initial_balance, goal, max_loss)
    for name, bound in (("goal", goal), ("initial_balance", initial_balance), ("max_loss", max_loss)):
        if base_unit > bound:
            return name
    return None
