"""How a run of the suite goes, whether in one process or on every core
(pytest-xdist): the one seed of its property tests, a screen of its own for
each process, a home of its own, Ctrl-C answered in every process, the long
tests started first, and the check that no test wrote the source tree (with
the stand-in's default data folder var/host-data) or the home.

The controller (the one process of a plain run, the coordinator of a
parallel one) picks the seed and the home before its workers start; the
workers take them over: the seed through the worker's input, the home
through the environment they inherit."""

import os
import pathlib
import random
import shutil
import signal
import tempfile

import pytest

from standin_host.project_paths import ROOT
from virtual_screen import start_xvfb, stop_xvfb

SEED_OPTION = "hypothesis_seed"
# Set for the processes a run starts: a run of the suite inside a test (the
# draw paths') has its home and its checks from the run around it.
GUARDED = "DIDIRED_TEST_RUN_GUARDED"

# Files of tests of tens of seconds each, started first so that no worker is
# left alone with one at the end of the run.
LONG_FIRST = (
    "simulation/test_draw_paths.py",
    "simulation/test_any_value.py",
    "main_job/test_interrupts.py",
    "simulation/test_cents_runs.py",
    "simulation/test_interrupt.py",
    "odds/test_odds_exact.py",
    "main_job/test_charts.py",
    "simulation/test_exactness.py",
    "odds/test_odds_simulated.py",
    "main_job/test_many_runs.py",
    "odds/test_distribution.py",
)
# Files of tests whose chains are solved against the module's bound on the
# time on the clock: started last, when the machine has quietened down.
LAST = (
    "odds/test_odds_bounds.py",
)

# What the tools write into the source tree by design: the environment,
# the builds, the caches of pytest and Hypothesis (the example database),
# Python's byte code.
_TOOLS_OWN_AT_TOP = {".git", ".venv", ".hypothesis", ".pytest_cache", "dist"}
_TOOLS_OWN_ANYWHERE = {"__pycache__"}


def _is_controller(config):
    return not hasattr(config, "workerinput")


# -- the seed of the property tests -------------------------------------------

@pytest.hookimpl(tryfirst=True)
def pytest_configure(config):
    """Runs before Hypothesis's own pytest_configure, which reads the seed."""
    if _is_controller(config):
        if config.getoption(SEED_OPTION) is None:
            setattr(config.option, SEED_OPTION, str(random.SystemRandom().randrange(2 ** 32)))
        if not os.environ.get(GUARDED):
            _start_home(config)
            _snapshot(config)
            os.environ[GUARDED] = "1"
    else:
        setattr(config.option, SEED_OPTION, config.workerinput[SEED_OPTION])
    _answer_ctrl_c()
    _start_screen(config)


def _answer_ctrl_c():
    """Ctrl-C as an interactive interpreter answers it, for the tests of
    interrupts and the children they start: a run started in the background
    (by a script, by CI) is handed SIGINT ignored, and children inherit that."""
    if hasattr(signal, "SIGINT") and signal.getsignal(signal.SIGINT) is signal.SIG_IGN:
        signal.signal(signal.SIGINT, signal.default_int_handler)


@pytest.hookimpl(optionalhook=True)
def pytest_configure_node(node):
    node.workerinput[SEED_OPTION] = node.config.getoption(SEED_OPTION)


def pytest_report_header(config):
    return _seed_line(config)


def _seed_line(config):
    seed = config.getoption(SEED_OPTION)
    return f"property tests drew from seed {seed} (repeat with --hypothesis-seed={seed})"


def pytest_terminal_summary(terminalreporter, config):
    if _is_controller(config):
        terminalreporter.write_line(_seed_line(config))


# -- a screen per process -----------------------------------------------------

def _start_screen(config):
    """A private Xvfb for this process when Xvfb is installed: windows are
    found by their titles, which the tests of two workers share."""
    started = start_xvfb("1280x1024x24")
    if started is None:
        return
    process, display = started
    config._didired_screen = (process, os.environ.get("DISPLAY"))
    os.environ["DISPLAY"] = display


