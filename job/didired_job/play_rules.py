"""What can be played: one rule set for the command line and the host's page.

`refusals(...)` gives every reason, one line each, why a run cannot be
played (an empty list when it can): amounts in whole cents from a cent up to
LARGEST_AMOUNT, a loss limit no larger than the balance, a base unit that is
one of the table's chips, a known progression, a wait count from 0 to
MAX_WAIT, and a run whose expected length at the simulated table stays
within MAX_JOB_SECONDS of job time.

The expected length comes from the exact odds (didired_odds.odds: the
expected number of bets of the run, with its progression and table limit)
and from what waiting for misses costs between bets (wait_cost: every spin
is independent, so the wait changes the time, never the chances). Settings
the odds module refuses (a chain too large to build: MemoryError; amounts it
does not take: ValueError) are refused with the module's own message.

The parsing helpers (parse_amount, parse_wait) raise ValueError with a
one-line reason; the command line and the page read their texts with them.

The game (its progressions, the chance of a miss, the first stake) is
didired_odds's, through didired_job.game.
"""

import dataclasses
import decimal
import functools
import math
import numbers
import re
from fractions import Fraction

from .game import ESTIMATE_RUNS, HIT, MISS, PROGRESSIONS, first_stake

# The table keeps money in whole cents, exactly; far below the 2**53 cents
# where a float stops holding every cent.
LARGEST_AMOUNT = 10**9
# Beyond a few tens of misses in a row a run never ends in any case (the
# length bound says so with its figure); the count is bounded so that no
# text of any length is read as a number.
MAX_WAIT = 10_000
LONGEST_TEXT = 40  # characters of an amount or a wait count

# Job time at the simulated table on its virtual clock, measured with the
# main job on this project's 2-core machine (tools/main, records written,
# no window): about 0.35 ms for a spin with a bet (the strategy's placement,
# the table's settlement, the run's statistics) and 0.05 ms for a spin the
# run lets go by while it waits for misses (three runs of --base-unit 0.1
# --wait 15: 732,053 spins in 38.9 s, 367,617 in 18.6 s, 344,879 in 19.4 s).
# The figures below carry a margin for a busy machine: the bound refuses
# runs whose expected job time, so reckoned, is above it, about twice what
# they really take.
SECONDS_PER_BET = 0.0005
SECONDS_PER_WAITED_SPIN = 0.0001
# The longest run played: two minutes of job time.
MAX_JOB_SECONDS = 120.0
# The strategy's estimates (game.ESTIMATE_RUNS simulated runs for every chip
# value its search takes): measured at 2.4 to 4.5 ns a simulated bet; the
# figure carries a margin. Where the exact odds cannot say how many bets a run takes, a run
# is taken to make SIMULATED_BETS_PER_UNIT bets for every base unit of the
# goal (measured: about 0.1).
SECONDS_PER_SIMULATED_BET = 1e-8
SIMULATED_BETS_PER_UNIT = 0.2

# -- texts ---------------------------------------------------------------------

def _shown(value, limit=24):
    text = repr(value)
    return text if len(text) <= limit else text[:limit] + "..."


def parse_amount(text, what="the amount"):
    """An amount as the run takes it: an int when whole, else a float; from a
    text (as typed: "12.5", "1_000", "1e3") or a number. ValueError with a
    one-line reason naming `what`."""
    if isinstance(text, bool) or not isinstance(text, (str, int, float)):
        raise ValueError(f"{what} must be a number, not {_shown(text)}")
    if isinstance(text, str):
        written = text.strip().replace("_", "")
        if not written:
            raise ValueError(f"{what} is missing")
        if len(written) > LONGEST_TEXT:
            raise ValueError(f"{what} {_shown(text)} is not an amount")
        try:
            value = decimal.Decimal(written)
        except (decimal.InvalidOperation, ValueError):
            raise ValueError(f"{what} {_shown(text)} is not an amount") from None
    else:
        value = decimal.Decimal(repr(text) if isinstance(text, float) else text)
    shown = text.strip() if isinstance(text, str) else repr(text)
    if not value.is_finite():
        raise ValueError(f"{what} {shown} is not a finite amount")
    if value <= 0:
        raise ValueError(f"{what} {shown} must be above 0")
    if value > LARGEST_AMOUNT:
        raise ValueError(f"{what} {shown} is above the largest amount the table keeps ({LARGEST_AMOUNT:,})")
    if value != value.quantize(decimal.Decimal("0.01")):
        raise ValueError(f"{what} {shown} is not a whole number of cents")
    return int(value) if value == value.to_integral_value() else float(value)


