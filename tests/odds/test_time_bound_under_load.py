"""The time bound counts the processor time a solve works, not the time on
the wall: on a processor shared with busy processes a solve that works
within the bound is answered, however long it waits for its turn."""

import math
import os
import subprocess
import sys

import pytest

import didired_odds
from standin_host.project_paths import BUILD_DIR

import measured_child

BURNER = "import os, sys\nos.sched_setaffinity(0, {int(sys.argv[1])})\nwhile True: pass\n"

# Sweeps of chains whose cycles can lose, given up only when they pass the
# bound (checked as they go); a few seconds of work each, far from 10.
SWEPT = {
    "odds, sweeps": ("odds", (0.003, 1000, 100, 500)),
    "distribution, sweeps and push": ("distribution", (0.003, 1000, 100, 500)),
}


def answered(operation, answer):
    if operation == "odds":  # as the exact chain gives it (test_odds_bounds.py)
        return answer["Won"] == 0.7399068562714539
    return sum(answer["final_balances"].values()) == pytest.approx(1, abs=1e-12)


@pytest.mark.skipif(not hasattr(os, "sched_setaffinity"), reason="no processor affinity on this system")
@pytest.mark.skipif(bool(os.environ.get("DIDIRED_PRELOAD")),
                    reason="under the sanitizers the bound is twenty times wider: minutes of waiting to pass it")
@pytest.mark.parametrize("operation, amounts", SWEPT.values(), ids=SWEPT.keys())
def test_a_solve_that_waits_for_its_processor_is_not_given_up(monkeypatch, operation, amounts):
    # Priced on the one thread the solve is given.
    monkeypatch.setenv("DIDIRED_ODDS_THREADS", "1")
    price = didired_odds.cost(*amounts, operation=operation)["seconds"]
    assert 1 < price < 5
    # Pinned with the solve to one processor, n busy processes leave it a
    # share of 1 / (n + 1): its time on the wall passes the bound by far
    # (13 s for the price) while its work stays within it.
    burners = math.ceil(13 / price) - 1
    processor = min(os.sched_getaffinity(0))
    busy = [subprocess.Popen([sys.executable, "-c", BURNER, str(processor)]) for _ in range(burners)]
    try:
        call = measured_child.measured(BUILD_DIR, operation, amounts, threads=1, processor=processor, timeout=240)
    finally:
        for process in busy:
            process.kill()
            process.wait()
    said = f"{call.seconds:.1f} s on the wall, {call.worked:.1f} s of work: {call.said[:200]}"
    assert call.refusal is None and answered(operation, call.answer), said
