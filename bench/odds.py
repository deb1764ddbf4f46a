"""Benchmark: the exact odds (didired_odds.odds) against the estimate they
replace (Didired.Didired_Percentage, 10000 simulated runs), and the growth
of their cost with the range of balances.

Prints, best of --repeat:
- odds(0.1, 1000, 100, 500) against one Didired_Percentage of the same
  settings (goal: no dearer);
- odds(1, 1000, 100, 500, option="Fibonacci") against one of those
  estimates (goal: within 3 times);
- odds(0.01, 10000, 1000, 5000) (goal: under 1 second) against its estimate;
- a chain beyond the bound, refused in a child interpreter: its time and
  the child's peak memory (goal: within 10 ms, nothing built), and the
  slowest refusals found over random settings of every operation, each
  timed from the call in a child of its own (goal: within 10 ms);
- the settings that were slow or unbounded, each in a child interpreter:
  its time, the peak of its memory beyond the interpreter's own against
  the price cost() gives (goal: accepted ones within 10 s and within 1.5
  times their price, refused ones within 10 ms with their figures);
- Ctrl-C 0.3 s into long solves: how long the call takes to end (goal:
  within 0.2 s);
- the cost as the range of balances (goal + max_loss) doubles, for each
  progression, with the largest growth per doubling (goal for Fibonacci: at
  most 3 times per doubling);
- the planner: distribution() against odds() of the same settings (goal:
  within 50 times, or 0.25 s, whichever is more) and against its price,
  the same over settings drawn at random and over Martingale settings of a
  fraction of a cent (goal: 0.5 to 2), and
  loss_limit_for() of a few settings against one estimate of the work unit;
- measured against priced per engine (the Martingale's pass and sweeps,
  the Fibonacci's levels and sweeps) and per operation (distribution,
  loss_limit_for, best_base_unit), each in a child: seconds (goal: 0.5 to
  2) and peak memory (goal: within 1.5 either way);
- measured against priced over random settings of every operation, both
  progressions, with and without a table limit, sub-cent and wide, on one
  thread and on all (goal: seconds 0.5 to 2, peak within 1.5 either way),
  and the same over small settings, the calls priced from 20 us to 2 ms
  (goal: seconds 0.5 to 2);
- the Fibonacci levels solve's reach in 1 s (goal: 30,000 base units of
  range, goal plus loss limit);
- the speed-up of the Fibonacci levels solve, best_base_unit and
  loss_limit_for with threads (DIDIRED_ODDS_THREADS), their answers the
  same on every count;
- with --searches only: loss_limit_for measured against its price for its
  target over random settings (goal: 0.5 to 2; refusals within 10 ms), the
  slowest refusals found, and
  the searches on 1 to all threads: speed-up, measured/priced and peak;
- the main thread's longest stall (a 5 ms sleep) while a long solve runs in
  another thread (goal: < 100 ms).
A benchmark, not a test: it never fails on a slow machine.

    .venv/bin/python bench/odds.py [--repeat N] [--build DIR] [--distribution | --prices | --searches]
"""

import argparse
import ast
import os
import pathlib
import pickle
import random
import signal
import subprocess
import sys
import time

ROOT = pathlib.Path(__file__).resolve().parent.parent
sys.path.insert(0, str(ROOT / "tests"))
import measured_child  # noqa: E402  (the tests' measurer of one call in a child)


# The planner's distribution against the odds: small settings, the README's
# at several chips, and long runs over wide chains; (amounts, option) or
# (amounts, option, table_limit).
DISTRIBUTION_SETTINGS = (
    ((1, 100, 10, 50), "Martingale"), ((1, 100, 10, 50), "Fibonacci"),
    ((0.1, 100, 10, 50), "Martingale"), ((0.1, 100, 10, 50), "Fibonacci"),
    ((1, 1000, 100, 500), "Martingale"), ((1, 1000, 100, 500), "Fibonacci"),
    ((0.25, 1000, 100, 500), "Martingale"), ((0.25, 1000, 100, 500), "Fibonacci"),
    ((0.1, 1000, 100, 500), "Martingale"), ((0.1, 1000, 100, 500), "Fibonacci"),
    ((0.1, 1000, 10, 900), "Fibonacci"),
    ((0.01, 1, 100, 1), "Martingale"), ((0.01, 6000, 100, 500), "Martingale"),
    ((0.01, 10000, 1000, 5000), "Martingale"), ((0.004, 100, 10, 50), "Martingale"),
    ((0.05, 1000, 100, 500), "Fibonacci"), ((0.003, 600, 50, 300), "Martingale"),
    ((0.003, 1000, 100, 500), "Martingale"), ((0.003, 10, 2, 4), "Fibonacci"),
    # The Martingale's push over wide chains, its sweeps at a fraction of a cent.
    ((0.01, 20000, 5000, 10000), "Martingale"), ((0.01, 100000, 20000, 50000), "Martingale"),
    ((0.001, 100, 1, 100), "Martingale"), ((0.003, 100, 40, 80), "Martingale"),
    # The Fibonacci at a fraction of a cent (pushed to the run's end), and
    # under a table limit (its cycle starts pushed on threads).
    ((0.003, 8.6, 0.43, 0.43), "Fibonacci", 100), ((0.002, 8.6, 0.9, 7.74), "Fibonacci"),
    ((0.002, 50, 0.54, 10.0), "Fibonacci", 1), ((0.002, 50, 0.54, 50), "Fibonacci", 5),
    ((0.003, 10, 3.09, 0.5), "Fibonacci"), ((0.25, 2365, 319, 2153), "Fibonacci", 1),
)


