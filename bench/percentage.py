"""Benchmark: Didired_Percentage against the same computation in plain
Python, and the bare cost of the draws.

Prints nanoseconds per simulated spin for the module and for plain Python,
nanoseconds per draw of a bare C++ MT19937 randint(0, 36) loop, and the
ratios. Both estimates start from the same seed and must give the same
answer. A benchmark, not a test: it never fails on a slow machine.

    .venv/bin/python bench/percentage.py [--seed N] [--repeat N]
"""

import argparse
import pathlib
import random
import subprocess
import sys
import time

ROOT = pathlib.Path(__file__).resolve().parent.parent
sys.path[:0] = [str(ROOT / "build"), str(ROOT / "standin"), str(ROOT / "tests")]

import Didired  # noqa: E402
import reference  # noqa: E402

ARGS = (0.1, 1000, 100, 500)


def count_spins(seed):
    """The number of spins of the estimate: one random.randint call each."""
    calls = 0
    original = random.randint

    def counting(a, b):
        nonlocal calls
        calls += 1
        return original(a, b)

    random.seed(seed)
    random.randint = counting
    try:
        Didired.Didired_Percentage(*ARGS, None, True)
    finally:
        random.randint = original
    return calls


def timed(function, seed, repeat):
    best = None
    for _ in range(repeat):
        random.seed(seed)
        start = time.perf_counter()
        answer = function(*ARGS, None, True)
        elapsed = time.perf_counter() - start
        best = elapsed if best is None or elapsed < best else best
    return answer, best


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--seed", type=int, default=2026)
    parser.add_argument("--repeat", type=int, default=5, help="runs of the module's estimate (the best counts)")
    parser.add_argument("--draws", type=int, default=10**7)
    args = parser.parse_args()

    spins = count_spins(args.seed)
    native_answer, native_time = timed(Didired.Didired_Percentage, args.seed, args.repeat)
    plain_answer, plain_time = timed(reference.Didired_Percentage, args.seed, 1)
    if native_answer != plain_answer:
        sys.exit(f"answers differ: module {native_answer}, plain Python {plain_answer}")
    bare = subprocess.run([str(ROOT / "build" / "bare_draws"), str(args.draws)], capture_output=True, text=True,
                          check=True).stdout.split()
    bare_ns = float(bare[0])

    native_ns = native_time / spins * 1e9
    plain_ns = plain_time / spins * 1e9
    print(f"Didired_Percentage{ARGS + (None, True)} = {native_answer} % ({spins} spins in 10000 runs)")
    print(f"  module:        {native_ns:8.2f} ns per spin   ({native_time * 1e3:.1f} ms, best of {args.repeat})")
    print(f"  plain Python:  {plain_ns:8.2f} ns per spin   ({plain_time * 1e3:.1f} ms)")
    print(f"  bare draws:    {bare_ns:8.2f} ns per draw    (best of 5 rounds of {args.draws} MT19937 randint(0, 36) draws in C++)")
    print(f"  plain Python / module:  {plain_ns / native_ns:7.1f}x")
    print(f"  module / bare draw:     {native_ns / bare_ns:7.2f}x")


if __name__ == "__main__":
    main()
