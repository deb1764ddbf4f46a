"""The game and the build's settings, as the module didired_odds states them
(computed in C++ from the one game library, game/): the wheel, the
strategy's bet, its progressions, the outcomes, the first stake, the casino
it refuses, the e-mail's sender, and the search's eligibility rule. The job
never restates them, nor reads them from C++ sources or the CMake cache.

Read when the module is imported, from wherever the caller put the built
modules (didired_job.paths in a source tree)."""

from fractions import Fraction

from . import paths  # noqa: F401  (the built modules on the import path)

import didired_odds

WHEEL_SIZE = didired_odds.WHEEL_SIZE
STRAIGHT_UP_NUMBERS = tuple(didired_odds.STRAIGHT_UP_NUMBERS)
SIX_LINES = dict(didired_odds.SIX_LINES)
FIRST_STAKE_UNITS = didired_odds.FIRST_STAKE_UNITS
PROGRESSIONS = tuple(didired_odds.PROGRESSIONS)
OUTCOMES = tuple(didired_odds.OUTCOMES)
EXCLUDED_SITE_KEY = didired_odds.EXCLUDED_SITE_KEY
EXCLUDED_SITE_NAME = didired_odds.EXCLUDED_SITE_NAME
SENDER_ADDRESS = didired_odds.SENDER_ADDRESS
# The search's eligibility rule: None when the search estimates the chip
# value, else the first setting it exceeds ("goal", "initial_balance",
# "max_loss").
ineligibility = didired_odds.ineligibility

# The results the strategy's bet covers; a spin misses it with chance MISS,
# exactly (every result of the wheel is equally likely:
# didired_odds.OUTCOME_CHANCES["miss"] as a fraction).
COVERED = frozenset(STRAIGHT_UP_NUMBERS).union(*SIX_LINES.values())
MISS = Fraction(WHEEL_SIZE - len(COVERED), WHEEL_SIZE)
HIT = 1 - MISS

# The strategy's own estimates (Didired_Percentage, for each chip value its
# search takes) simulate ESTIMATE_RUNS runs of ESTIMATE_PROGRESSION without a
# table limit: facts of the strategy that didired_odds does not expose, so
# stated here once for the job's words and figures.
ESTIMATE_RUNS = 10_000
ESTIMATE_PROGRESSION = PROGRESSIONS[PROGRESSIONS.index("Martingale")]
ESTIMATE_TABLE_LIMIT = None
ESTIMATES_PLAY = f"{ESTIMATE_PROGRESSION} without a table limit"
# The progressions together, as the job's texts name them.
EVERY_PROGRESSION = "both progressions" if len(PROGRESSIONS) == 2 else f"all {len(PROGRESSIONS)} progressions"


def first_stake(base_unit):
    """The run's first stake: FIRST_STAKE_UNITS base units, to the cent."""
    return round(FIRST_STAKE_UNITS * base_unit, 2)