def best_time(function, repeat):
    best, answer = None, None
    for _ in range(repeat):
        start = time.perf_counter()
        answer = function()
        elapsed = time.perf_counter() - start
        best = elapsed if best is None or elapsed < best else best
    return answer, best


def estimate(Didired, amounts, times=1):
    random.seed(2026)
    for _ in range(times):
        answer = Didired.Didired_Percentage(*amounts, None, True)
    return answer


REFUSED = (0.01, 10 ** 9, 10 ** 8, 5 * 10 ** 8)

def refusal(build):
    call = measured_child.measured(build, "odds", REFUSED)
    return call.seconds, call.high_water, call.refusal[1] if call.refusal else call.said


# The slowest refusals found over random settings of every operation: (operation,
# arguments, options, threads, what it took before: at 52b8f0b, or at the commit
# named). Each is timed in a child
# of its own from the call to the refusal, nothing priced before it in that
# child (a price figured first would leave its walks known to the call).
SLOW_REFUSALS = (
    ("loss_limit_for", (0.5, 0.001, 50, 5.0), {"option": "Fibonacci"}, 1, "10.9 ms"),
    ("loss_limit_for", (0.3, 0.002, 50, 15.0), {"option": "Fibonacci"}, 1, "13-17 ms"),
    ("loss_limit_for", (0.3, 0.002, 3000, 15.0), {"option": "Fibonacci", "table_limit": 1}, 1, "16 ms"),
    ("loss_limit_for", (0.1, 0.002, 20, 20), {"option": "Fibonacci", "table_limit": 100}, None, "35-44 ms"),
    ("loss_limit_for", (0.3, 0.004, 50, 0.25), {"option": "Fibonacci"}, None, "11.5 ms"),
    ("best_base_unit", ([0.001, 0.002, 0.005, 0.01], 300, 30, 15), {"option": "Fibonacci", "table_limit": 100},
     None, "refused after 13.5 s of work"),
    ("distribution", (0.02, 100000, 100000, 50000), {"option": "Fibonacci", "table_limit": 7}, None, "94-109 ms"),
    ("distribution", (0.02, 100000, 10000, 20000), {"option": "Fibonacci", "table_limit": 7}, None, "23 ms"),
    ("distribution", (0.001, 300, 30, 15), {"option": "Fibonacci"}, 1, "12-14 ms"),
    ("distribution", (0.002, 1000, 10, 50), {"option": "Fibonacci", "table_limit": 7}, 1, "11-12 ms"),
    # Searches whose first guide prices them within the bounds and whose
    # second, four times as long, beyond them (the refinement is what tells).
    ("loss_limit_for", (0.7, 0.004, 8.6, 2), {"option": "Fibonacci", "table_limit": 1}, 1, "18 ms at 7709cf0"),
    ("loss_limit_for", (0.7, 0.004, 8.6, 2), {"option": "Fibonacci", "table_limit": 7}, None, "25 ms at 7709cf0"),
    ("loss_limit_for", (0.7, 0.009, 10, 2), {"option": "Fibonacci", "table_limit": 7}, None, "21 ms at 7709cf0"),
)

REFUSAL_CHILD = r"""
import pickle, sys, time
build, operation, arguments, options = pickle.loads(bytes.fromhex(sys.argv[1]))
sys.path.insert(0, build)
import didired_odds
start = time.perf_counter()
try:
    getattr(didired_odds, operation)(*arguments, **options)
    said = "answered"
except (MemoryError, ValueError) as error:
    said = f"{type(error).__name__}: {error}"
print(repr((time.perf_counter() - start, said)))
"""


