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

from . import paths  # noqa: F401  (the built modules on the import path)
from .game import EVERY_PROGRESSION, first_stake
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


def headline_of_run(odds, *, base_unit, currency, progression, table_limit):
    """The job's first figure: the exact chance of the run that will be played."""
    return (f"the run played: exact chance of the goal {100 * odds['Won']:.2f} % ({progression}, base unit "
            f"{base_unit} {currency}, table limit {table_limit} per number)")


def run_odds_lines(odds, *, base_unit, currency, progression, table_limit, wait, spin_seconds, figures=None):
    """The odds of the run to be played, as printed lines; with `figures`
    (run_figures) the outcomes' mean nets, the spread and the length."""
    lines = [f"exact odds of the run: {progression}, base unit {base_unit} {currency}, "
             f"table limit {table_limit} per number"]
    lines.append("  " + "   ".join(f"{name} {100 * odds[name]:6.2f} %" for name in OUTCOMES))
    lines.append(f"  expected per run: {odds['bets']:,.2f} bets, {odds['staked']:,.2f} {currency} staked, "
                 f"a loss of {-odds['net']:,.2f} {currency} (the wheel keeps 1/37 of every stake)")
    if figures is not None:
        lines += figures_lines(figures, currency, wait)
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
    seconds = table_seconds(odds["bets"], odds, wait, spin_seconds)
    lines.append(f"  expected time at the table: {duration_text(seconds)} ({spins_text(spins)} of {spin_seconds:g} s)")
    return lines


def plural(number, word, words=None):
    words = words or (word + "es" if word.endswith(("s", "sh", "ch", "x")) else word + "s")
    return f"{number:,} {word if number == 1 else words}"


# The chance of the goal is a step function of an amount: settings are whole
# cents, and it moves only where a cent more changes what some run does.
# Two chances this close are one step (the solves of neighbouring settings
# differ in their last bits; a step this small cannot be drawn).
SAME_STEP = 1e-9
# The steps in a box of the charts smaller than this many pixels (a plot
# of about 450 x 270 for the whole range and 0 to 100 %) are not looked for
# one by one: the chart shades the box they lie in.
SEEN_PIXELS = 2.0
PLOT_PIXELS = 450 * 270


@dataclasses.dataclass
class StepCurve:
    """The exact chance of the goal against one amount (in cents), as steps.
    `points`: (amount, chance) in order, every one solved; between two
    neighbours the chance is the left one's up to the right one
    (`settled[i]`: True), or somewhere between the two it changes and the
    time for the curve ran out before that cent was found (False).
    `played`: (amount, chance) of the run played, when it lies on the
    curve: the same solve as the run's printed chance."""

    points: list
    settled: list
    played: tuple = None

    def __bool__(self):
        return bool(self.points)


