"""The exact odds of a run (didired_odds), and what waiting for misses costs.

Every spin is independent of the ones before, so waiting for n misses in a
row before a bet changes when the bet is placed, never its chances: the
wait costs spins at the table, not odds. Its cost follows from the scanner's
rules: the streak is counted from the latest result (on the first bet from
the table's history, later from the previous bet's own result), and every
pass that does not complete it lets one spin go by.
"""

import math
import time

from . import paths  # noqa: F401  (the built modules on the import path)
from .game import OUTCOMES  # noqa: F401  (the outcomes in their order, for the job's modules)
from .play_rules import OddsRefused, WaitCost, exact_odds as _exact_odds, wait_cost  # noqa: F401


class OddsUnavailable(Exception):
    """Why a run has no exact odds (module missing, settings refused)."""


def exact_odds(base_unit, balance, goal, max_loss, option="Martingale", table_limit=None):
    """didired_odds.odds(...) as a plain dict; OddsUnavailable with the
    module's own reason when it refuses the settings."""
    try:
        return _exact_odds(base_unit, balance, goal, max_loss, option, table_limit)
    except OddsRefused as error:
        raise OddsUnavailable(str(error)) from None


def odds_or_reason(*settings, **keywords):
    """(odds, None) or (None, reason)."""
    try:
        return exact_odds(*settings, **keywords), None
    except OddsUnavailable as error:
        return None, str(error)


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
    lines.append(f"  expected per run: {odds['bets']:,.2f} bets, {odds['staked']:,.2f} {currency} staked, "
                 f"a loss of {-odds['net']:,.2f} {currency} (the wheel keeps 1/37 of every stake)")
    cost = wait_cost(wait)
    extra = cost.for_run(odds)
    spins = odds["bets"] + extra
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
