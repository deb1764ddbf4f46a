"""The exact odds of a run (didired_odds), and what waiting for misses costs.

Every spin is independent of the ones before, so waiting for n misses in a
row before a bet changes when the bet is placed, never its chances: the
wait costs spins at the table, not odds. Its cost follows from the scanner's
rules: the streak is counted from the latest result (on the first bet from
the table's history, later from the previous bet's own result), and every
pass that does not complete it lets one spin go by.
"""

import dataclasses
import functools
import math
import time
from fractions import Fraction

from . import paths  # noqa: F401  (the built modules on the import path)

OUTCOMES = ("Won", "Lost", "Table Limit", "Tied")
MISS = Fraction(19, 37)
COVERED = 1 - MISS


class OddsUnavailable(Exception):
    """Why a run has no exact odds (module missing, settings refused)."""


@functools.cache
def odds_module():
    try:
        import didired_odds
    except ImportError as error:
        raise OddsUnavailable(f"the exact-odds module didired_odds is not built in {paths.BUILD_DIR} ({error})")
    return didired_odds


def exact_odds(base_unit, balance, goal, max_loss, option="Martingale", table_limit=None):
    """didired_odds.odds(...) as a plain dict; OddsUnavailable with the
    module's own reason when it refuses the settings."""
    module = odds_module()
    try:
        return dict(module.odds(base_unit, balance, goal, max_loss, option, table_limit))
    except (ValueError, TypeError, OverflowError, MemoryError) as error:
        raise OddsUnavailable(str(error) or type(error).__name__) from None


def odds_or_reason(*settings, **keywords):
    """(odds, None) or (None, reason)."""
    try:
        return exact_odds(*settings, **keywords), None
    except OddsUnavailable as error:
        return None, str(error)


@dataclasses.dataclass(frozen=True)
class WaitCost:
    """Expected spins let go by before one bet, waiting for `misses` in a
    row: `first` before the run's first bet (the streak counted back in the
    table's history), `after_hit` and `after_miss` before a later bet whose
    previous bet was covered or missed. Floats; infinity past what a float
    holds (see log10_after_hit)."""

    misses: int
    first: float
    after_hit: float
    after_miss: float
    log10_after_hit: float

    def for_run(self, odds):
        """Expected spins the wait adds to a whole run with these odds.

        Bets after the first number spins - 1; of them, those that follow a
        miss number, by Wald's identity, (19/37) spins minus the chance that
        the last bet missed, taken here as the chance of a run that stopped
        on a raised stake (lost or at the table limit): a won run ends on a
        hit. So the figure is close, not exact."""
        bets = odds["spins"]
        if self.misses == 0 or bets <= 0:
            return 0.0
        if math.isinf(self.after_hit):
            return math.inf
        last_missed = odds["Lost"] + odds["Table Limit"]
        after_miss = max(0.0, float(MISS) * bets - last_missed)
        after_hit = max(0.0, bets - 1 - after_miss)
        return self.first + after_hit * self.after_hit + after_miss * self.after_miss


@functools.cache
def wait_cost(misses):
    """The WaitCost of waiting for `misses` misses in a row.

    With F(k) the spins still to go at a streak of k (F(misses) = 0):
    F(k) = 1 + p F(k+1) + q F(0), p = 19/37, q = 18/37, whose solution is
    F(k) = (p**-misses - p**-k) / q."""
    if misses == 0:
        return WaitCost(0, 0.0, 0.0, 0.0, -math.inf)
    log10_after_hit = misses * math.log10(37 / 19) - math.log10(18 / 37) + math.log10(1 - (19 / 37) ** misses)
    if misses > 1000:  # beyond any float: only its size is worth saying
        return WaitCost(misses, math.inf, math.inf, math.inf, log10_after_hit)

    def still_to_go(streak):
        return (MISS ** -misses - MISS ** -streak) / COVERED

    # On the first bet the look-back finds k misses after the latest covered
    # result with chance p**k q, and the whole streak with chance p**misses.
    first = sum(MISS**k * COVERED * still_to_go(k) for k in range(misses))
    return WaitCost(misses, float(first), float(still_to_go(0)), float(still_to_go(1)), log10_after_hit)


def spins_text(spins, log10=None):
    """A count of spins as a person reads it, huge ones as a power of ten."""
    if math.isinf(spins):
        return f"about 10^{log10:,.0f} spins" if log10 is not None else "endless spins"
    return f"{spins:,.1f} spins" if spins < 1e7 else f"{spins:.2e} spins"


def duration_text(seconds):
    if not math.isfinite(seconds) or seconds > 1e12:
        return "longer than anyone can wait"
    seconds = int(round(seconds))
    days, rest = divmod(seconds, 86400)
    hours, rest = divmod(rest, 3600)
    minutes, secs = divmod(rest, 60)
    if days:
        return f"{days:,} d {hours} h"
    if hours:
        return f"{hours} h {minutes:02d} min"
    return f"{minutes} min {secs:02d} s"


def run_odds_lines(odds, *, base_unit, currency, progression, table_limit, wait, spin_seconds):
    """The odds of the run to be played, as printed lines."""
    lines = [f"exact odds of the run: {progression}, base unit {base_unit} {currency}, "
             f"table limit {table_limit} per number"]
    lines.append("  " + "   ".join(f"{name} {100 * odds[name]:6.2f} %" for name in OUTCOMES))
    lines.append(f"  expected per run: {odds['spins']:,.2f} bets, {odds['staked']:,.2f} {currency} staked, "
                 f"a loss of {-odds['net']:,.2f} {currency} (the wheel keeps 1/37 of every stake)")
    cost = wait_cost(wait)
    extra = cost.for_run(odds)
    spins = odds["spins"] + extra
    if wait:
        lines.append(f"  waiting for {plural(wait, 'miss')} in a row changes the time at the table, not the "
                     f"chances: every spin is independent")
        if math.isinf(extra):
            lines.append(f"  the wait costs {spins_text(cost.after_hit, cost.log10_after_hit)} before each bet "
                         f"on average: the run will not end (Ctrl-C stops it)")
        else:
            lines.append(f"  the wait costs about {spins_text(extra)} a run ({spins_text(cost.after_hit)} "
                         f"before a bet after a hit, {spins_text(cost.after_miss)} after a miss)")
    lines.append(f"  expected time at the table: {duration_text(spins * spin_seconds)} "
                 f"({spins_text(spins)} of {spin_seconds:g} s)")
    return lines


def plural(number, word, words=None):
    words = words or (word + "es" if word.endswith(("s", "sh", "ch", "x")) else word + "s")
    return f"{number:,} {word if number == 1 else words}"


def goal_curve(base_unit, balance, goal, max_loss, option, table_limit, points=25, budget_seconds=5.0):
    """[(goal, chance of reaching it)] for goals from one cent up to three
    times `goal`, exact, for one base unit; stops early when the chains get
    costly (`budget_seconds` in all)."""
    top = 3 * goal
    goals = sorted({round(max(0.01, top * k / points), 2) for k in range(1, points + 1)} | {goal})
    curve, started = [], time.perf_counter()
    for aim in goals:
        if time.perf_counter() - started > budget_seconds:
            break
        odds, _ = odds_or_reason(base_unit, balance, aim, max_loss, option, table_limit)
        if odds is not None:
            curve.append((aim, odds["Won"]))
    return curve
