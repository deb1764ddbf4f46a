"""Figures of a run from simulated runs of that very run, where its exact
spread is beyond what the exact-odds module answers in the job's time.

The runs follow the live run's own rules (the strategy's loop: its stakes,
credits, tests and outcomes, both progressions, the table limit) in whole
cents, all runs side by side, one bet a step (numpy). Every amount the run
rounds to the cent is a whole number of cents here; the tests the run makes
on its floating-point balance (the goal line, the loss floor, the stake
against the table limit, the lost test) are made on the same doubles the
run holds (cents / 100 is the double round(x, 2) gives). The draws come
from a generator seeded by the job's seed, the progression and the base
unit: the same --seed gives the same figures.

Priced before it starts: the runs are as many as SIMULATED_BETS allows at
the run's expected bets (exact where known, else from a first batch), at
most RUNS; and the steps are bounded, at 30 times the expected bets (at
least 1,000), since a step costs about the same however few runs are still
going. A run beyond that bound makes the figures unavailable, never a
guess."""

import math

from .game import OUTCOMES, PROGRESSIONS, SIX_LINES, STRAIGHT_UP_NUMBERS, WHEEL_SIZE
from .intervals import mean_interval, wilson

RUNS = 10_000  # at most, as many as the strategy's own estimates
SIMULATED_BETS = 3_000_000  # at most, over all runs (about a quarter of a second)
FEWEST_RUNS = 1_000  # fewer runs than this tell too little: the figures are left out
PILOT_RUNS = 200


class SimulationRefused(Exception):
    """Why the simulated runs are left out (priced beyond the bound, a run too long)."""


# The progressions whose steps simulate() follows: each branch below is
# written for one of them, so a progression the module gains is refused here,
# at import, instead of being played by the other's rules.
SIMULATED_PROGRESSIONS = ("Martingale", "Fibonacci")
if set(SIMULATED_PROGRESSIONS) != set(PROGRESSIONS):
    raise ImportError(f"the simulated runs follow {SIMULATED_PROGRESSIONS}, the module plays {PROGRESSIONS}")

# No run holds this many cents (amounts are at most 10^9): a stake above it
# is never placed, and the steps end with the first such stake.
NEVER_STAKED = 10 ** 13


def stakes_of(option, base_cents):
    """The stake in cents at each step of the progression (16 base units
    first), up to the first that is never placed."""
    stakes, fibo = [16 * base_cents], [1, 1]
    while stakes[-1] <= NEVER_STAKED:
        if option == "Martingale":
            stakes.append(2 * stakes[-1] + 2 * base_cents)
        else:
            fibo.append(fibo[-1] + fibo[-2])
            stakes.append(fibo[len(stakes)] * 16 * base_cents)
    return stakes


def simulate(base_unit, balance, goal, max_loss, option, table_limit, runs, seed, max_bets):
    """(final balance cents, bets, staked cents, outcome index) arrays of `runs` runs."""
    import numpy

    base_cents, start = round(100 * base_unit), round(100 * balance)
    stakes = stakes_of(option, base_cents)
    levels = len(stakes)
    stake_cents = numpy.array(stakes, dtype=numpy.int64)
    stake_money = numpy.array([s / 100 for s in stakes])
    # The run's test of the stake against the table limit (None: no limit), level by level, in its rounding.
    limit_ok = numpy.array([table_limit is None or round(s / 100 / 16, 2) <= table_limit for s in stakes])
    goal_line, floor = balance + goal, balance - max_loss
    if option == "Martingale":
        number = numpy.array([36 * 2 ** c * base_cents for c in range(levels)], dtype=numpy.int64)
        six = numpy.array([3 * (stakes[c] - 6 * 2 ** c * base_cents) for c in range(levels)], dtype=numpy.int64)
    else:
        number = stake_cents // 16 * 36
        six = stake_cents // 16 * 30
    kind = numpy.zeros(WHEEL_SIZE, dtype=numpy.int8)  # 0 miss, 1 a straight-up number, 2 a six-line
    kind[list(STRAIGHT_UP_NUMBERS)] = 1
    kind[[n for line in SIX_LINES.values() for n in line]] = 2
    generator = numpy.random.default_rng([seed, PROGRESSIONS.index(option), base_cents])

    cents = numpy.full(runs, start, dtype=numpy.int64)
    level = numpy.zeros(runs, dtype=numpy.int64)
    last = numpy.full(runs, start, dtype=numpy.int64)  # the Fibonacci's balance at its last cycle's end
    bets = numpy.zeros(runs, dtype=numpy.int64)
    staked = numpy.zeros(runs, dtype=numpy.int64)
    alive = numpy.arange(runs)
    for _ in range(max_bets):
        money = cents[alive] / 100
        c = level[alive]
        going = (money < goal_line) & (money - stake_money[c] >= floor) & limit_ok[c]
        alive = alive[going]
        if not alive.size:
            break
        c = level[alive]
        stake = stake_cents[c]
        paid = kind[generator.integers(0, WHEEL_SIZE, alive.size)]
        credit = numpy.where(paid == 1, number[c], numpy.where(paid == 2, six[c], 0))
        after = cents[alive] - stake + credit
        cents[alive] = after
        bets[alive] += 1
        staked[alive] += stake
        hit = paid != 0
        if option == "Martingale":
            level[alive] = numpy.where(hit, 0, c + 1)
        else:
            ahead = hit & (after >= last[alive])
            last[alive] = numpy.where(ahead, after, last[alive])
            level[alive] = numpy.where(ahead, 0, numpy.where(hit, numpy.maximum(c - 1, 0), c + 1))
        if int(level[alive].max()) >= levels:
            raise SimulationRefused("a simulated run went beyond the progression's steps")
    else:
        raise SimulationRefused(f"a simulated run went on beyond {max_bets:,} bets")
    money, stake = cents / 100, stake_money[level]
    outcome = numpy.where(money >= goal_line, 0,
                          numpy.where((money < floor + stake) & (cents != start), 1,
                                      numpy.where(~limit_ok[level], 2, 3)))
    return cents, bets, staked, outcome


