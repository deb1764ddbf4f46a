"""Benchmark: the exact odds (didired_odds.odds) against the estimate they
replace (Didired.Didired_Percentage, 10000 simulated runs), and the growth
of their cost with the range of balances.

Prints, best of --repeat:
- odds(0.1, 1000, 100, 500) against one Didired_Percentage of the same
  settings (goal: no dearer);
- odds(1, 1000, 100, 500, option="Fibonacci") against ten of those
  estimates (goal: no dearer);
- odds(0.01, 10000, 1000, 5000) (goal: under 1 second) against its estimate;
- a chain beyond the bound, refused in a child interpreter: its time and
  the child's peak memory (goal: within a second, under 2 GB);
- the cost as the range of balances (goal + max_loss) doubles, for each
  progression.
A benchmark, not a test: it never fails on a slow machine.

    .venv/bin/python bench/odds.py [--repeat N] [--build DIR]
"""

import argparse
import os
import pathlib
import random
import resource
import subprocess
import sys
import time

ROOT = pathlib.Path(__file__).resolve().parent.parent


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

CHILD = """
import resource, sys, time
sys.path.insert(0, sys.argv[1])
import didired_odds
start = time.perf_counter()
try:
    didired_odds.odds(*{amounts!r})
except MemoryError as error:
    print(time.perf_counter() - start, resource.getrusage(resource.RUSAGE_SELF).ru_maxrss, error, sep="\\t")
"""


def refusal(build):
    child = subprocess.run([sys.executable, "-c", CHILD.format(amounts=REFUSED), str(build)], capture_output=True,
                           text=True, check=True)
    seconds, peak_kib, message = child.stdout.strip().split("\t")
    return float(seconds), int(peak_kib) * 1024, message


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--repeat", type=int, default=5, help="timings per figure; the best counts (default 5)")
    parser.add_argument("--build", type=pathlib.Path,
                        default=pathlib.Path(os.environ.get("DIDIRED_BUILD_DIR", ROOT / "build")),
                        help="the build folder with the modules (default build/, or $DIDIRED_BUILD_DIR)")
    args = parser.parse_args()
    if args.repeat < 1:
        parser.error("--repeat must be at least 1")
    if not any(args.build.glob("didired_odds*")):
        parser.error(f"no didired_odds module in {args.build}: build it first (./tools/build)")
    sys.path[:0] = [str(args.build), str(ROOT / "standin")]
    import Didired
    import didired_odds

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
    _, ten = best_time(lambda: estimate(Didired, amounts, 10), max(1, args.repeat // 2))
    row("Fibonacci 1, 1000, 100, 500 / ten estimates", fibonacci_time, ten, "ratio <= 1")
    print(f"{'':<4}Won {100 * fibonacci['Won']:.4f} %")

    big = (0.01, 10000, 1000, 5000)
    big_odds, big_time = best_time(lambda: didired_odds.odds(*big), args.repeat)
    big_estimate, big_estimate_time = best_time(lambda: estimate(Didired, big), 1)
    row("Martingale 0.01, 10000, 1000, 5000 / one estimate", big_time, big_estimate_time, "odds < 1 s")
    print(f"{'':<4}Won {100 * big_odds['Won']:.4f} %, the estimate {big_estimate} %")

    seconds, peak, message = refusal(args.build)
    print(f"refused {REFUSED}: {seconds * 1e3:.2f} ms, child's peak memory {peak / 2 ** 20:.1f} MiB"
          f"   goal: < 1 s, < 2 GB")
    print(f"{'':<4}{message}")

    print("\ncost against the range of balances (goal + max_loss), goal:loss 1:5")
    for option, base_unit, ranges in (("Martingale", 0.01, (600, 1200, 2400, 4800, 9600, 19200)),
                                      ("Fibonacci", 1, (150, 300, 600, 1200, 2400))):
        previous = None
        for span in ranges:
            goal, max_loss = span / 6, span * 5 / 6
            _, seconds = best_time(
                lambda: didired_odds.odds(base_unit, 10 * span, goal, max_loss, option=option),
                max(1, args.repeat // 2))
            growth = f"x{seconds / previous:5.2f}" if previous else ""
            print(f"  {option:<10} base unit {base_unit:<5} range {span:>6}: {seconds * 1e3:10.2f} ms  {growth}")
            previous = seconds


if __name__ == "__main__":
    main()
