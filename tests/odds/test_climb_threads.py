"""The Martingale's distribution on whole cents climbs its rounds in parts
of the runs' band, side by side on a team of C++ threads where its price
says they gain: the whole answer is the one-thread answer to the last bit
on any number of threads (DIDIRED_ODDS_THREADS), for bands of many parts,
for runs that end at the loss floor (the band's cells below the floor end)
and under a table limit; Ctrl-C ends it within the climb. The answer shows the push in its bets' quantiles
alone, so the parts are also run on random rounds against one pass over
the whole round, in any order and on threads, bit for bit
(tests/native/climb_parts_check.cpp)."""

import os
import subprocess

import didired_odds
import pytest

from interrupted_child import assert_answered_within_the_call
from processor_paths import runs_avx2
from standin_host.project_paths import BUILD_DIR

# (amounts, table_limit): bands of several parts each, from a start far
# above the loss floor, and from one near it, where most runs end there.
WIDE_BANDS = {
    "a wide band": ((0.01, 5000, 1000, 2000), None),
    "at the loss floor": ((0.01, 4000, 2000, 300), None),
    "a narrow loss limit": ((0.01, 2000, 1000, 150), None),
    "table limit": ((0.01, 40000, 8000, 20000), 20),
}
THREADS = [2, 3, 8, 15]


def answer(monkeypatch, threads, amounts, limit):
    monkeypatch.setenv("DIDIRED_ODDS_THREADS", str(threads))
    return repr(didired_odds.distribution(*amounts, option="Martingale", table_limit=limit))


@pytest.mark.skipif((os.cpu_count() or 1) < 2, reason="the climb takes no more threads than the machine's cores")
@pytest.mark.parametrize("name", WIDE_BANDS)
def test_the_climb_is_priced_faster_on_threads(monkeypatch, name):
    # Otherwise the team is never taken, and the answers below say nothing
    # of it.
    amounts, limit = WIDE_BANDS[name]
    seconds = {}
    for threads in (1, 4):
        monkeypatch.setenv("DIDIRED_ODDS_THREADS", str(threads))
        seconds[threads] = didired_odds.cost(*amounts, table_limit=limit, operation="distribution")["seconds"]
    assert seconds[4] < seconds[1]


@pytest.mark.parametrize("name", WIDE_BANDS)
def test_every_number_of_threads_gives_the_one_thread_answer(monkeypatch, name):
    amounts, limit = WIDE_BANDS[name]
    alone = answer(monkeypatch, 1, amounts, limit)
    for threads in THREADS:
        assert answer(monkeypatch, threads, amounts, limit) == alone, f"{threads} threads"


CHECKER = BUILD_DIR / "climb_parts_check"
BUILDS = ["portable", pytest.param("avx2", marks=pytest.mark.skipif(not runs_avx2(), reason="the processor runs no AVX2"))]


@pytest.mark.parametrize("build", BUILDS)
@pytest.mark.parametrize("seed", [1, 2026])
def test_the_parts_write_one_pass_s_bits_in_any_order(build, seed):
    if not CHECKER.exists():
        pytest.skip(f"{CHECKER} is not built")
    child = subprocess.run([str(CHECKER), build, str(seed), "300"], capture_output=True, text=True, timeout=300,
                           env={k: v for k, v in os.environ.items() if k != "LD_PRELOAD"})
    assert child.returncode == 0, child.stderr
    said = child.stdout.splitlines()
    assert len(said) == 300
    differing = [(k, line) for k, line in enumerate(said) if line != "same"]
    assert not differing, f"rounds of seed {seed}: {differing[:5]}"


def test_ctrl_c_ends_the_climb_on_threads():
    # A third into the call is within the climb's rounds.
    assert_answered_within_the_call("lambda: didired_odds.distribution(0.01, 40000, 8000, 20000)",
                                    DIDIRED_ODDS_THREADS="4")