RESAMPLES = 200  # of the bootstrap


def sd_interval(values, picks):
    """A 95 % interval of the standard deviation of `values`: the 2.5 and
    97.5 percentiles of the sample standard deviations of the bootstrap
    resamples, each a row of `picks` (indices into `values`)."""
    import numpy

    spread = numpy.sort(values[picks].std(axis=1, ddof=1))
    return float(spread[4]), float(spread[194])


def order_interval(sorted_values, q):
    """A distribution-free 95 % interval of the q quantile: the order
    statistics around rank q n at the binomial's normal width."""
    n = len(sorted_values)
    half = 1.959963984540054 * math.sqrt(n * q * (1 - q))
    low, high = max(0, math.floor(n * q - half) - 1), min(n - 1, math.ceil(n * q + half))
    return sorted_values[low], sorted_values[high]


def simulated_figures(base_unit, balance, goal, max_loss, option, table_limit, *, seed, expected_bets=None,
                      bets_quantiles=(0.5, 0.9, 0.99), balance_quantiles=(0.01, 0.1, 0.5, 0.9, 0.99)):
    """The run's figures from simulated runs, each with its 95 % interval:
    {"runs", "seed", "outcomes": {name: {"chance", "interval", "mean_net",
    "mean_net_interval"}}, "bets"/"staked"/"net" (mean, interval), "net_sd",
    "bets_sd" (with bootstrap intervals), "bets_quantiles",
    "final_balance_quantiles" (with order intervals), "at_loss_floor",
    "final_balances"}. Raises SimulationRefused."""
    import numpy

    if expected_bets is None:
        _, pilot, _, _ = simulate(base_unit, balance, goal, max_loss, option, table_limit, PILOT_RUNS, seed,
                                  SIMULATED_BETS // PILOT_RUNS)
        expected_bets = max(1.0, float(pilot.mean()))
    runs = min(RUNS, int(SIMULATED_BETS / max(1.0, expected_bets)))
    if runs < FEWEST_RUNS:
        raise SimulationRefused(f"{FEWEST_RUNS:,} simulated runs of {expected_bets:,.0f} bets each are beyond the "
                                f"job's {SIMULATED_BETS:,} simulated bets")
    cents, bets, staked, outcome = simulate(base_unit, balance, goal, max_loss, option, table_limit, runs, seed,
                                            max(1_000, int(30 * expected_bets)))
    net = (cents - round(100 * balance)) / 100
    figures = {"runs": runs, "seed": seed, "outcomes": {}}
    for index, name in enumerate(OUTCOMES):
        chosen = outcome == index
        count = int(chosen.sum())
        mean, low, high = mean_interval(net[chosen].tolist()) if count else (None, None, None)
        figures["outcomes"][name] = {"chance": count / runs, "interval": wilson(count, runs), "mean_net": mean,
                                     "mean_net_interval": None if mean is None else (low, high)}
    for key, values in (("bets", bets), ("staked", staked / 100), ("net", net)):
        mean, low, high = mean_interval(values.tolist())
        figures[key] = {"mean": mean, "interval": (low, high)}
    resample = numpy.random.default_rng([seed, 1 + PROGRESSIONS.index(option)])
    picks = resample.integers(0, runs, (RESAMPLES, runs))
    for key, values in (("net_sd", net), ("bets_sd", bets.astype(float))):
        figures[key] = {"value": float(values.std(ddof=1)), "interval": sd_interval(values, picks)}
    ordered_bets, ordered_balances = numpy.sort(bets).tolist(), numpy.sort(cents / 100).tolist()
    figures["bets_quantiles"] = {q: {"value": int(numpy.quantile(bets, q, method="inverted_cdf")),
                                     "interval": order_interval(ordered_bets, q)} for q in bets_quantiles}
    figures["final_balance_quantiles"] = {
        q: {"value": float(numpy.quantile(cents / 100, q, method="inverted_cdf")),
            "interval": order_interval(ordered_balances, q)} for q in balance_quantiles}
    floor_cents = round(100 * (balance - max_loss))
    at_floor = int((cents <= floor_cents).sum())
    figures["at_loss_floor"] = {"chance": at_floor / runs, "interval": wilson(at_floor, runs)}
    values, counts = numpy.unique(cents, return_counts=True)
    figures["final_balances"] = [(v / 100, c / runs) for v, c in zip(values.tolist(), counts.tolist())]
    return figures