def step_curve(low_cents, high_cents, played, settings_of, budget_seconds, coarse=24, played_chance=None):
    """The StepCurve of the chance of settings_of(amount) for amounts from
    low_cents to high_cents, the played amount (as given) among them. The
    chance never rises or never falls along an amount of the run (a looser
    loss limit or a nearer goal keeps every winning run), so two equal
    neighbours hold it between them; a change between two neighbours is
    found by halving the cents between them, the largest box on the chart
    first, down to boxes of SEEN_PIXELS, as long as the next solve's price
    fits in what is left of
    `budget_seconds`. `played_chance`: the chance of the played amount,
    already solved (the run's own odds), taken as it is."""
    started = time.perf_counter()
    solved = {}

    def solve(cents, amount=None):
        amount = round(cents / 100, 2) if amount is None else amount
        settings = settings_of(amount)
        if priced_seconds(*settings) > budget_seconds - (time.perf_counter() - started):
            return False
        odds, _ = odds_or_reason(*settings)
        if odds is None:
            return False
        solved[cents] = (amount, odds["Won"])
        return True

    played_cents = round(100 * played)
    if low_cents <= played_cents <= high_cents:
        if played_chance is not None:
            solved[played_cents] = (played, played_chance)
        else:
            solve(played_cents, played)
    for k in range(coarse + 1):
        cents = low_cents + (high_cents - low_cents) * k // coarse
        if cents not in solved and not solve(cents):
            break
    while True:
        order = sorted(solved)
        span = max(1, high_cents - low_cents)
        gaps = [(abs(solved[b][1] - solved[a][1]) * (b - a) / span * PLOT_PIXELS, a, b)
                for a, b in zip(order, order[1:]) if b - a > 1 and abs(solved[b][1] - solved[a][1]) > SAME_STEP]
        gaps = [gap for gap in gaps if gap[0] >= SEEN_PIXELS]
        if not gaps:
            break
        _, a, b = max(gaps)
        if not solve((a + b) // 2):
            break
    order = sorted(solved)
    settled = [b - a <= 1 or abs(solved[b][1] - solved[a][1]) <= SAME_STEP for a, b in zip(order, order[1:])]
    return StepCurve([solved[c] for c in order], settled,
                     solved[played_cents] if played_cents in solved else None)


def goal_curve(base_unit, balance, goal, max_loss, option, table_limit, budget_seconds=1.0, played_chance=None):
    """The StepCurve of the chance against the goal, from one cent up to
    three times `goal`, for one base unit."""
    return step_curve(1, round(300 * goal), goal,
                      lambda aim: (base_unit, balance, aim, max_loss, option, table_limit), budget_seconds,
                      played_chance=played_chance)


def priced_seconds(*settings):
    """What didired_odds.cost prices the solve of these settings at (inf when
    it cannot say)."""
    try:
        import didired_odds

        return didired_odds.cost(*settings)["seconds"]
    except (ImportError, MemoryError, ValueError, TypeError, OverflowError):
        return math.inf


# -- the run played, in full ----------------------------------------------------

# What each outcome means, as the run decides it at its end (in this order).
OUTCOME_MEANINGS = {
    "Won": "reached the goal line",
    "Lost": "stopped where the next stake would pass the loss floor, the balance moved from its start",
    "Table Limit": "stopped where the next unit stake is above the table limit",
    "Tied": "ended between the lines: below the goal line, not lost by the floor's test (back at the starting "
            "balance, no bet placed, or a stake's rounding cent short of the test) and not at the table limit",
}
BALANCE_QUANTILES = (0.01, 0.1, 0.5, 0.9, 0.99)
# The exact distribution walks the run bet by bet, over many more states
# than the chain of odds(): it is left out (with its reason) where that
# chain alone is priced above this, so that the job never waits seconds on
# a figure before the run.
DISTRIBUTION_BUDGET_SECONDS = 0.25
BETS_QUANTILES = (0.5, 0.9, 0.99)


def exact_distribution(base_unit, balance, goal, max_loss, option="Martingale", table_limit=None):
    """didired_odds.distribution(...), or OddsUnavailable with the module's
    reason."""
    try:
        import didired_odds

        price = didired_odds.cost(base_unit, balance, goal, max_loss, option, table_limit)["seconds"]
        if price > DISTRIBUTION_BUDGET_SECONDS:
            raise OddsUnavailable(f"the exact distribution is left out: its chain alone is priced at {price:.2f} s, "
                                  f"beyond the job's {DISTRIBUTION_BUDGET_SECONDS:g} s for it")
        return didired_odds.distribution(base_unit, balance, goal, max_loss, option, table_limit)
    except ImportError as error:
        raise OddsUnavailable(f"the exact-odds module didired_odds cannot be imported ({error})") from None
    except (MemoryError, ValueError, TypeError, OverflowError) as error:
        raise OddsUnavailable(str(error) or type(error).__name__) from None


def quantile_of(masses, q):
    """The smallest value v with P(X <= v) >= q, of {value: chance}."""
    total = 0.0
    ordered = sorted(masses.items())
    for value, chance in ordered:
        total += chance
        if total >= q - 1e-12:
            return value
    return ordered[-1][0]


def table_seconds(bets, odds, wait, spin_seconds):
    """Time at the table for `bets` bets of a run with these odds: each bet
    is a spin, and a wait adds its expected spins in proportion (exact for
    the mean; for a quantile of bets, the wait's share at its mean). The one
    home of the conversion from bets to the table's time."""
    extra = wait_cost(wait).for_run(odds)
    if math.isinf(extra):
        return math.inf
    per_bet = 1.0 + (extra / odds["bets"] if odds["bets"] > 0 else 0.0)
    return bets * per_bet * spin_seconds


def run_figures(base_unit, balance, goal, max_loss, option, table_limit, wait, spin_seconds):
    """Every exact figure of one run, as plain data (the JSON's and the
    report's): the outcomes with their mean nets, the means, the spread, the
    session's length in bets and table time. Raises OddsUnavailable."""
    odds = exact_odds(base_unit, balance, goal, max_loss, option, table_limit)
    spread = exact_distribution(base_unit, balance, goal, max_loss, option, table_limit)
    finals = {float(value): float(chance) for value, chance in spread["final_balances"].items()}
    floor = round(balance - max_loss, 2)
    bets_quantiles = {float(q): int(n) for q, n in spread["bets_quantiles"].items()}
    return {
        "progression": option, "base_unit": base_unit, "table_limit": table_limit,
        "outcomes": {name: {"chance": odds[name], "mean_net": spread["net_by_outcome"][name]} for name in OUTCOMES},
        "bets": odds["bets"], "staked": odds["staked"], "net": odds["net"],
        "net_sd": spread["net_sd"], "bets_sd": spread["bets_sd"],
        "bets_quantiles": bets_quantiles,
        "final_balance_quantiles": {q: quantile_of(finals, q) for q in BALANCE_QUANTILES},
        "at_loss_floor": sum(chance for value, chance in finals.items() if value <= floor + 0.005),
        "final_balances": sorted(finals.items()),
        "table_seconds": {"mean": table_seconds(odds["bets"], odds, wait, spin_seconds),
                          **{q: table_seconds(n, odds, wait, spin_seconds) for q, n in bets_quantiles.items()}},
    }


def simulated_run_figures(base_unit, balance, goal, max_loss, option, table_limit, wait, spin_seconds, seed):
    """run_figures(...) where the exact spread is beyond the bounds: the
    exact odds where the module answers them, the rest from simulated runs
    of the same run (simulated_runs), each such figure named in
    figures["simulated"] with its 95 % interval. Raises OddsUnavailable."""
    from .simulated_runs import SimulationRefused, simulated_figures

    odds, reason = odds_or_reason(base_unit, balance, goal, max_loss, option, table_limit)
    try:
        found = simulated_figures(base_unit, balance, goal, max_loss, option, table_limit, seed=seed,
                                  expected_bets=None if odds is None else odds["bets"], bets_quantiles=BETS_QUANTILES,
                                  balance_quantiles=BALANCE_QUANTILES)
    except SimulationRefused as error:
        raise OddsUnavailable(f"{reason or 'the exact spread is beyond the bounds'}; simulated runs: {error}") from None
    intervals = {}

    def simulated(key, value, interval):
        intervals[key] = list(interval)
        return value

    outcomes = {}
    for name in OUTCOMES:
        entry = found["outcomes"][name]
        chance = odds[name] if odds is not None else simulated(f"{name} chance", entry["chance"], entry["interval"])
        mean_net = entry["mean_net"]
        if mean_net is not None:
            mean_net = simulated(f"{name} mean net", mean_net, entry["mean_net_interval"])
        outcomes[name] = {"chance": chance, "mean_net": mean_net}
    means = {key: odds[key] if odds is not None else simulated(key, found[key]["mean"], found[key]["interval"])
             for key in ("bets", "staked", "net")}
    exact_odds_or_means = odds if odds is not None else dict(means, **{n: outcomes[n]["chance"] for n in OUTCOMES})
    bets_quantiles = {q: simulated(f"bets {percent(q)}", entry["value"], entry["interval"])
                      for q, entry in found["bets_quantiles"].items()}
    return {
        "progression": option, "base_unit": base_unit, "table_limit": table_limit,
        "outcomes": outcomes, **means,
        "net_sd": simulated("net_sd", found["net_sd"]["value"], found["net_sd"]["interval"]),
        "bets_sd": simulated("bets_sd", found["bets_sd"]["value"], found["bets_sd"]["interval"]),
        "bets_quantiles": bets_quantiles,
        "final_balance_quantiles": {q: simulated(f"final balance {percent(q)}", entry["value"], entry["interval"])
                                    for q, entry in found["final_balance_quantiles"].items()},
        "at_loss_floor": simulated("at_loss_floor", found["at_loss_floor"]["chance"],
                                   found["at_loss_floor"]["interval"]),
        "final_balances": found["final_balances"],
        "table_seconds": {"mean": table_seconds(means["bets"], exact_odds_or_means, wait, spin_seconds),
                          **{q: table_seconds(n, exact_odds_or_means, wait, spin_seconds)
                             for q, n in bets_quantiles.items()}},
        "simulated": {"runs": found["runs"], "seed": seed, "why": reason or "the exact spread is beyond the bounds",
                      "intervals": intervals},
    }


@functools.lru_cache(maxsize=16)
def _figures_or_reason(*settings, seed=None):
    try:
        return run_figures(*settings), None
    except OddsUnavailable as error:
        if seed is None:
            return None, str(error)
        exact_reason = str(error)
    try:
        figures = simulated_run_figures(*settings, seed)
        figures["simulated"]["why"] = exact_reason
        return figures, None
    except OddsUnavailable as error:
        return None, str(error)


def figures_or_reason(*settings, seed=None):
    """(run_figures(...), None) or (None, the reason); with `seed`, where
    the exact figures are beyond the bounds, those of simulated runs
    (simulated_run_figures) instead of a reason. Each set of settings
    worked out once (the figures are not to be changed)."""
    return _figures_or_reason(*settings, seed=seed)


def simulated_lines(name, figures, currency):
    """What of a progression's figures was simulated, with the intervals."""
    simulated = figures.get("simulated")
    if not simulated:
        return []
    shown = "; ".join(f"{key.replace('_', ' ')} {low:,.2f} to {high:,.2f}" if "chance" not in key and "floor" not in key
                      else f"{key.replace('_', ' ')} {100 * low:.2f} to {100 * high:.2f} %"
                      for key, (low, high) in simulated["intervals"].items())
    return [f"  {name} *: simulated, {simulated['runs']:,} runs of the same run (seed {simulated['seed']}) where the "
            f"exact figure is beyond the bounds ({simulated['why']}); 95 % intervals ({currency}): {shown}"]


def signed(value, currency):
    return "-" if value is None else f"{value:+,.2f} {currency}"


def percent(q):
    return f"{100 * q:g} %"


def figures_lines(figures, currency, wait):
    """The outcomes with their mean nets, the spread, the session's length."""
    lines = [f"  {'outcome':<12} {'chance':>8} {'mean net':>14}  what it means"]
    for name in OUTCOMES:
        entry = figures["outcomes"][name]
        lines.append(f"  {name:<12} {100 * entry['chance']:6.2f} % {signed(entry['mean_net'], currency):>14}  "
                     f"{OUTCOME_MEANINGS[name]}")
    quantiles = ", ".join(f"{percent(q)} {value:,.2f}" for q, value in figures["final_balance_quantiles"].items())
    lines.append(f"  spread: final balance {quantiles} {currency}; ended at the loss floor (to the cent) in "
                 f"{100 * figures['at_loss_floor']:.2f} % of runs; standard deviation of the net "
                 f"{figures['net_sd']:,.2f} {currency}, of the bets {figures['bets_sd']:,.2f}")
    bets = ", ".join(f"{percent(q)} {n:,}" for q, n in figures["bets_quantiles"].items())
    seconds = figures["table_seconds"]
    times = ", ".join(f"{percent(q)} {duration_text(seconds[q])}" for q in figures["bets_quantiles"])
    about = "about " if wait else ""
    lines.append(f"  session length: {figures['bets']:,.2f} bets on average ({bets}); at the table "
                 f"{about}{duration_text(seconds['mean'])} on average ({about}{times})")
    if figures.get("simulated"):
        lines.append(f"  the spread and the length's quantiles (and the outcomes' mean nets) are simulated: "
                     f"{figures['simulated']['runs']:,} runs of this run; their 95 % intervals below, at *")
        lines += simulated_lines(figures["progression"], figures, currency)
    return lines


def side_by_side_lines(both, currency):
    """Both progressions for the same settings: {progression: figures or reason}."""
    names = list(both)
    marked = any(not isinstance(figures, str) and figures.get("simulated") for figures in both.values())
    lines = [f"{EVERY_PROGRESSION}, the same settings (exact" + ("; * simulated, below):" if marked else "):"),
             f"  {'':<26}" + " ".join(f"{name:>16}" + ("  " if marked else "") for name in names).rstrip()]

    def row(label, cell, *keys):
        values = []
        for name in names:
            figures = both[name]
            simulated = not isinstance(figures, str) and set(keys) & set(figures.get("simulated", {}).get(
                "intervals", ()))
            mark = " *" if simulated else "  " if marked else ""
            values.append(("-" if isinstance(figures, str) else cell(figures)).rjust(16) + mark)
        lines.append((f"  {label:<26}" + " ".join(values)).rstrip())

    for outcome in OUTCOMES:
        row(f"{outcome} (chance)", lambda f, o=outcome: f"{100 * f['outcomes'][o]['chance']:.2f} %",
            f"{outcome} chance")
    row("net per run", lambda f: f"{f['net']:+,.2f}", "net")
    row("standard deviation, net", lambda f: f"{f['net_sd']:,.2f}", "net_sd")
    row("staked per run", lambda f: f"{f['staked']:,.2f}", "staked")
    row("bets per run", lambda f: f"{f['bets']:,.2f}", "bets")
    row("bets, median / 90 %", lambda f: f"{f['bets_quantiles'][0.5]:,} / {f['bets_quantiles'][0.9]:,}",
        "bets 50 %", "bets 90 %")
    row("ended at the loss floor", lambda f: f"{100 * f['at_loss_floor']:.2f} %", "at_loss_floor")
    for name in names:
        if isinstance(both[name], str):
            lines.append(f"  {name}: exact odds unavailable: {both[name]}")
        else:
            lines += simulated_lines(name, both[name], currency)
    lines.append(f"  (amounts in {currency})")
    return lines


def loss_limit_curve(base_unit, balance, goal, max_loss, option, table_limit, budget_seconds=0.5,
                     played_chance=None):
    """The StepCurve of the chance against the loss limit, from the first
    stake up to the balance, `max_loss` (the one played) among them."""
    low = min(balance, max(0.01, first_stake(base_unit)))
    return step_curve(round(100 * low), round(100 * balance), max_loss,
                      lambda limit: (base_unit, balance, goal, limit, option, table_limit), budget_seconds,
                      played_chance=played_chance)


def target_rows(chips, target, balance, goal, option, table_limit, wait, spin_seconds, no_bet=lambda chip: None):
    """For --target: per chip value, the smallest loss limit whose exact
    chance of the goal reaches `target` (didired_odds.loss_limit_for), with
    that run's chance, expected net, bets and table time; None where none
    reaches it (`reason` says why when the module refused)."""
    import didired_odds

    rows = []
    for chip in chips:
        row = {"chip": chip, "loss_limit": None, "chance": None, "net": None, "bets": None, "table_seconds": None,
               "reason": None}
        try:
            limit = didired_odds.loss_limit_for(target, chip, balance, goal, option, table_limit)
        except (MemoryError, ValueError, TypeError, OverflowError) as error:
            row["reason"] = str(error) or type(error).__name__
            limit = None
        if limit is not None:
            odds, reason = odds_or_reason(chip, balance, goal, limit, option, table_limit)
            if odds is None:
                row["reason"] = reason
            else:
                row.update(loss_limit=limit, chance=odds["Won"], net=odds["net"], bets=odds["bets"],
                           table_seconds=table_seconds(odds["bets"], odds, wait, spin_seconds))
        elif row["reason"] is None:
            row["reason"] = "no loss limit up to the balance reaches it"
        rows.append(row)
    return rows


def target_lines(rows, target, currency, option, table_limit):
    lines = [f"the smallest loss limit for a {100 * target:g} % chance of the goal, by chip value ({option}, table "
             f"limit {table_limit} per number; exact):",
             f"  {'chip':>8} {'loss limit':>12} {'chance':>8} {'net per run':>12} {'bets':>9}  at the table"]
    for row in rows:
        if row["loss_limit"] is None:
            lines.append(f"  {row['chip']:>8} {'none':>12}  {row['reason']}")
        else:
            lines.append(f"  {row['chip']:>8} {row['loss_limit']:>12,.2f} {100 * row['chance']:6.2f} % "
                         f"{row['net']:>+12,.2f} {row['bets']:>9,.2f}  {duration_text(row['table_seconds'])}")
    lines.append(f"  (amounts in {currency})")
    return lines
