"""The Martingale's distribution on whole cents (its push climbs the landing
sums round by round) gives the same figures, to the last bit, on the
climb's portable build (DIDIRED_SIMD=scalar) as on the build the processor
is given by default (AVX2 where it runs it), each in a child interpreter
of its own, since the build is chosen once per process. The distribution
shows the push in its bets' quantiles alone, so the builds' passes are also
compared bit for bit on random rounds (tests/native/climb_pass_check.cpp)."""

import json
import os
import subprocess
import sys

import pytest

from processor_paths import forced_path_env, runs_avx2
from standin_host.project_paths import BUILD_DIR

# (amounts, table_limit): the climb over a narrow band, over one wider than
# a block of its cells, over a wide lattice, and under table limits.
CLIMBS = {
    "two bets at most": ((1, 100, 10, 50), None),
    "a long streak": ((0.1, 100, 10, 50), None),
    "a wide band of balances": ((0.01, 40, 15, 40), None),
    "the README's amounts at a cent": ((0.01, 1000, 100, 500), None),
    "a wide lattice": ((0.01, 5000, 1000, 3000), None),
    "table limit": ((0.01, 1000, 100, 500), True),
    "table limit of an amount": ((0.07, 20, 3, 20.03), 0.5),
}

# Prints every figure of each setting's distribution, floats as their hex
# digits (exact), as one JSON object.
CHILD = """
import json, sys
import didired_odds

def exact(value):
    if isinstance(value, float):
        return value.hex()
    if isinstance(value, dict):
        return [[exact(k), exact(v)] for k, v in value.items()]
    return value

settings = json.loads(sys.argv[1])
print(json.dumps({name: exact(didired_odds.distribution(*amounts, option="Martingale", table_limit=limit))
                  for name, (amounts, limit) in settings.items()}))
"""


def start_child(path, settings):
    return subprocess.Popen([sys.executable, "-c", CHILD, json.dumps(settings)], env=forced_path_env(path),
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)


def answers(child):
    out, err = child.communicate(timeout=300)
    assert child.returncode == 0, err
    return json.loads(out), err


def test_the_portable_build_gives_the_default_builds_figures():
    # Both children at once: each runs on a core of its own.
    portable, default = start_child("scalar", CLIMBS), start_child(None, CLIMBS)
    (portable_figures, said), (default_figures, _) = answers(portable), answers(default)
    assert "the climb on the portable path\n" in said
    for name in CLIMBS:
        assert portable_figures[name] == default_figures[name], name


@pytest.mark.parametrize("path, said", [
    ("scalar", "portable"),
    ("sse2", "portable"),
    pytest.param("avx2", "avx2", marks=pytest.mark.skipif(not runs_avx2(), reason="the processor runs no AVX2")),
])
def test_the_build_is_taken_when_asked(path, said):
    child = subprocess.run([sys.executable, "-c", "import didired_odds"], env=forced_path_env(path), capture_output=True,
                           text=True, timeout=60)
    assert child.returncode == 0, child.stderr
    assert f"didired_odds: DIDIRED_SIMD={path}: the climb on the {said} path\n" in child.stderr


def test_a_build_not_known_is_said_and_the_best_taken():
    child = subprocess.run([sys.executable, "-c", "import didired_odds"], env=forced_path_env("mmx"), capture_output=True,
                           text=True, timeout=60)
    best = "avx2" if runs_avx2() else "portable"
    assert child.returncode == 0, child.stderr
    assert f"the climb on the {best} path (the one asked for is not available here)\n" in child.stderr


def test_no_word_without_an_override():
    child = subprocess.run([sys.executable, "-c", "import didired_odds"], env=forced_path_env(None), capture_output=True,
                           text=True, timeout=60)
    assert child.returncode == 0 and child.stderr == ""


CHECKER = BUILD_DIR / "climb_pass_check"


def digests(build, seed, rounds):
    if not CHECKER.exists():
        pytest.skip(f"{CHECKER} is not built")
    child = subprocess.run([str(CHECKER), build, str(seed), str(rounds)], capture_output=True, text=True,
                           timeout=300, env={k: v for k, v in os.environ.items() if k != "LD_PRELOAD"})
    assert child.returncode == 0, child.stderr
    return child.stdout.split()


@pytest.mark.skipif(not runs_avx2(), reason="the processor runs no AVX2")
@pytest.mark.parametrize("seed", [1, 2026])
def test_the_builds_write_the_same_bits_on_random_rounds(seed):
    # Every figure the pass writes, of rounds of every shape: narrow and
    # over many blocks, the hits apart either way, parts absent.
    portable, avx2 = digests("portable", seed, 400), digests("avx2", seed, 400)
    assert len(portable) == 400
    differing = [k for k, (a, b) in enumerate(zip(portable, avx2)) if a != b]
    assert not differing, f"rounds {differing[:10]} of seed {seed} differ"
