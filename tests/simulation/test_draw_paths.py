"""Every path of the batched draws that this processor runs (AVX2, SSE2,
plain C++), forced by DIDIRED_SIMD when the module loads, passes the
exactness tests of the simulation. The suite itself runs the default path.
Each test function of those files is one run of its own on each path, so
that the runs spread over the suite's workers; each says its count."""

import ast
import subprocess
import sys
import pathlib

import pytest

from processor_paths import forced_path_env, runs_avx2, x86_64
from standin_host.project_paths import ROOT

HERE = pathlib.Path(__file__).resolve().parent
EXACTNESS = ["test_exactness.py", "test_cents_runs.py", "test_shared_generator.py"]


def paths_here():
    if not x86_64():
        return ["scalar"]
    paths = ["scalar", "sse2"]
    if runs_avx2():
        paths.append("avx2")
    return paths


def exactness_tests():
    """file::function of every test function of the exactness files."""
    return [f"{name}::{node.name}" for name in EXACTNESS
            for node in ast.parse((HERE / name).read_text(encoding="utf-8")).body
            if isinstance(node, ast.FunctionDef) and node.name.startswith("test_")]


@pytest.mark.parametrize("path", paths_here())
def test_the_path_is_taken_when_asked(path):
    child = subprocess.run([sys.executable, "-c", "import Didired"], env=forced_path_env(path), capture_output=True,
                           text=True, timeout=60)
    assert child.returncode == 0, child.stderr
    assert f"draws on the {path} path\n" in child.stderr


def test_a_path_not_known_is_said_and_the_best_taken():
    child = subprocess.run([sys.executable, "-c", "import Didired"], env=forced_path_env("mmx"), capture_output=True,
                           text=True, timeout=60)
    assert child.returncode == 0 and "not available here" in child.stderr


@pytest.mark.parametrize("test", exactness_tests())
@pytest.mark.parametrize("path", paths_here())
def test_the_path_gives_the_plain_statements_draws(path, test, request):
    # The run's own seed, so that a failure here is repeated as the run is.
    seed = request.config.getoption("hypothesis_seed")
    # From the project's folder, where Hypothesis keeps its examples.
    child = subprocess.run([sys.executable, "-m", "pytest", "-q", "-p", "no:cacheprovider", "-p", "no:xdist",
                            f"--hypothesis-seed={seed}", str(HERE.relative_to(ROOT) / test)], cwd=ROOT,
                           env=forced_path_env(path), capture_output=True, text=True, timeout=1800)
    assert child.returncode == 0, child.stdout[-4000:] + child.stderr[-2000:]
    print(f"{path} path, {test}: {child.stdout.strip().splitlines()[-1]}")
