"""Fixtures of the tables of failing lines: a module's namespace given back
as it was (Panelgraft itself comes from tests/conftest.py). The live run's
helpers (tests/live_run) are put on the import path."""

import sys

import pytest

import Didired
from standin_host.project_paths import TESTS_DIR

for _folder in (TESTS_DIR / "live_run", TESTS_DIR / "installer"):
    if str(_folder) not in sys.path:
        sys.path.append(str(_folder))


def _kept(module):
    """The module's namespace, given back afterwards as it was, in its order
    (a name removed and put back would otherwise come last)."""
    saved = dict(vars(module))
    yield vars(module)
    vars(module).clear()
    vars(module).update(saved)


@pytest.fixture
def namespace():
    """Didired's namespace, given back afterwards as it was."""
    yield from _kept(Didired)


@pytest.fixture
def panelgraft_namespace(panelgraft):
    """Panelgraft's namespace, given back afterwards as it was."""
    yield from _kept(panelgraft)