def refusal_time(build, operation, arguments, options, threads, children=3):
    """The median of `children` children's times from the call to its
    refusal (or answer), and what it said."""
    env = dict(os.environ)
    env.pop("DIDIRED_ODDS_THREADS", None)
    if threads is not None:
        env["DIDIRED_ODDS_THREADS"] = str(threads)
    settings = pickle.dumps((str(build), operation, arguments, options)).hex()
    times, said = [], None
    for _ in range(children):
        child = subprocess.run([sys.executable, "-c", REFUSAL_CHILD, settings], capture_output=True, text=True,
                               env=env, check=True, timeout=120)
        seconds, said = ast.literal_eval(child.stdout)
        times.append(seconds)
    return sorted(times)[len(times) // 2], said


def slow_refusals(build):
    for operation, arguments, options, threads, before in SLOW_REFUSALS:
        seconds, said = refusal_time(build, operation, arguments, options, threads)
        limit = options.get("table_limit")
        print(f"  {operation:<15} {str(arguments):<44} {options['option'][:4]} limit {str(limit):<4} "
              f"threads {threads or 'all':<4} {seconds * 1e3:9.2f} ms   before: {before}")
        print(f"{'':<4}{said[:150]}")


# (amounts, option, what it did at 008a275)
ISSUE_CASES = [
    ((1, 256000, 2, 256000), "Fibonacci", "priced at 150 MiB, peaked at 793 MiB, 232 s"),
    ((1, 41244, 100, 41244), "Fibonacci", "436 s"),
    ((0.01, 100, 0.5, 200), "Fibonacci", "30 s"),
    ((0.01, 100, 0.5, 500), "Fibonacci", "243 s"),
    ((0.003, 1000, 100, 500), "Martingale", "5.2 s"),
    ((0.003, 10 ** 5, 10 ** 5, 95000), "Martingale", "1.95e7 states: refused after 5.9 s and 973 MB"),
    ((0.001, 10 ** 4, 10 ** 4, 9000), "Martingale", "1.9e6 balances, cycles that lose"),
    ((1, 10 ** 6, 2, 10 ** 6), "Fibonacci", "that shape, larger"),
    ((1, 2 * 10 ** 6, 2, 2 * 10 ** 6), "Fibonacci", "that shape, beyond 1 GiB"),
]


def measured(build, amounts, option):
    """odds() in a child: its time, its peak beyond what the interpreter held
    before, its price's bytes and seconds, and its chance of winning or its
    refusal."""
    call = measured_child.measured(build, "odds", amounts, {"option": option})
    answer = call.said if call.refusal else "Won %.6f" % call.answer["Won"]
    return call.seconds, call.peak, call.cost["bytes"], call.cost["seconds"], answer


INTERRUPTED = """
import sys, time
sys.path.insert(0, sys.argv[1])
import didired_odds
amounts, options = eval(sys.argv[2]), eval(sys.argv[3])
print("started", flush=True)
try:
    didired_odds.odds(*amounts, **options)
    print("finished", flush=True)
except KeyboardInterrupt:
    print("interrupted", flush=True)
"""

LONG_CASES = [
    ((0.1, 10 ** 6, 10 ** 5, 6 * 10 ** 5), "Martingale", "the one sweep of 1e7 balances"),
    ((0.003, 1000, 100, 500), "Martingale", "the sweeps of cycles that lose"),
    ((1, 384000, 6400, 32000), "Fibonacci", "6400 cycles by levels, in a pipeline of threads"),
]


def interrupted(build, amounts, option):
    child = subprocess.Popen([sys.executable, "-c", INTERRUPTED, str(build), repr(amounts),
                              repr({"option": option})], stdout=subprocess.PIPE, text=True)
    try:
        child.stdout.readline()
        time.sleep(0.3)
        sent = time.perf_counter()
        child.send_signal(signal.SIGINT)
        outcome = child.stdout.readline().strip()
        answered = time.perf_counter() - sent
        child.wait(timeout=60)
    finally:
        child.kill()
    return outcome, answered


# (label, operation, arguments, options, the arguments cost() takes)
PRICED_CASES = [
    ("Martingale pass", "odds", (0.1, 1000, 100, 500), {}, None),
    ("Martingale pass", "odds", (0.01, 100000, 10000, 160000), {}, None),
    ("Martingale pass", "odds", (0.01, 10 ** 6, 50000, 1500000), {}, None),
    ("Martingale sweeps", "odds", (0.003, 1000, 100, 500), {}, None),
    ("Martingale sweeps", "odds", (0.001, 100, 10, 50), {}, None),
    ("Martingale sweeps", "odds", (0.001, 50, 10, 300), {}, None),
    ("Martingale sweeps", "odds", (0.001, 50, 10, 700), {}, None),
    ("Fibonacci levels", "odds", (1, 1000, 100, 500), {"option": "Fibonacci"}, None),
    ("Fibonacci levels", "odds", (0.1, 1000, 100, 500), {"option": "Fibonacci"}, None),
    ("Fibonacci levels", "odds", (0.1, 12000, 200, 1000), {"option": "Fibonacci"}, None),
    ("Fibonacci levels", "odds", (0.01, 100, 0.5, 500), {"option": "Fibonacci"}, None),
    ("Fibonacci levels", "odds", (1, 256000, 2, 256000), {"option": "Fibonacci"}, None),
    ("Fibonacci sweeps", "odds", (0.003, 10, 2, 4), {"option": "Fibonacci"}, None),
    ("Fibonacci sweeps", "odds", (0.004, 8.6, 0.36, 8.6), {"option": "Fibonacci"}, None),
    ("Fibonacci sweeps", "odds", (0.004, 8.6, 0.36, 0.7), {"option": "Fibonacci"}, None),
    ("distribution", "distribution", (0.1, 1000, 100, 500), {}, None),
    ("distribution", "distribution", (1, 1000, 100, 500), {"option": "Fibonacci"}, None),
    ("loss_limit_for", "loss_limit_for", (0.5, 0.004, 8.6, 0.36), {"option": "Fibonacci"}, (0.004, 8.6, 0.36)),
    ("loss_limit_for", "loss_limit_for", (0.7, 0.1, 1000, 100), {"option": "Fibonacci"}, (0.1, 1000, 100)),
    ("loss_limit_for", "loss_limit_for", (0.7, 0.003, 300, 10), {}, (0.003, 300, 10)),
    ("best_base_unit", "best_base_unit", ([0.05, 0.1, 0.2, 0.5, 1, 2, 5], 1000, 100, 500), {"option": "Fibonacci"},
     None),
    ("best_base_unit", "best_base_unit", ([0.003, 0.005, 0.01, 0.1], 1000, 100, 500), {}, None),
]


# The Fibonacci levels solve on threads (a pipeline of cycles), the
# Martingale's sweeps of cycles that lose (a pipeline of sweeps) and the
# distribution of a wide Martingale (its climb's rounds in parts on a team of
# threads), beside the searches.
THREAD_LABELS = ("Fibonacci levels on threads", "Martingale sweeps on threads", "Martingale climb on threads")
THREAD_CASES = [
    ("Fibonacci levels on threads", "odds", (0.1, 12000, 200, 1000), {"option": "Fibonacci"}, None),
    ("Fibonacci levels on threads", "odds", (0.1, 24000, 400, 2000), {"option": "Fibonacci"}, None),
    ("Martingale sweeps on threads", "odds", (0.003, 1000, 100, 500), {}, None),
    ("Martingale sweeps on threads", "odds", (0.001, 50, 10, 300), {}, None),
    ("Martingale climb on threads", "distribution", (0.01, 40000, 8000, 20000), {}, None),
    ("Martingale climb on threads", "distribution", (0.01, 100000, 20000, 50000), {}, None),
]


def priced_call(build, operation, arguments, options, priced_arguments, threads=None):
    """One call of any operation in a child, against the price cost() gives
    that operation (a search for a loss limit priced for its target): its
    time, its peak beyond what the interpreter held before, the price's
    seconds and bytes, and its answer or refusal."""
    priced_options = {"target": arguments[0]} if operation == "loss_limit_for" else None
    call = measured_child.measured(build, operation, arguments, options, priced_arguments, threads,
                                   priced_options=priced_options)
    answer = "%s: %s" % (call.refusal[0], call.refusal[1][:100]) if call.refusal else repr(call.answer)[:60]
    return call.seconds, call.peak, call.cost["seconds"], call.cost["bytes"], answer


STALLED = """
import sys, threading, time
sys.path.insert(0, sys.argv[1])
import didired_odds
call = eval(sys.argv[2])
done = threading.Event()
threading.Thread(target=lambda: (call(), done.set())).start()
longest, start = 0.0, time.perf_counter()
while not done.is_set():
    before = time.perf_counter()
    time.sleep(0.005)
    longest = max(longest, time.perf_counter() - before)
print(time.perf_counter() - start, longest)
"""

STALL_CASES = [
    "didired_odds.odds(0.003, 1000, 100, 500)",
    "didired_odds.odds(0.1, 12000, 200, 1000, option='Fibonacci')",
    "didired_odds.best_base_unit([0.05, 0.1, 0.2, 0.5, 1], 1000, 100, 500, option='Fibonacci')",
    "didired_odds.loss_limit_for(0.7, 0.1, 1000, 100, option='Fibonacci')",
    "didired_odds.distribution(1, 1000, 100, 500, option='Fibonacci')",
]


def stall(build, call):
    child = subprocess.run([sys.executable, "-c", STALLED, str(build), f"lambda: {call}"], capture_output=True,
                           text=True, check=True)
    seconds, longest = child.stdout.split()
    return float(seconds), float(longest)


def distribution_section(didired_odds, args):
    print("  distribution against odds() of the same settings (goal: within 50 times, or 0.25 s, whichever is "
          "more; never refused where odds() answers within 1 s), and against its price "
          "(cost(..., operation='distribution'); goal: 0.5 to 2 above a few ms)")
    for amounts, option, *limit in DISTRIBUTION_SETTINGS:
        options = {"option": option, "table_limit": limit[0] if limit else None}
        _, odds_seconds = best_time(lambda: didired_odds.odds(*amounts, **options), args.repeat)
        price = didired_odds.cost(*amounts, **options, operation="distribution")["seconds"]
        try:
            answer, seconds = best_time(lambda: didired_odds.distribution(*amounts, **options), args.repeat)
            said = f"bets {answer['bets_quantiles']}"
            goal = "met" if seconds <= max(50 * odds_seconds, 0.25) else "MISSED"
        except (ValueError, MemoryError) as error:
            seconds, said = float("nan"), f"refused: {type(error).__name__}: {str(error)[:60]}"
            goal = "MISSED" if odds_seconds <= 1 else "-"
        if limit:
            option = f"{option} limit {limit[0]}"
        print(f"  {option:<20} {str(amounts):<24} odds {odds_seconds * 1e3:9.2f} ms  distribution "
              f"{seconds * 1e3:9.2f} ms x{seconds / odds_seconds:7.1f} ({goal:>6})  priced {price:8.3f} s "
              f"x{seconds / price if price else float('nan'):5.2f}   {said}")


def measure_distributions(didired_odds, settings, label):
    """distribution() of each (amounts, options) measured against its price,
    for the calls priced from 5 ms to 2 s; those outside 0.5 to 2 named."""
    ratios, outside = [], []
    for amounts, options in settings:
        try:
            price = didired_odds.cost(*amounts, **options, operation="distribution")["seconds"]
        except (ValueError, MemoryError, TypeError):
            continue
        if not 0.005 <= price <= 2:
            continue
        start = time.perf_counter()
        try:
            didired_odds.distribution(*amounts, **options)
        except (ValueError, MemoryError) as error:
            outside.append((amounts, options, f"{type(error).__name__}: {str(error)[:60]}"))
            continue
        ratio = (time.perf_counter() - start) / price
        ratios.append(ratio)
        if not 0.5 <= ratio <= 2:
            outside.append((amounts, options, f"x{ratio:.2f} of {price:.3f} s"))
    ratios.sort()
    if ratios:
        print(f"  {label}{len(ratios)} calls priced 5 ms to 2 s: measured/priced from x{ratios[0]:.2f} to "
              f"x{ratios[-1]:.2f}, median x{ratios[len(ratios) // 2]:.2f}; outside 0.5 to 2: {len(outside)}")
    for amounts, options, said in outside:
        print(f"    {options.get('option', 'Martingale'):<10} {str(amounts):<26} "
              f"limit {options['table_limit']}: {said}")


def distribution_campaign(didired_odds, draws=60, seed=22):
    """Settings drawn at random (the same each run), both progressions."""
    draw = random.Random(seed)
    settings = []
    for _ in range(draws):
        amounts = (draw.choice([0.003, 0.005, 0.01, 0.02, 0.05, 0.1, 0.25, 0.5, 1]), draw.randint(10, 3000),
                   draw.randint(1, 500), draw.randint(1, 3000))
        options = {"option": draw.choice(["Martingale", "Fibonacci"]),
                   "table_limit": draw.choice([None, None, 1, 5, 100])}
        settings.append((amounts, options))
    measure_distributions(didired_odds, settings, "")


def sub_cent_campaign(didired_odds, draws=40, seed=24):
    """Martingale settings of a fraction of a cent drawn at random (the same
    each run), with and without a table limit, whose cycles can lose (their
    spread is solved by sweeps)."""
    draw = random.Random(seed)
    settings = []
    for _ in range(draws):
        balance = draw.choice([1, 10, 50, 100, 300, 1000])
        amounts = (draw.choice([0.001, 0.002, 0.003, 0.004, 0.006, 0.007, 0.009]), balance,
                   round(balance * draw.choice([0.01, 0.05, 0.1, 0.3, 1]), 2),
                   round(balance * draw.choice([0.05, 0.2, 0.5, 1]), 2))
        settings.append((amounts, {"table_limit": draw.choice([None, None, 1, 5, 100])}))
    measure_distributions(didired_odds, settings, "Martingale at a fraction of a cent, ")


def drawn_calls(build, draw, draws, base_units, balances, lowest, highest):
    """Calls drawn at random across the operations, both progressions,
    with and without a table limit, on one thread and on all, each in a
    child: for those answered and priced from `lowest` to `highest` seconds,
    (seconds measured/priced, peak measured/priced, operation, options,
    arguments, threads, price's seconds, price's bytes). The time is the
    calling thread's processor time on one thread, the time on the wall on
    all; the peak's ratio is 1 where the price is below 4 MiB."""
    rows = []
    for _ in range(draws):
        base_unit = draw.choice(base_units)
        balance = draw.choice(balances)
        amounts = (base_unit, balance, round(balance * draw.choice([0.01, 0.05, 0.1, 0.3]), 2),
                   round(balance * draw.choice([0.05, 0.2, 0.5, 1]), 2))
        options = {"option": draw.choice(["Martingale", "Fibonacci"]),
                   "table_limit": draw.choice([None, None, 1, 7, 100])}
        operation = draw.choice(["odds", "odds", "distribution", "loss_limit_for", "best_base_unit"])
        threads = draw.choice([1, None])
        arguments = amounts
        if operation == "loss_limit_for":
            arguments = (draw.choice([0.3, 0.5, 0.7, 0.9]), *amounts[:3])
        elif operation == "best_base_unit":
            arguments = ([base_unit, 2 * base_unit, 5 * base_unit], *amounts[1:])
        priced = arguments[1:] if operation == "loss_limit_for" else arguments
        priced_options = {"target": arguments[0]} if operation == "loss_limit_for" else None
        try:
            call = measured_child.measured(build, operation, arguments, options, priced, threads, timeout=60,
                                           priced_options=priced_options)
        except RuntimeError:
            continue  # refused by cost() itself (an argument out of range)
        price = call.cost["seconds"]
        if call.refusal or not lowest <= price <= highest:
            continue
        spent = call.worked if threads == 1 else call.seconds
        # A peak of a few MiB is the allocator's and the interpreter's as much as the call's.
        peak = call.peak / call.cost["bytes"] if call.cost["bytes"] >= 4 * 2 ** 20 else 1.0
        rows.append((spent / price, peak, operation, options, arguments, threads, price, call.cost["bytes"]))
    return rows


def print_drawn(rows, priced):
    for label, index, low, high in (("seconds", 0, 0.5, 2), ("peak", 1, 1 / 1.5, 1.5)):
        ratios = sorted(r[index] for r in rows)
        if ratios:
            outside = sum(not low <= r <= high for r in ratios)
            print(f"  {len(ratios)} calls priced {priced}, {label} measured/priced: from x{ratios[0]:.2f} to "
                  f"x{ratios[-1]:.2f}, quartiles x{ratios[len(ratios) // 4]:.2f} x{ratios[len(ratios) // 2]:.2f} "
                  f"x{ratios[3 * len(ratios) // 4]:.2f}; outside {low:.2g} to {high:.2g}: {outside}")
    for seconds, peak, operation, options, arguments, threads, price, size in rows:
        if not (0.5 <= seconds <= 2 and 1 / 1.5 <= peak <= 1.5):
            print(f"    x{seconds:5.2f} of {price * 1e3:8.3f} ms  x{peak:5.2f} of {size / 2 ** 20:7.1f} MiB  "
                  f"{operation:<15} {options['option']:<10} "
                  f"limit {str(options['table_limit']):<5} threads {threads or 'all':<4} {arguments}")


def price_campaign(build, draws=120, seed=23):
    """Settings drawn at random (the same each run) across the operations,
    sub-cent and wide, each call in a child against its price (drawn_calls),
    for the calls priced from 5 ms to 3 s."""
    rows = drawn_calls(build, random.Random(seed), draws, [0.001, 0.003, 0.004, 0.01, 0.05, 0.1, 0.5, 1],
                       [0.5, 8.6, 100, 1000, 30000], 5e-3, 3)
    print_drawn(rows, "5 ms to 3 s")


def small_call_campaign(build, draws=160, seed=25):
    """Small settings drawn at random (the same each run) across the
    operations, each call in a child against its price (drawn_calls), for
    the calls priced from 20 us to 2 ms: what every call pays beside its
    solve counts here."""
    rows = drawn_calls(build, random.Random(seed), draws, [0.05, 0.1, 0.25, 0.5, 1, 2, 5],
                       [1, 10, 50, 100, 300, 1000], 20e-6, 2e-3)
    print_drawn(rows, "20 us to 2 ms")


def search_campaign(build, draws=80, seed=24):
    """loss_limit_for over settings drawn at random (the same each run), both
    progressions, with and without a table limit, sub-cent and wide, targets
    from 0.1 to 0.99, on one thread and on all, each call in a child against
    cost(..., target=..., operation="loss_limit_for"): its processor time (one
    thread) or its time (all threads) against the price's seconds, for the
    calls priced from 5 ms to 3 s; refusals by their time (goal: within 10 ms)."""
    import didired_odds
    try:
        didired_odds.cost(1, 100, 10, target=0.5, operation="loss_limit_for")
        by_target = True
    except TypeError:
        by_target = False  # a build whose price is the same for every target
    draw = random.Random(seed)
    rows, refusals = [], []
    for _ in range(draws):
        base_unit = draw.choice([0.001, 0.003, 0.004, 0.01, 0.02, 0.05, 0.1, 0.25, 0.5, 1])
        balance = draw.choice([0.5, 8.6, 50, 100, 300, 1000, 3000, 30000])
        goal = round(balance * draw.choice([0.01, 0.05, 0.1, 0.3]), 2)
        options = {"option": draw.choice(["Martingale", "Fibonacci"]),
                   "table_limit": draw.choice([None, None, 1, 7, 100])}
        target = draw.choice([0.1, 0.3, 0.5, 0.7, 0.8, 0.9, 0.95, 0.99])
        threads = draw.choice([1, None])
        try:
            call = measured_child.measured(build, "loss_limit_for", (target, base_unit, balance, goal), options,
                                           (base_unit, balance, goal), threads, timeout=120,
                                           priced_options={"target": target} if by_target else None)
        except RuntimeError:
            continue  # refused by cost() itself (an argument out of range)
        price = call.cost["seconds"]
        if call.refusal:
            refusals.append((call.seconds, price, call.refusal[0], options, target, (base_unit, balance, goal)))
            continue
        if not 5e-3 <= price <= 3:
            continue
        spent = call.worked if threads == 1 else call.seconds
        rows.append((spent / price, price, options, target, (base_unit, balance, goal), threads, call.answer))
    ratios = sorted(r[0] for r in rows)
    if ratios:
        inside = sum(0.5 <= r <= 2 for r in ratios)
        print(f"  {len(ratios)} searches priced 5 ms to 3 s, measured/priced from x{ratios[0]:.2f} to "
              f"x{ratios[-1]:.2f}, quartiles x{ratios[len(ratios) // 4]:.2f} x{ratios[len(ratios) // 2]:.2f} "
              f"x{ratios[3 * len(ratios) // 4]:.2f}; within 0.5 to 2: {inside} of {len(ratios)}")
    for ratio, price, options, target, amounts, threads, answer in rows:
        if not 0.5 <= ratio <= 2:
            print(f"    x{ratio:5.2f} of {price:6.3f} s  {options['option']:<10} limit {str(options['table_limit']):<5}"
                  f" threads {threads or 'all':<4} target {target:<5} {amounts} -> {answer}")
    if refusals:
        slowest = max(r[0] for r in refusals)
        print(f"  {len(refusals)} refused, the slowest in {slowest * 1e3:.2f} ms (goal: within 10 ms)")
    for seconds, price, kind, options, target, amounts in refusals:
        if seconds > 0.01:
            print(f"    {seconds * 1e3:8.1f} ms {kind} priced {price:.3g} s  {options['option']:<10} "
                  f"limit {options['table_limit']} target {target} {amounts}")


# The searches with threads: a few long ones of each kind.
SEARCH_THREAD_CASES = [
    ("loss_limit_for", (0.7, 0.1, 1000, 100), {"option": "Fibonacci"}, (0.1, 1000, 100)),
    ("loss_limit_for", (0.95, 0.1, 1000, 100), {"option": "Fibonacci"}, (0.1, 1000, 100)),
    ("loss_limit_for", (0.5, 0.004, 8.6, 0.36), {"option": "Fibonacci"}, (0.004, 8.6, 0.36)),
    ("loss_limit_for", (0.7, 0.003, 300, 10), {}, (0.003, 300, 10)),
    ("loss_limit_for", (0.9, 0.01, 3000, 100), {}, (0.01, 3000, 100)),
    ("loss_limit_for", (0.9, 0.05, 1000, 100), {"option": "Fibonacci", "table_limit": 7}, (0.05, 1000, 100)),
    ("best_base_unit", ([0.05, 0.1, 0.2, 0.5, 1, 2, 5], 1000, 100, 500), {"option": "Fibonacci"}, None),
    ("best_base_unit", ([0.003, 0.005, 0.01, 0.1], 1000, 100, 500), {}, None),
    ("best_base_unit", ([0.01, 0.02, 0.05, 0.1, 0.25, 0.5, 1, 2], 30000, 1500, 15000), {}, None),
    ("best_base_unit", ([1, 2, 5], 30000, 1500, 15000), {}, None),
]


def search_threads(build):
    """The searches on 1, 2, 4, 8 and all threads, each in a child: time,
    speed-up over one thread, time and peak against the price's; the answers
    the same on every count."""
    thread_counts = sorted({1, 2, 4, 8, os.cpu_count() or 1})
    for operation, arguments, options, priced_arguments in SEARCH_THREAD_CASES:
        base, answers, peaks, prices = None, set(), [], []
        line = f"  {operation:<15} {str(arguments)[:44]:<44} {options.get('option', 'Martingale')[:4]}"
        for threads in thread_counts:
            seconds, peak, price_seconds, price_bytes, answer = priced_call(build, operation, arguments, options,
                                                                            priced_arguments, threads)
            base = base or seconds
            answers.add(answer)
            prices.append(f"x{seconds / price_seconds:.2f}")
            peaks.append(f"x{peak / price_bytes:.2f}" if price_bytes >= 4 * 2 ** 20 else "-")
            line += f"  {threads}: {seconds:6.3f} s x{base / seconds:4.2f}"
        print(line + ("   same answers" if len(answers) == 1 else f"   ANSWERS DIFFER: {answers}")
              + f"   measured/priced {' '.join(prices)}, peak {' '.join(peaks)}")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--repeat", type=int, default=5, help="timings per figure; the best counts (default 5)")
    parser.add_argument("--build", type=pathlib.Path,
                        default=pathlib.Path(os.environ.get("DIDIRED_BUILD_DIR", ROOT / "build")),
                        help="the build folder with the modules (default build/, or $DIDIRED_BUILD_DIR)")
    parser.add_argument("--prices", action="store_true",
                        help="only the campaign of random settings, measured against their prices")
    parser.add_argument("--searches", action="store_true",
                        help="only the searches: loss_limit_for measured against priced over random settings, "
                             "and the searches' speed-up with threads")
    parser.add_argument("--distribution", action="store_true",
                        help="only the planner's distribution against odds() and against its price")
    args = parser.parse_args()
    if args.repeat < 1:
        parser.error("--repeat must be at least 1")
    if not any(args.build.glob("didired_odds*")):
        parser.error(f"no didired_odds module in {args.build}: build it first (./tools/build)")
    sys.path[:0] = [str(args.build), str(ROOT / "standin")]
    import Didired
    import didired_odds
    if args.prices:
        print("measured / priced over random settings, each in a child (goal: seconds 0.5 to 2, peak 1/1.5 to 1.5)")
        price_campaign(args.build)
        print("\nmeasured / priced over small settings, each in a child (goal: seconds 0.5 to 2)")
        small_call_campaign(args.build)
        return
    if args.searches:
        print("loss_limit_for measured / priced over random settings, each in a child (goal: 0.5 to 2)")
        search_campaign(args.build)
        print("\nthe slowest refusals found, each in a child: time from the call to the refusal, median of 3 "
              "(goal: < 10 ms)")
        slow_refusals(args.build)
        print("\nthe searches with threads (DIDIRED_ODDS_THREADS), each in a child: time and speed-up")
        search_threads(args.build)
        return
    if args.distribution:
        print(f"the planner's distribution, best of {args.repeat}")
        distribution_section(didired_odds, args)
        distribution_campaign(didired_odds)
        sub_cent_campaign(didired_odds)
        return

    def row(label, seconds, against=None, goal=None):
        line = f"{label:<52} {seconds * 1e3:10.2f} ms"
        if against is not None:
            line += f"   {against * 1e3:10.2f} ms   ratio {seconds / against:6.3f}"
        if goal is not None:
            line += f"   goal: {goal}"
        print(line)

    print(f"{'':<52} {'odds':>13}   {'estimate':>13}")
    amounts = (0.1, 1000, 100, 500)
    odds, odds_time = best_time(lambda: didired_odds.odds(*amounts), args.repeat)
    percentage, one = best_time(lambda: estimate(Didired, amounts), args.repeat)
    row("Martingale 0.1, 1000, 100, 500 / one estimate", odds_time, one, "ratio <= 1")
    print(f"{'':<4}Won {100 * odds['Won']:.4f} %, the estimate {percentage} %")

    fibonacci, fibonacci_time = best_time(lambda: didired_odds.odds(1, 1000, 100, 500, option="Fibonacci"),
                                          args.repeat)
    row("Fibonacci 1, 1000, 100, 500 / one estimate", fibonacci_time, one, "ratio <= 3")
    print(f"{'':<4}Won {100 * fibonacci['Won']:.4f} %")

    big = (0.01, 10000, 1000, 5000)
    big_odds, big_time = best_time(lambda: didired_odds.odds(*big), args.repeat)
    big_estimate, big_estimate_time = best_time(lambda: estimate(Didired, big), 1)
    row("Martingale 0.01, 10000, 1000, 5000 / one estimate", big_time, big_estimate_time, "odds < 1 s")
    print(f"{'':<4}Won {100 * big_odds['Won']:.4f} %, the estimate {big_estimate} %")

    seconds, peak, message = refusal(args.build)
    print(f"refused {REFUSED}: {seconds * 1e3:.2f} ms, child's peak memory {peak / 2 ** 20:.1f} MiB"
          f"   goal: < 10 ms, nothing built")
    print(f"{'':<4}{message}")
    print("the slowest refusals found, each in a child: time from the call to the refusal, median of 3 "
          "(goal: < 10 ms)")
    slow_refusals(args.build)

    print("\nthe largest settings, each in a child: time, peak beyond the interpreter's own / price")
    for amounts, option, before in ISSUE_CASES:
        seconds, peak, price, priced, answer = measured(args.build, amounts, option)
        ratio = f"x{peak / price:4.2f}" if answer.startswith("Won") else ""
        print(f"  {option:<10} {str(amounts):<30} {seconds * 1e3:10.2f} ms (priced {priced:8.3f} s)"
              f"  {peak / 2 ** 20:8.1f} MiB / {price / 2 ** 20:8.1f} MiB {ratio:>6}   before: {before}")
        print(f"{'':<4}{answer[:160]}")

    print("\nCtrl-C 0.3 s into a long solve: the call ends after   goal: < 200 ms")
    for amounts, option, what in LONG_CASES:
        outcome, answered = interrupted(args.build, amounts, option)
        print(f"  {option:<10} {str(amounts):<30} {answered * 1e3:8.1f} ms  {outcome} ({what})")

    print("\ncost against the range of balances (goal + max_loss), goal:loss 1:5")
    for option, base_unit, ranges in (("Martingale", 0.01, (600, 1200, 2400, 4800, 9600, 19200)),
                                      ("Fibonacci", 1, (150, 300, 600, 1200, 2400, 4800, 9600))):
        previous, growths = None, []
        for span in ranges:
            goal, max_loss = span / 6, span * 5 / 6
            _, seconds = best_time(
                lambda: didired_odds.odds(base_unit, 10 * span, goal, max_loss, option=option),
                max(1, args.repeat // 2))
            growth = f"x{seconds / previous:5.2f}" if previous else ""
            if previous:
                growths.append(seconds / previous)
            print(f"  {option:<10} base unit {base_unit:<5} range {span:>6}: {seconds * 1e3:10.2f} ms  {growth}")
            previous = seconds
        # The small ranges take microseconds, their growth is noise: the last doublings tell.
        print(f"  {option:<10} growth per doubling over the last three: x{max(growths[-3:]):5.2f} at most"
              + ("   (near 4 by its method)" if option == "Fibonacci" else ""))

    print(f"\nthe planner, best of {args.repeat}, against one estimate of the work unit "
          f"Didired_Percentage(0.1, 1000, 100, 500, None, True) ({one * 1e3:.2f} ms)")
    distribution_section(didired_odds, args)
    distribution_campaign(didired_odds)
    sub_cent_campaign(didired_odds)
    for target, amounts, option in ((0.9, (1, 100, 10), "Martingale"), (0.7, (1, 100, 10), "Fibonacci"),
                                    (0.7, (1, 1000, 100), "Martingale"), (0.7, (1, 1000, 100), "Fibonacci"),
                                    (0.7, (0.1, 100, 10), "Fibonacci")):
        answer, seconds = best_time(lambda: didired_odds.loss_limit_for(target, *amounts, option=option),
                                    args.repeat)
        price = didired_odds.cost(*amounts, option=option, operation="loss_limit_for", target=target)["seconds"]
        print(f"  loss_limit_for {target} {option:<10} {str(amounts):<16} {seconds * 1e3:10.2f} ms   "
              f"x{seconds / one:7.2f} of the work unit, priced {price * 1e3:8.2f} ms x{seconds / price:5.2f}   {answer}")

    print("\nmeasured / priced, each in a child (goal: seconds 0.5 to 2, peak 1/1.5 to 1.5)")
    for label, operation, arguments, options, priced_arguments in PRICED_CASES:
        seconds, peak, price_seconds, price_bytes, answer = priced_call(args.build, operation, arguments, options,
                                                                  priced_arguments)
        refused = answer.startswith(("ValueError", "MemoryError"))
        times = "refused" if refused else f"x{seconds / price_seconds:5.2f}"
        memory = "" if refused else f"x{peak / price_bytes:5.2f}"
        print(f"  {label:<18} {str(arguments)[:44]:<44} {seconds:8.3f} s / {price_seconds:8.3f} s {times:>8}"
              f"   {peak / 2 ** 20:7.1f} / {price_bytes / 2 ** 20:7.1f} MiB {memory:>6}")
        if refused:
            print(f"{'':<4}{answer[:150]} (in {seconds * 1e3:.2f} ms)")

    print("\nmeasured / priced over random settings (processor time on one thread, time on all)")
    price_campaign(args.build)
    print("measured / priced over small settings (the same)")
    small_call_campaign(args.build)

    print("\nthe Fibonacci levels solve's reach in 1 s (base unit 1, goal:loss 1:5; goal: 30,000 units of range)")
    reach = 0
    for span in (12000, 18000, 24000, 30000, 36000):
        amounts = (1, 10 * span, span / 6, span * 5 / 6)
        try:
            _, seconds = best_time(lambda: didired_odds.odds(*amounts, option="Fibonacci"), 1)
        except (MemoryError, ValueError) as error:
            print(f"  range {span:>6}: {type(error).__name__}: {str(error)[:90]}")
            continue
        if seconds <= 1:
            reach = span
        print(f"  range {span:>6}: {seconds * 1e3:10.2f} ms")
    print(f"  within 1 s up to a range of {reach} base units (of those tried)")
    for amounts in ((0.1, 24000, 400, 2000), (1, 384000, 6400, 32000)):
        try:
            _, seconds = best_time(lambda: didired_odds.odds(*amounts, option="Fibonacci"), 1)
            print(f"  Fibonacci {str(amounts):<28} {seconds * 1e3:10.2f} ms")
        except (MemoryError, ValueError) as error:
            print(f"  Fibonacci {str(amounts):<28} {type(error).__name__}: {str(error)[:90]}")

    print("\nwith threads (DIDIRED_ODDS_THREADS), each in a child: time and speed-up; the answers the same")
    thread_counts = sorted({1, 2, 4, 8, os.cpu_count() or 1})
    for label, operation, arguments, options, priced_arguments in THREAD_CASES + PRICED_CASES:
        if operation not in ("best_base_unit", "loss_limit_for") and label not in THREAD_LABELS:
            continue
        base, answers = None, set()
        line = f"  {operation:<15} {str(arguments)[:40]:<40}"
        for threads in thread_counts:
            seconds, _, _, _, answer = priced_call(args.build, operation, arguments, options, priced_arguments, threads)
            base = base or seconds
            answers.add(answer)
            line += f"  {threads}: {seconds:6.3f} s x{base / seconds:4.2f}"
        print(line + ("   same answers" if len(answers) == 1 else f"   ANSWERS DIFFER: {answers}"))

    print("\nthe main thread's longest 5 ms sleep while another thread solves (goal: < 100 ms)")
    for call in STALL_CASES:
        try:
            seconds, longest = stall(args.build, call)
            print(f"  {call[13:]:<86} {seconds:7.3f} s, longest sleep {longest * 1e3:7.2f} ms")
        except subprocess.CalledProcessError as error:
            print(f"  {call[13:]:<86} failed: {error.stderr.strip()[-120:]}")

if __name__ == "__main__":
    main()
