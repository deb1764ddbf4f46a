"""Every tagged line of the scanner (scan_n_numbers), made to fail: the
traceback's last entry of the scan names exactly that line.

One table over the tags: each case scans at a scripted table on its virtual
clock whose chosen call fails, or with an argument that fails at the
statement. test_every_tag_has_a_case (test_tagged_lines_fail.py) checks that
every tag has a case or a stated exemption."""

import _thread
import functools
import signal
import types

import pytest

import Didired
import didired_odds
import Rotaplay
from statement_lines import line
from tagged_failures import FAIL, Fail, Failed, FailingTable, entries, odd

EXCLUDED = didired_odds.EXCLUDED_SITE_KEY  # the build's excluded casino site
ARGUMENTS = dict(casino="lumen", table="Roulette 7", currency="EUR", balance=96.5, initial_balance=100,
                 version="2.4", scan_times=2, just_start=0)


class Case:
    """One scan: the failing calls (name, nth[, args]), the table's script,
    the scan's arguments and the error."""

    def __init__(self, fails=(), script=None, error=Failed, **arguments):
        self.fails = [Fail(*failure) for failure in fails]
        self.script = script or {}
        self.error = error
        self.arguments = arguments


def covered():
    """A result whose test against the covered numbers fails."""
    return odd(__eq__=FAIL)


LOOK_BACK = dict(just_start=1, scan_times=3)
AT_EXCLUDED = dict(casino=EXCLUDED, scan_times=3)
LATER = dict(script=dict(results=[0, 0]))

CASES = {
    "scanner.reference": lambda: Case([("save_last_results", 1)]),
    "scanner.can_bet": lambda: Case([("can_I_bet", 1)]),
    "scanner.difference": lambda: Case([("is_there_a_difference", 1)]),
    "scanner.new_reference": lambda: Case(casino=odd(__eq__=FAIL)),
    "scanner.new_reference (the difference's truth)": lambda: Case(
        script=dict(is_there_a_difference=odd(__bool__=FAIL)), casino=EXCLUDED),
    "scanner.save_reference": lambda: Case([("save_last_results", 2)], script=dict(is_there_a_difference=True),
                                           casino=EXCLUDED),
    "scanner.look_back": lambda: Case(just_start=odd(__eq__=FAIL)),
    "scanner.look_back (the site compared)": lambda: Case(just_start=True, casino=odd(__eq__=False, __ne__=FAIL)),
    "scanner.look_back_walk": lambda: Case(error=TypeError, **{**LOOK_BACK, "scan_times": "3"}),
    "scanner.look_back_result": lambda: Case([("result_check", 1)], **LOOK_BACK),
    "scanner.look_back_covered": lambda: Case(script=dict(history=[covered()]), **LOOK_BACK),
    # just_start == True: the look-back's test, then the first pass at the excluded site's
    "scanner.first_excluded": lambda: Case(just_start=odd(__eq__=[True, FAIL]), casino=EXCLUDED),
    "scanner.first_excluded_result": lambda: Case([("result_check", 1)], just_start=True, **AT_EXCLUDED),
    "scanner.first_excluded_covered": lambda: Case(script=dict(results=[covered()]), just_start=True,
                                                   **AT_EXCLUDED),
    # the difference's truth: for the new reference, then for the new result
    "scanner.new_result": lambda: Case(script=dict(is_there_a_difference=odd(__bool__=[True, FAIL])),
                                       **AT_EXCLUDED),
    "scanner.new_result_result": lambda: Case([("result_check", 1)], script=dict(is_there_a_difference=True),
                                              **AT_EXCLUDED),
    "scanner.new_result_covered": lambda: Case(script=dict(is_there_a_difference=True, results=[covered()]),
                                               **AT_EXCLUDED),
    # casino == the excluded site: for the new reference and the new result; then !=
    "scanner.later": lambda: Case(casino=odd(__eq__=False, __ne__=FAIL)),
    "scanner.later_result": lambda: Case([("result_check", 1)]),
    "scanner.later_covered": lambda: Case(script=dict(results=[covered()])),
    "scanner.streak": lambda: Case(script=dict(results=[0]), scan_times=odd(__eq__=FAIL)),
    # casino != the excluded site: for the later result, then for the probe
    "scanner.probe": lambda: Case(script=dict(results=[0]), casino=odd(__eq__=False, __ne__=[True, FAIL])),
    "scanner.chips": lambda: Case([("get_base_units", 1)], **LATER),
    "scanner.smallest": lambda: Case(script=dict(results=[0], get_base_units=[]), error=ValueError),
    "scanner.select": lambda: Case([("click_at_base_unit", 1)], **LATER),
    "scanner.black": lambda: Case([("click_on_black", 1)], **LATER),
    "scanner.pause": lambda: Case([("sleep", 1)], **LATER),
    "scanner.pause (the undo fails as well)": lambda: Case([("sleep", 1), ("click_at_undo", 1)], **LATER),
    "scanner.undo": lambda: Case([("click_at_undo", 1)], **LATER),
    "scanner.closed": lambda: Case([("bet_time_closed", 1)], **LATER),
}