def parse_wait(text):
    """A wait count (misses in a row before each bet) from 0 to MAX_WAIT;
    an empty text is 0, as the strategy reads it. ValueError with the
    reason."""
    if isinstance(text, int) and not isinstance(text, bool):
        written = str(text)
    elif isinstance(text, str):
        written = text.strip() or "0"
    else:
        raise ValueError(f"the wait count must be a whole number, not {_shown(text)}")
    if not re.fullmatch(r"[0-9]{1,7}", written):
        raise ValueError(f"the wait count must be a whole number from 0 to {MAX_WAIT}, not {_shown(text)}")
    value = int(written)
    if value > MAX_WAIT:
        raise ValueError(f"the wait count must be a whole number from 0 to {MAX_WAIT}, not {value:,}")
    return value


def cents(amount):
    """The amount in whole cents (it is one: parse_amount checked it)."""
    return int(decimal.Decimal(repr(amount) if isinstance(amount, float) else amount) * 100)


# -- the wait ------------------------------------------------------------------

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
        miss number, by Wald's identity, MISS x spins minus the chance that
        the last bet missed, taken here as the chance of a run that stopped
        on a raised stake (lost or at the table limit): a won run ends on a
        hit. So the figure is close, not exact."""
        bets = odds["bets"]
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
    F(k) = 1 + p F(k+1) + q F(0), p = MISS, q = HIT, whose solution is
    F(k) = (p**-misses - p**-k) / q."""
    if misses == 0:
        return WaitCost(0, 0.0, 0.0, 0.0, -math.inf)
    log10_after_hit = (misses * math.log10(float(1 / MISS)) - math.log10(float(HIT))
                       + math.log10(1 - float(MISS) ** misses))
    if misses > 1000:  # beyond any float: only its size is worth saying
        return WaitCost(misses, math.inf, math.inf, math.inf, log10_after_hit)

    def still_to_go(streak):
        return (MISS ** -misses - MISS ** -streak) / HIT

    # On the first bet the look-back finds k misses after the latest covered
    # result with chance p**k q, and the whole streak with chance p**misses.
    first = sum(MISS**k * HIT * still_to_go(k) for k in range(misses))
    return WaitCost(misses, float(first), float(still_to_go(0)), float(still_to_go(1)), log10_after_hit)


# -- the exact odds ------------------------------------------------------------

class OddsRefused(Exception):
    """didired_odds refused the settings (its message), or is not built."""


@functools.lru_cache(maxsize=256, typed=True)
def _odds(base_unit, balance, goal, max_loss, progression, table_limit):
    try:
        import didired_odds
    except ImportError as error:
        raise OddsRefused(f"the exact-odds module didired_odds cannot be imported ({error})") from None
    try:
        odds = dict(didired_odds.odds(base_unit, balance, goal, max_loss, progression, table_limit))
    except (MemoryError, ValueError, TypeError, OverflowError) as error:
        raise OddsRefused(str(error) or type(error).__name__) from None
    return odds


def exact_odds(base_unit, balance, goal, max_loss, progression="Martingale", table_limit=None):
    """didired_odds.odds(...) as a plain dict (a copy; kept for the same
    settings, so the job and its checks build each chain once);
    OddsRefused with the module's message when it refuses."""
    return dict(_odds(base_unit, balance, goal, max_loss, progression, table_limit))


# -- the length of a run -------------------------------------------------------

@dataclasses.dataclass(frozen=True)
class Length:
    """The expected length of one run: bets, spins let go by while waiting,
    and the job time they take at the simulated table."""

    bets: float
    waited_spins: float
    wait: WaitCost

    @property
    def spins(self):
        return self.bets + self.waited_spins

    @property
    def job_seconds(self):
        return self.bets * SECONDS_PER_BET + self.waited_spins * SECONDS_PER_WAITED_SPIN


def run_length(odds, wait):
    cost = wait_cost(wait)
    return Length(odds["bets"], cost.for_run(odds), cost)


def count_text(value):
    if math.isinf(value):
        return "endless"
    return f"{value:,.0f}" if value < 1e9 else f"{value:.1e}"


def seconds_text(seconds):
    if math.isinf(seconds):
        return "for ever"
    if seconds < 600:
        return f"{seconds:,.0f} s"
    if seconds < 172_800:
        return f"{seconds / 3600:,.1f} h"
    if seconds < 1e9:
        return f"{seconds / 86400:,.0f} days"
    return f"{seconds / 3.15576e7:.1e} years"


