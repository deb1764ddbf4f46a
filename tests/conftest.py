"""Puts the built modules, the stand-in host and the main job on the import path, for the
tests and for the child interpreters they start; the fixture of Panelgraft loaded
without editing a page."""

import os
import sys
import tempfile

import pytest

# The stand-in host beside the tests holds the project's one path module.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "standin"))
from standin_host.project_paths import BUILD_DIR, JOB_DIR, STANDIN_DIR, TESTS_DIR  # noqa: E402

_paths = [str(BUILD_DIR), str(STANDIN_DIR), str(JOB_DIR), str(TESTS_DIR)]
for _path in reversed(_paths):
    if _path not in sys.path:
        sys.path.insert(0, _path)
os.environ["PYTHONPATH"] = os.pathsep.join(_paths + [p for p in os.environ.get("PYTHONPATH", "").split(os.pathsep) if p])

# Hypothesis, everywhere alike: fresh examples on every run from one seed
# for the whole run (said at its end; --hypothesis-seed=N repeats it), and
# every failure prints the blob that replays it (@reproduce_failure). The
# time of one example is no test's business (the machine may be loaded).
# Under CI (CI set, or HYPOTHESIS_PROFILE=ci) no example database is read or
# written; elsewhere failures are kept in .hypothesis/ and tried first.
# (derandomize is said outright: Hypothesis's own profile for CI, which it
# loads when it sees CI set and which ours would inherit, derandomizes.)
from hypothesis import settings  # noqa: E402

settings.register_profile("dev", print_blob=True, deadline=None, derandomize=False)
settings.register_profile("ci", print_blob=True, deadline=None, derandomize=False, database=None)
settings.load_profile(os.environ.get("HYPOTHESIS_PROFILE") or ("ci" if os.environ.get("CI") else "dev"))

pytest_plugins = ["suite_runs"]


@pytest.fixture(scope="session")
def panelgraft():
    """Panelgraft, loaded with sys._MEIPASS at an empty folder, where its
    install run finds nothing to edit."""
    if "Panelgraft" in sys.modules:
        return sys.modules["Panelgraft"]
    with tempfile.TemporaryDirectory() as empty:
        sys._MEIPASS = empty
        try:
            import Panelgraft
        finally:
            del sys._MEIPASS
    return Panelgraft
