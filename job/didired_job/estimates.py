"""The table of chip values: for each, the strategy's own estimate with its
95 % interval, the exact chance of the run that would be played with it, and
why it cannot play where it cannot.

The estimates are computed once, exactly as Didired_Optimal_Base_Unit
computes them (Didired_Percentage for every chip value it finds eligible, in
the table's order, from the shared generator), and the pick follows the
search's own rule, so the headline and the list are the same numbers. Those
estimates simulate the progression and table limit that game.py states for
them; the exact chances are for the progression and the table limit that
will be played.
"""

import dataclasses

from . import paths  # noqa: F401  (the built modules on the import path)
from .game import ESTIMATE_RUNS, ESTIMATES_PLAY
from .intervals import wilson
from .odds_summary import odds_or_reason
from .options import places_no_bet, search_skips

import Didired

REPETITIONS = ESTIMATE_RUNS  # the simulated runs behind every estimate


@dataclasses.dataclass
class ChipRow:
    chip: object
    estimate: float  # percent, as Didired_Percentage answered (0.0 when skipped)
    estimated: bool  # False: the search gave 0.0 without simulating
    skip_reason: str | None
    no_bet_reason: str | None
    exact: dict | None  # didired_odds.odds(...) for the run that would be played
    exact_reason: str | None  # why there is no exact figure

    @property
    def interval(self):
        """The estimate's 95 % interval, in percent (None when not simulated)."""
        if not self.estimated:
            return None
        low, high = wilson(round(self.estimate * REPETITIONS / 100), REPETITIONS)
        return 100 * low, 100 * high

    @property
    def exact_won(self):
        return None if self.exact is None else 100 * self.exact["Won"]


@dataclasses.dataclass
class ChipTable:
    rows: list
    pick: int  # the search's pick, by estimate
    exact_best: int | None  # the highest exact chance (first of equals)
    progression: str
    table_limit: object

    @property
    def picked(self):
        return self.rows[self.pick]


def estimate_chips(chips, settings, on_chip=None):
    """The search's estimates, one per chip value in the table's order
    (0.0 for those it skips); `on_chip(index)` after each."""
    estimates = []
    for index, chip in enumerate(chips):
        if search_skips(chip, settings) is None:
            estimates.append(Didired.Didired_Percentage(chip, settings.balance, settings.goal, settings.max_loss,
                                                        None, True))
        else:
            estimates.append(0.0)
        if on_chip is not None:
            on_chip(index)
    return estimates


def search_pick(estimates):
    """The search's rule: the first of the highest estimates."""
    return estimates.index(max(estimates))


def chip_table(chips, estimates, settings):
    rows = []
    for chip, estimate in zip(chips, estimates):
        skip = search_skips(chip, settings)
        exact, reason = odds_or_reason(chip, settings.balance, settings.goal, settings.max_loss,
                                       settings.progression, settings.table_limit)
        rows.append(ChipRow(chip, estimate, skip is None, skip, places_no_bet(chip, settings), exact, reason))
    scored = [row.exact["Won"] if row.exact is not None and not row.no_bet_reason else None for row in rows]
    known = [value for value in scored if value is not None]
    exact_best = scored.index(max(known)) if known else None
    return ChipTable(rows, search_pick(estimates), exact_best, settings.progression, settings.table_limit)


def estimate_text(row):
    return f"{row.estimate:6.2f} %"


def interval_text(row):
    if not row.estimated:
        return "not simulated"
    low, high = row.interval
    return f"{low:.2f}-{high:.2f}"


def exact_text(row):
    """The exact chance; "no bet" for a chip value whose run would end before
    its first bet (it is not played)."""
    if row.no_bet_reason:
        return "no bet"
    return f"{row.exact_won:6.2f} %" if row.exact is not None else "-"


ESTIMATES_SAID = (f"the strategy's estimates: {REPETITIONS:,} simulated runs of {ESTIMATES_PLAY} "
                  f"for each chip value (its search's own, not the run played)")


def headline(table, currency):
    row = table.picked
    return (f"  optimal base unit {row.chip} {currency} by the estimates: goal reached in "
            f"{estimate_text(row).strip()} ({interval_text(row)}) of {REPETITIONS:,} simulated runs; exact "
            f"{exact_text(row).strip()}")


def table_lines(table, currency, played=None):
    """The printed table: the headline, then one line per chip value."""
    lines = [ESTIMATES_SAID, headline(table, currency),
             f"  estimate: the search's, with its 95 % interval; exact: the run that would be played with the chip "
             f"({table.progression}, table limit {table.table_limit} per number); no bet: the run would end "
             f"before its first bet, and is not played",
             f"  {'chip':>8} {'estimate':>8} {'95 % interval':<13} {'exact':>8}  notes"]
    exact_reasons = set()
    for index, row in enumerate(table.rows):
        notes = []
        if index == table.pick:
            notes.append("the strategy's pick")
        if index == table.exact_best:
            notes.append("exact best")
        if played is not None and row.chip == played and index != table.pick:
            notes.append("played")
        if row.no_bet_reason:
            notes.append(f"no bet: {row.no_bet_reason}")
        elif row.skip_reason:
            notes.append(f"not estimated: {row.skip_reason}")
        if row.exact is None:
            exact_reasons.add(row.exact_reason)
        lines.append(f"  {row.chip:>8} {estimate_text(row):>8} {interval_text(row):<13} {exact_text(row):>8}  "
                     f"{'; '.join(notes)}".rstrip())
    if table.exact_best is not None and table.exact_best != table.pick:
        best, pick = table.rows[table.exact_best], table.picked
        if pick.estimated and best.estimated and best.interval[1] >= pick.interval[0]:
            why = "their estimates are within each other's noise"
        else:
            why = f"the estimates simulate {ESTIMATES_PLAY}"
        lines.append(f"  the strategy's pick {pick.chip} ({exact_text(pick).strip()} exact) is not the exact best "
                     f"{best.chip} ({best.exact_won:.2f} %): {why}")
    for reason in sorted(exact_reasons):
        lines.append(f"  exact odds unavailable: {reason}")
    return lines