def length_refusal(length, runs=1):
    """The refusal of a run (or `runs` runs) longer than MAX_JOB_SECONDS,
    with its figures; None within the bound."""
    seconds = length.job_seconds * runs
    if seconds <= MAX_JOB_SECONDS:
        return None
    what = "the run" if runs == 1 else f"{runs:,} runs"
    if math.isinf(length.waited_spins):
        return (f"{what} would never end: waiting for {length.wait.misses:,} misses in a row costs about "
                f"10^{length.wait.log10_after_hit:,.0f} spins before each bet, beyond the bound of "
                f"{MAX_JOB_SECONDS:.0f} s of job time")
    elif length.wait.misses:
        spins = (f"{count_text(length.bets)} bets and {count_text(length.waited_spins)} spins waited for "
                 f"{length.wait.misses:,} misses in a row expected per run")
    else:
        spins = f"{count_text(length.bets)} bets expected per run"
    return (f"{what} would take about {seconds_text(seconds)} of job time ({spins}, from the exact odds), beyond the "
            f"bound of {MAX_JOB_SECONDS:.0f} s ({SECONDS_PER_BET * 1000:g} ms a bet, "
            f"{SECONDS_PER_WAITED_SPIN * 1000:g} ms a spin waited)")


def estimates_refusal(chips, balance, goal, max_loss):
    """The refusal of the strategy's estimates for these chip values when
    they would take longer than MAX_JOB_SECONDS, with the figure; None
    within the bound."""
    bets = 0.0
    for chip in chips:
        try:
            bets += exact_odds(chip, balance, goal, max_loss, "Martingale", None)["bets"]
        except OddsRefused:
            bets += SIMULATED_BETS_PER_UNIT * goal / chip
    seconds = ESTIMATE_RUNS * bets * SECONDS_PER_SIMULATED_BET
    if seconds <= MAX_JOB_SECONDS:
        return None
    return (f"the strategy's estimates ({ESTIMATE_RUNS:,} simulated runs for each of {len(chips)} chip values) would "
            f"take about {seconds_text(seconds)} of job time ({count_text(bets / len(chips))} bets a run on "
            f"average), beyond the bound of {MAX_JOB_SECONDS:.0f} s")


# -- the rules -----------------------------------------------------------------

def _amount_problem(value, what):
    if isinstance(value, bool) or not isinstance(value, numbers.Real) or isinstance(value, Fraction):
        return f"{what} must be a number, not {_shown(value)}"
    if not isinstance(value, (int, float)):
        value = float(value)
    try:
        parse_amount(value, what)
    except ValueError as error:
        return str(error)
    return None


def _same_cents(a, b):
    try:
        return cents(a) == cents(b)
    except (decimal.InvalidOperation, TypeError, ValueError):
        return False


def refusals(*, base_unit, balance, goal, max_loss, progression, wait, table_limit, chips, runs=1):
    """Every reason (one line each) why this run cannot be played; [] when it
    can. `runs`: how many runs are played one after the other (the length
    bound is on all of them)."""
    found = []
    amounts = {"base unit": base_unit, "balance": balance, "goal": goal, "loss limit": max_loss}
    if table_limit is not None:
        amounts["table limit"] = table_limit
    bad = set()
    for what, value in amounts.items():
        problem = _amount_problem(value, f"the {what}")
        if problem:
            found.append(problem)
            bad.add(what)
    if progression not in PROGRESSIONS:
        found.append(f"the progression must be {' or '.join(PROGRESSIONS)}, not {_shown(progression)}")
    if isinstance(wait, bool) or not isinstance(wait, int) or not 0 <= wait <= MAX_WAIT:
        found.append(f"the wait count must be a whole number from 0 to {MAX_WAIT}, not {_shown(wait)}")
        wait = None
    if not {"balance", "loss limit"} & bad and max_loss > balance:
        found.append(f"the loss limit {max_loss} is more than the balance {balance}: the table takes no stake "
                     f"beyond the balance")
    chips = list(chips)
    if "base unit" not in bad and not any(_same_cents(base_unit, chip) for chip in chips):
        found.append(f"the base unit {base_unit} is not a chip of the table (chips: {', '.join(map(str, chips))})")
    if found or wait is None:
        return found
    try:
        odds = exact_odds(base_unit, balance, goal, max_loss, progression, table_limit)
    except OddsRefused as error:
        return [f"the exact odds of the run cannot be computed: {error}"]
    refusal = length_refusal(run_length(odds, wait), runs)
    return [refusal] if refusal else []


def places_no_bet(chip, max_loss, table_limit):
    """Why a live run with this chip value would end before its first bet
    (None when it bets): the first stake against the loss limit, the unit
    stake against the table limit."""
    first = first_stake(chip)
    if first > max_loss:
        return f"first stake {first} above the loss limit {max_loss}"
    if table_limit is not None and chip > table_limit:
        return f"unit stake {chip} above the table limit {table_limit}"
    return None