# Tags no argument, service or replaced global can make fail, and why.
EXEMPT = {
    "scanner.categories": "makes the module's own list of the covered numbers",
    "scanner.numbers": "makes the scan's own empty list",
    "scanner.undo_failed": "the text of the note on a failed undo, made by the module itself",
    "scanner.look_back_miss": "inserts into the scan's own list",
    "scanner.look_back_done": "binds False",
    "scanner.first_excluded_miss": "inserts into the scan's own list",
    "scanner.new_result_miss": "inserts into the scan's own list",
    "scanner.later_miss": "inserts into the scan's own list",
    "scanner.undo_after_failure": "its error is caught there and rides as a note on the pause's error, which "
                                  "leaves at scanner.pause",
}

GROUPS = ("scanner",)


def tag_of(case):
    return case.split(" (")[0]


@pytest.mark.parametrize("case", sorted(CASES))
def test_a_failing_statement_of_the_scan_names_its_line(namespace, case):
    made = CASES[case]()
    table = FailingTable(made.fails, **made.script)
    namespace["time"] = table.time_module
    with Rotaplay.using(table), pytest.raises(made.error) as raised:
        Didired.scan_n_numbers(**{**ARGUMENTS, **made.arguments})
    assert entries(raised.value, "scan_n_numbers") == [line(tag_of(case))]


# Rotaplay's services as functions of the interpreter's own (no Python code
# runs in them): each accepts any arguments and answers "", which is a miss.
def builtin_services(signal_number):
    service = "".format
    return types.SimpleNamespace(
        save_last_results=service, can_I_bet=service, is_there_a_difference=service, result_check=service,
        # max(signal_number, 0, 0, 0) for (casino, table, currency) all 0
        get_base_units=functools.partial(max, signal_number), click_at_base_unit=service, click_on_black=service,
        click_at_undo=service, bet_time_closed=service)


@pytest.mark.skipif(not hasattr(signal, "SIGUSR1"), reason="needs SIGUSR1")
def test_a_signal_at_the_turn_of_a_pass_names_the_pass_line(namespace):
    # A pass's last statements run no Python code of their own: the signal
    # made pending by min() (here _thread.interrupt_main, handed the signal
    # number as the chip list) is handled where the pass turns, as the
    # interpreter handles one at the jump back of a while loop.
    def handler(number, frame):
        raise Failed("signal")

    previous = signal.signal(signal.SIGUSR1, handler)
    try:
        namespace["Rotaplay"] = builtin_services(signal.SIGUSR1)
        namespace["time"] = types.SimpleNamespace(sleep="".format)
        namespace["min"] = _thread.interrupt_main
        with pytest.raises(Failed, match="^signal$") as raised:
            Didired.scan_n_numbers(0, 0, 0, 96.5, 100, "2.4", 5, 0)
    finally:
        signal.signal(signal.SIGUSR1, previous)
    assert entries(raised.value, "scan_n_numbers") == [line("scanner.pass")]


CASED_ELSEWHERE = {"scanner.pass": "test_a_signal_at_the_turn_of_a_pass_names_the_pass_line"}
