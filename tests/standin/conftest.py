"""Fixtures of the stand-in host's tests."""

import pytest

import Rotaplay
from standin_host.simulated_table import SimulatedTable
from table_player import Player
from standin_host.virtual_clock import VirtualClock

# A fixed start, so dates and file names do not depend on the day.
START = 1_700_000_000.0


@pytest.fixture
def make_table(tmp_path):
    """Makes simulated tables that write their records under tmp_path."""

    def make(**settings):
        settings.setdefault("seed", 7)
        settings.setdefault("data_dir", tmp_path / "host-data")
        settings.setdefault("clock", VirtualClock(START))
        return SimulatedTable(**settings)

    return make


@pytest.fixture
def table(make_table):
    return make_table()


@pytest.fixture
def install():
    """Installs a table for one test and puts the earlier one back."""
    previous = Rotaplay.installed()
    yield Rotaplay.install
    Rotaplay.install(previous)


@pytest.fixture
def player(table):
    return Player(table)
