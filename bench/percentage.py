"""Benchmark: Didired_Percentage on each path of the batched draws that this
processor runs, against the same computation in plain Python, and the bare
floors of the draws alone.

Prints, for the work unit Didired_Percentage(0.1, 1000, 100, 500, None,
True): nanoseconds per simulated spin of the module on each path (best and
worst of --repeat runs; the path is chosen when the module loads, so each
is timed in a child interpreter with DIDIRED_SIMD set), of the plain Python
statement, and of the bare draw loops (bench/bare_draws.cpp: the fastest
vectorised one, and the scalar one), with the ratios; and the search over
eight chip values against eight estimates. Every path must give the plain
statement's answer. A benchmark, not a test: it never fails on a slow machine.

    .venv/bin/python bench/percentage.py [--seed N] [--repeat N]
"""

import argparse
import contextlib
import io
import json
import os
import pathlib
import platform
import random
import subprocess
import sys
import time
import types

ROOT = pathlib.Path(__file__).resolve().parent.parent
BUILD = pathlib.Path(os.environ.get("DIDIRED_BUILD_DIR", ROOT / "build"))
sys.path[:0] = [str(BUILD), str(ROOT / "standin"), str(ROOT / "tests")]

ARGS = (0.1, 1000, 100, 500)
CHIPS = [0.1, 0.2, 0.5, 1, 2, 5, 10, 25]


def paths_here():
    if platform.machine().lower() not in ("x86_64", "amd64"):
        return ["scalar"]
    flags = set()
    with contextlib.suppress(OSError):
        for line in pathlib.Path("/proc/cpuinfo").read_text().splitlines():
            if line.startswith("flags"):
                flags = set(line.split(":", 1)[1].split())
                break
    return (["avx2"] if {"avx2", "popcnt", "bmi1"} <= flags else []) + ["sse2", "scalar"]


def timings(function, seed, repeat):
    """The answer and every run's time in seconds."""
    times = []
    for _ in range(repeat):
        random.seed(seed)
        start = time.perf_counter()
        answer = function()
        times.append(time.perf_counter() - start)
    return answer, times


def child(seed, repeat):
    """Times the module on the path this interpreter loaded; prints JSON."""
    import Didired

    answer, times = timings(lambda: Didired.Didired_Percentage(*ARGS, None, True), seed, repeat)
    Didired.Rotaplay = types.SimpleNamespace(get_base_units=lambda casino, table, currency: CHIPS)
    with contextlib.redirect_stdout(io.StringIO()):
        _, search = timings(lambda: Didired.Didired_Optimal_Base_Unit("c", "t", "EUR", *ARGS[1:], None), seed,
                            max(1, repeat // 2))
    _, estimates = timings(lambda: [Didired.Didired_Percentage(c, *ARGS[1:], None, True) for c in CHIPS], seed,
                           max(1, repeat // 2))
    print(json.dumps({"answer": answer, "times": times, "search": min(search), "estimates": min(estimates)}))


def count_spins(seed):
    """The number of spins of the estimate: one random.randint call each."""
    import Didired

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


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--seed", type=int, default=2026)
    parser.add_argument("--repeat", type=int, default=9, help="runs of the module's estimate per path")
    parser.add_argument("--draws", type=int, default=10**7, help="results per round of the bare draw loops")
    parser.add_argument("--child", action="store_true", help=argparse.SUPPRESS)
    args = parser.parse_args()
    if args.repeat < 1 or args.draws < 1:
        parser.error("--repeat and --draws must be at least 1")
    if args.child:
        return child(args.seed, args.repeat)

    bare_program = BUILD / "bare_draws"
    if not bare_program.exists():
        sys.exit(f"percentage.py: {bare_program} is missing: build the developer tools (./tools/build)")
    import statement_modules  # the statement file run as the module

    statement = statement_modules.didired()
    print("counting spins ...", file=sys.stderr, flush=True)
    spins = count_spins(args.seed)
    print("plain Python ...", file=sys.stderr, flush=True)
    plain_answer, plain_times = timings(lambda: statement.Didired_Percentage(*ARGS, None, True), args.seed, 1)
    plain_ns = min(plain_times) / spins * 1e9

    modules = {}
    for path in paths_here():
        print(f"module, {path} path ...", file=sys.stderr, flush=True)
        run = subprocess.run([sys.executable, __file__, "--child", "--seed", str(args.seed), "--repeat",
                              str(args.repeat)], env=dict(os.environ, DIDIRED_SIMD=path), capture_output=True,
                             text=True)
        if run.returncode != 0:
            sys.exit(f"percentage.py: the {path} path failed: {run.stderr.strip().splitlines()[-1:]}")
        modules[path] = json.loads(run.stdout)
        if modules[path]["answer"] != plain_answer:
            sys.exit(f"answers differ: {path} path {modules[path]['answer']}, plain Python {plain_answer}")

    print("bare draws ...", file=sys.stderr, flush=True)
    bare = {}
    for line in subprocess.run([str(bare_program), str(args.draws)], capture_output=True, text=True,
                               check=True).stdout.splitlines():
        name, ns, _ = line.split()
        bare[name] = float(ns)
    vector_floor_name = next(p for p in paths_here() if p in bare)
    vector_floor, scalar_floor = bare[vector_floor_name], bare["scalar-loop"]

    print(f"Didired_Percentage{ARGS + (None, True)} = {plain_answer} % ({spins} spins in 10000 runs)")
    for path, m in modules.items():
        best, worst = (t / spins * 1e9 for t in (min(m["times"]), max(m["times"])))
        print(f"  module, {path:6} path: {best:6.2f} ns per spin best, {worst:6.2f} worst of {len(m['times'])};"
              f"  plain Python / module {plain_ns / best:6.1f}x;  module / bare {vector_floor_name} draws"
              f" {best / vector_floor:5.2f}x")
    print(f"  plain Python:        {plain_ns:8.2f} ns per spin")
    for name, ns in bare.items():
        print(f"  bare draws, {name:11}: {ns:6.2f} ns per result (best of 5 rounds of {args.draws})")
    print(f"  module's fastest path / bare scalar loop: {min(min(m['times']) for m in modules.values()) / spins * 1e9 / scalar_floor:5.2f}x")
    for path, m in modules.items():
        print(f"  search over {len(CHIPS)} chip values, {path:6} path: {m['search'] * 1e3:7.1f} ms;"
              f" {len(CHIPS)} estimates {m['estimates'] * 1e3:7.1f} ms ({m['search'] / m['estimates']:.2f}x)")


if __name__ == "__main__":
    main()