def pytest_unconfigure(config):
    screen = getattr(config, "_didired_screen", None)
    if screen is not None:
        process, display = screen
        stop_xvfb(process)
        if display is None:
            os.environ.pop("DISPLAY", None)
        else:
            os.environ["DISPLAY"] = display
    home = getattr(config, "_didired_home", None)
    if home is not None:
        shutil.rmtree(home.parent, ignore_errors=True)


# -- a home of its own, and what the run must leave alone ---------------------

def _start_home(config):
    """An empty home for the run, which its tests and their children must
    leave empty: what a program writes under ~ would be written into the
    user's own. (The installers that keep their tools in the real home,
    pyenv's interpreters and rustup's rustc that pip asks for its version,
    keep finding them there.)"""
    real = pathlib.Path.home()
    for variable, folder in (("PYENV_ROOT", ".pyenv"), ("RUSTUP_HOME", ".rustup"), ("CARGO_HOME", ".cargo")):
        if not os.environ.get(variable) and (real / folder).is_dir():
            os.environ[variable] = str(real / folder)
    for name in ("XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME"):
        os.environ.pop(name, None)
    work = pathlib.Path(tempfile.mkdtemp(prefix="didired-test-run-"))
    home = work / "home"
    home.mkdir()
    # matplotlib keeps its font cache in a folder of its own, not the home's.
    (work / "matplotlib").mkdir()
    os.environ["MPLCONFIGDIR"] = str(work / "matplotlib")
    os.environ["HOME"] = str(home)
    config._didired_home = home


def _listing(root, top_skipped):
    """{relative path: (kind, size, mtime_ns)} under root, without the
    tools' own folders."""
    found = {}
    for folder, folders, files in os.walk(root):
        here = pathlib.Path(folder)
        folders[:] = [name for name in folders if name not in _TOOLS_OWN_ANYWHERE and not name.endswith(".egg-info")
                      and not (here == root and top_skipped(name))]
        for name in folders + files:
            path = here / name
            try:
                status = path.lstat()
            except FileNotFoundError:
                continue
            kind = "folder" if name in folders else "file"
            found[str(path.relative_to(root))] = (kind, status.st_size if kind == "file" else 0, status.st_mtime_ns)
    return found


def _source_tree_listing():
    return _listing(ROOT, lambda name: name in _TOOLS_OWN_AT_TOP or name.startswith("build"))


def _changes(before, after):
    lines = [f"  written: {path}" for path in sorted(after) if path not in before]
    lines += [f"  removed: {path}" for path in sorted(before) if path not in after]
    lines += [f"  changed: {path}" for path in sorted(before) if path in after and before[path] != after[path]
              and before[path][0] == "file"]
    return lines


def _snapshot(config):
    config._didired_source_tree = _source_tree_listing()


@pytest.hookimpl(tryfirst=True)
def pytest_sessionfinish(session):
    config = session.config
    if not _is_controller(config) or not hasattr(config, "_didired_source_tree"):
        return
    found = []
    tree = _changes(config._didired_source_tree, _source_tree_listing())
    if tree:
        found += [f"the source tree {ROOT} changed during the run (only the tests' own folders are theirs to"
                  " write; a file you saved meanwhile counts too):", *tree]
    home = _changes({}, _listing(config._didired_home, lambda name: False))
    if home:
        found += ["the run wrote into the home (HOME, which stands for the user's):", *home]
    if found:
        reporter = config.pluginmanager.get_plugin("terminalreporter")
        for line in found[:60]:
            reporter.write_line(line, red=True) if reporter else print(line)
        session.exitstatus = pytest.ExitCode.TESTS_FAILED


# -- the order of the run -----------------------------------------------------

def pytest_collection_modifyitems(items):
    def rank(item):
        path = pathlib.Path(str(item.fspath)).as_posix()
        for index, name in enumerate(LONG_FIRST):
            if path.endswith("/tests/" + name):
                return index
        if any(path.endswith("/tests/" + name) for name in LAST):
            return len(LONG_FIRST) + 1
        return len(LONG_FIRST)

    items.sort(key=rank)  # stable: the order within each file is kept
