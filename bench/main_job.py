"""Benchmark: the main job's own overhead, each case a whole job in a child
interpreter (tools/play.py, as tools/main runs it after the build), with
its records, e-mails and report in a folder of its own.

Prints the best and the worst wall time of --repeat runs of each case, with
its goal:
- --help, and refusals (a setting, a path, a casino): within 0.3 s (the
  chart library loads only when a chart is drawn; --help solves nothing);
- the default run (--seed 7 --no-window): within 1 s;
- --runs 2000 --seed 7: within 3 s (no e-mail without --mail);
- --runs 2000 --seed 7 --mail, for comparison (one e-mail a run).
A benchmark, not a test: it never fails on a slow machine.

    .venv/bin/python bench/main_job.py [--repeat N] [--build DIR]
"""

import argparse
import os
import pathlib
import subprocess
import sys
import tempfile
import time

ROOT = pathlib.Path(__file__).resolve().parents[1]
ENTRY = ROOT / "tools" / "play.py"

CASES = [
    ("--help", ["--help"], 0.3),
    ("refusal: a setting (--max-loss above the balance)", ["--max-loss", "500"], 0.3),
    ("refusal: a path (--report is a folder)", ["--report", "{folder}"], 0.3),
    ("refusal: --json over a host file", ["--json", "{folder}/host-data/records.csv"], 0.3),
    ("refusal: the casino the strategy does not serve", ["--casino", "quorvex", "--no-window"], 0.3),
    ("the default run", ["--seed", "7", "--no-window"], 1.0),
    ("--runs 2000 --seed 7", ["--runs", "2000", "--seed", "7"], 3.0),
    ("--runs 2000 --seed 7 --mail (one e-mail a run)", ["--runs", "2000", "--seed", "7", "--mail"], None),
]


def run_once(options, build):
    with tempfile.TemporaryDirectory(prefix="didired-bench-") as folder:
        data = pathlib.Path(folder) / "host-data"
        data.mkdir()
        command = [sys.executable, str(ENTRY), "--data-dir", str(data),
                   *[option.replace("{folder}", folder) for option in options]]
        env = dict(os.environ)
        env.pop("DISPLAY", None)
        env["DIDIRED_STANDIN_HEADLESS"] = "1"
        if build:
            env["DIDIRED_BUILD_DIR"] = str(pathlib.Path(build).resolve())
        started = time.perf_counter()
        done = subprocess.run(command, env=env, capture_output=True, text=True)
        return time.perf_counter() - started, done.returncode


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--repeat", type=int, default=3)
    parser.add_argument("--build", default=None, help="the build folder (default: DIDIRED_BUILD_DIR or the project's)")
    parser.add_argument("--only", default=None, help="only the cases whose name holds this text")
    args = parser.parse_args()
    print(f"{'case':<52} {'best':>7} {'worst':>7} {'goal':>6}  exit")
    for name, options, goal in CASES:
        if args.only and args.only not in name:
            continue
        times, codes = [], set()
        for _ in range(args.repeat):
            seconds, code = run_once(options, args.build)
            times.append(seconds)
            codes.add(code)
        verdict = "" if goal is None else ("  within" if min(times) <= goal else "  ABOVE")
        goal_text = "-" if goal is None else f"{goal:g} s"
        print(f"{name:<52} {min(times):6.2f}s {max(times):6.2f}s {goal_text:>6}  {','.join(map(str, sorted(codes)))}"
              f"{verdict}", flush=True)


if __name__ == "__main__":
    main()
