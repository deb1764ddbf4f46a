"""How fast the stand-in host's page server answers /status while a run
plays: the server on a free port of 127.0.0.1 with temporary data folders,
a run that goes on for longer than the measurement, and a steady load of
requests (open loop: each request leaves at its own time, whether the ones
before it have been answered or not). Prints the latency percentiles, idle
and with the run playing.

    ./tools/build
    .venv/bin/python bench/page_status.py [--rate 100] [--seconds 10]

Not a test: it prints figures.
"""

import argparse
import concurrent.futures
import http.client
import json
import os
import pathlib
import re
import signal
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = pathlib.Path(__file__).resolve().parents[1]
BUILD_DIR = pathlib.Path(os.environ.get("DIDIRED_BUILD_DIR", ROOT / "build"))

# A run far longer than the measurement: 10 misses in a row before every bet.
LONG_RUN = {"option_menu_strategy": "Didired", "option_menu_zeruviv_your_option": "Martingale",
            "option_menu_zeruviv_your_scan": "10", "base_unit": "0.1", "goal": "100", "max_loss": "500",
            "lumoraPick_center": ""}


def request(port, method, path, body=None, headers=None):
    connection = http.client.HTTPConnection("127.0.0.1", port, timeout=30)
    try:
        connection.request(method, path, body=body, headers={"Host": f"127.0.0.1:{port}", **(headers or {})})
        answer = connection.getresponse()
        return answer.status, answer.read()
    finally:
        connection.close()


def load(port, rate, seconds):
    """Latencies in ms of rate*seconds GETs of /status sent at a steady
    rate, and how many failed."""
    count = int(rate * seconds)
    begin = time.perf_counter() + 0.1

    def one(index):
        moment = begin + index / rate
        time.sleep(max(0.0, moment - time.perf_counter()))
        sent = time.perf_counter()
        status, body = request(port, "GET", "/status")
        took = (time.perf_counter() - sent) * 1000
        return took, status == 200 and json.loads(body)["state"] in ("idle", "running")

    with concurrent.futures.ThreadPoolExecutor(max_workers=32) as pool:
        results = list(pool.map(one, range(count)))
    return [took for took, _ in results], sum(not good for _, good in results)


def percentile(values, share):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(share * len(ordered)))]


def report(what, latencies, failed):
    print(f"{what}: {len(latencies)} requests, {failed} failed; ms: median {statistics.median(latencies):.2f}, "
          f"p90 {percentile(latencies, 0.90):.2f}, p99 {percentile(latencies, 0.99):.2f}, "
          f"max {max(latencies):.2f}")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--rate", type=float, default=100, help="requests a second")
    parser.add_argument("--seconds", type=float, default=10, help="seconds of load, idle and with the run")
    args = parser.parse_args()
    with tempfile.TemporaryDirectory() as folder:
        folder = pathlib.Path(folder)
        env = dict(os.environ, DIDIRED_STANDIN_DATA=str(folder / "host-data"), APPDATA=str(folder / "appdata"),
                   PYTHONPATH=os.pathsep.join([str(BUILD_DIR), str(ROOT / "standin")]))
        server = subprocess.Popen([sys.executable, "-m", "standin_host.page_server", "--port", "0", "--no-browser",
                                   "--seed", "7"], stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                                  env=env)
        try:
            line = server.stdout.readline()
            match = re.search(r"http://127\.0\.0\.1:(\d+)/", line)
            if not match:
                sys.exit(f"the server did not start: {line}{server.stderr.read()}")
            port = int(match.group(1))
            report("idle", *load(port, args.rate, args.seconds))
            _, page = request(port, "GET", "/")
            token = re.search(rb'<meta name="didired-token" content="([^"]+)">', page).group(1).decode()
            status, answer = request(port, "POST", "/start", json.dumps({"form": LONG_RUN, "balance": "1000"}),
                                     {"Origin": f"http://127.0.0.1:{port}", "X-Didired-Token": token,
                                      "Content-Type": "application/json"})
            if not json.loads(answer).get("ok"):
                sys.exit(f"the run did not start: {answer!r}")
            time.sleep(0.5)
            latencies, failed = load(port, args.rate, args.seconds)
            _, body = request(port, "GET", "/status")
            figures = json.loads(body)
            report("with a run playing", latencies, failed)
            print(f"the run meanwhile: state {figures['state']}, {figures['spins']} spins")
        finally:
            server.send_signal(signal.SIGINT)
            server.wait(timeout=30)


if __name__ == "__main__":
    main()
