"""Fixtures of the live-run tests: one run of Didired_Strategy, or of its
plain-Python statement, at a scripted table on the table's virtual clock."""

import pytest

import Didired
import Rotaplay
from live_run_support import ARGUMENTS, Outcome, RecordingScanner, bind_clock, error_of, statement, typed
from standin_host.scripted_table import ScriptedTable


@pytest.fixture
def play(monkeypatch):
    """play(script={...}, module=Didired, scanner=True, **arguments): one run
    at a fresh ScriptedTable(**script); answers an Outcome, the error kept
    on it (outcome.raised() re-raises it). With scanner, scan_n_numbers is
    a recording stand-in."""

    def play(script=None, module=Didired, scanner=True, prepare=None, **arguments):
        table = ScriptedTable(**(script or {}))
        with monkeypatch.context() as patch:
            bind_clock(patch, table, (module,))
            if scanner:
                patch.setattr(module, "scan_n_numbers", RecordingScanner(table))
            if prepare is not None:
                prepare(patch, module, table)
            with Rotaplay.using(table):
                try:
                    returned = module.Didired_Strategy(**{**ARGUMENTS, **arguments})
                except Exception as error:  # kept for the caller to compare
                    return Outcome(table, error=error)
        return Outcome(table, returned=returned)

    return play


@pytest.fixture
def compare_with_reference(play):
    """Plays the same script with Didired and with the plain statement and
    asserts that both made the same calls, with the same values of the same
    types, and ended the same way; answers Didired's Outcome."""

    def compare(script=None, prepare=None, **arguments):
        ours = play(script, Didired, prepare=prepare, **arguments)
        plain = play(script, statement, prepare=prepare, **arguments)
        assert error_of(ours) == error_of(plain)
        assert [typed(call) for call in ours.calls] == [typed(call) for call in plain.calls]
        return ours

    return compare
