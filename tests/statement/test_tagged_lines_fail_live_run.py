"""Every tagged line of the live run (Didired_Strategy: the groups run,
first_placement, fibonacci_placement, number_cycle_end and
six_line_cycle_end), made to fail: the traceback's last entry of the run
names exactly that line.

One table over the tags: each case plays a run at a scripted table on its
virtual clock whose chosen call fails (the nth call of a service or of a
pause), or with an argument or a replaced module global that fails at the
statement. test_every_tag_has_a_case (test_tagged_lines_fail.py) checks that
every tag has a case or a stated exemption."""

import os
import types

import pytest

import Didired
import Rotaplay
import didired_odds
from live_run_support import ARGUMENTS, RecordingScanner, clock_datetime
from statement_lines import line
from tagged_failures import FAIL, Fail, Failed, FailingTable, amount, entries, fail, odd, on

MARTINGALE = ["Martingale", 0]
FIBONACCI = ["Fibonacci", 0]

# One chip value, so that every amount breaks into whole counts of it: the
# first pass places 5 chips on each six-line and 1 on each number (10
# click_on_six, 6 click_on_number, 16 pauses of 0.01 and 3 chip selections);
# a miss, then a hit on 19.
SCRIPT = dict(chips=[1], results=[5, 19])


class Case:
    """One run: the table's script, the failing calls (name, nth[, args]),
    the module globals to replace (a dict, or a function of the table and
    a fresh folder making one), the run's arguments and the error."""

    def __init__(self, fails=(), script=None, replace=None, error=Failed, **arguments):
        self.fails = [Fail(*failure) for failure in fails]
        self.script = {**SCRIPT, **(script or {})}
        self.replace = replace or {}
        self.error = error
        self.arguments = arguments


def answers(*items):
    """A function answering one item per call; FAIL raises Failed."""
    queue = list(items)

    def answer(*args, **kwargs):
        item = queue.pop(0)
        if item is FAIL:
            raise Failed("stand-in failed")
        return item
    return answer


def breakdown(*items):
    """A chip breakdown whose items() answers one item per call (FAIL raises)."""
    return types.SimpleNamespace(items=answers(*items))


def noop(*args, **kwargs):
    return None


def refusal(failing):
    """The excluded site's window, error box and os._exit as stand-ins, the
    one named `failing` (Tk, withdraw, attributes, showerror, destroy,
    _exit) failing."""
    calls = {name: (fail if name == failing else noop) for name in
             ("withdraw", "attributes", "destroy", "showerror", "_exit")}
    root = types.SimpleNamespace(withdraw=calls["withdraw"], attributes=calls["attributes"],
                                 destroy=calls["destroy"])
    return {"tk": types.SimpleNamespace(Tk=fail if failing == "Tk" else lambda: root),
            "messagebox": types.SimpleNamespace(showerror=calls["showerror"]),
            "os": types.SimpleNamespace(_exit=calls["_exit"])}


def form_os(failing=None, nth=1):
    """A stand-in os for the saved form's folder (APPDATA is a fresh
    folder) whose `failing` call (getenv, makedirs or join) fails at its
    nth call."""

    def make(table, folder):
        def counted(name, function):
            calls = 0

            def call(*args, **kwargs):
                nonlocal calls
                calls += 1
                if name == failing and calls == nth:
                    raise Failed(f"{name} failed")
                return function(*args, **kwargs)
            return call

        stand_in = types.SimpleNamespace(getenv=counted("getenv", lambda name: str(folder)),
                                         makedirs=counted("makedirs", os.makedirs),
                                         path=types.SimpleNamespace(join=counted("join", os.path.join)))
        return {"os": stand_in}
    return make


FORM = {"option_menu_zeruviv_your_option": "Martingale", "option_menu_zeruviv_your_scan": ""}


def form(**replaced):
    """The saved form read by stand-ins: read_data_from_file answers FORM
    unless replaced; plus form_os()."""

    def make(table, folder):
        return {**form_os()(table, folder), "read_data_from_file": lambda path: dict(FORM), **replaced}
    return make


def scanner_failing(table, folder):
    return {"scan_n_numbers": fail}


def current_date_failing(table, folder):
    return {"datetime": types.SimpleNamespace(now=fail)}


def formatted_date_failing(table, folder):
    date = types.SimpleNamespace(strftime=fail)
    return {"datetime": types.SimpleNamespace(now=lambda: types.SimpleNamespace(date=lambda: date))}


WINDOW = dict(liveStats=True)
CLOSE = dict(goal=0)  # the loop plays no pass: the run closes at once


def full_placement_cases(group, number, earlier, breakdowns_before):
    """The cases of a full placement (6 and 6 chips on the six-lines, 1 on
    each number), after the calls that the passes before it made
    (`earlier`: a count per service, "pause" the pauses of 0.01) and with
    the breakdowns those passes used."""

    def nth(name, n):
        return (name, n + earlier.get(name, 0))

    def pause(n):
        return ("sleep", n + earlier.get("pause", 0), (0.01,))

    def with_breakdowns(*items):
        return dict(find_best_combination=[*breakdowns_before, *items])

    six_lines = {1: 5}
    return {
        f"{group}.breakdown": lambda: Case([nth("find_best_combination", 1)], number=number),
        f"{group}.walk": lambda: Case(script=with_breakdowns(breakdown(FAIL)), number=number),
        f"{group}.select": lambda: Case([nth("click_at_base_unit", 1)], number=number),
        f"{group}.count": lambda: Case(script=with_breakdowns({1: odd(__index__=FAIL)}), number=number),
        f"{group}.click": lambda: Case([nth("click_on_six", 1)], number=number),
        f"{group}.pause": lambda: Case([pause(1)], number=number),
        f"{group}.walk_again": lambda: Case(script=with_breakdowns(breakdown([(1, 5)], FAIL)), number=number),
        f"{group}.select_again": lambda: Case([nth("click_at_base_unit", 2)], number=number),
        f"{group}.count_again": lambda: Case(script=with_breakdowns({1: odd(__index__=[5, FAIL])}), number=number),
        f"{group}.click_again": lambda: Case([nth("click_on_six", 6)], number=number),
        f"{group}.pause_again": lambda: Case([pause(6)], number=number),
        f"{group}.numbers_breakdown": lambda: Case([nth("find_best_combination", 2)], number=number),
        f"{group}.numbers_walk": lambda: Case(script=with_breakdowns(six_lines, breakdown(FAIL)), number=number),
        f"{group}.numbers_select": lambda: Case([nth("click_at_base_unit", 3)], number=number),
        f"{group}.numbers_count": lambda: Case(script=with_breakdowns(six_lines, {1: odd(__index__=FAIL)}),
                                               number=number),
        f"{group}.numbers_click": lambda: Case([nth("click_on_number", 1)], number=number),
        f"{group}.numbers_pause": lambda: Case([pause(11)], number=number),
    }


# What the first pass (a full placement at the first step) calls, and its breakdowns.
FIRST_PASS = {"find_best_combination": 2, "click_at_base_unit": 3, "click_on_six": 10, "click_on_number": 6,
              "pause": 16}
FIRST_BREAKDOWNS = [{1: 5}, {1: 1}]
def second_pass(*items):
    """The breakdowns of the first pass, then those of the second: after the
    miss, the Martingale placement (repeat, double, then one chip on each
    six-line)."""
    return dict(find_best_combination=[*FIRST_BREAKDOWNS, *items])


def cycle_end_cases(group, hit):
    """The end of a Fibonacci cycle after a hit on `hit` at the first spin:
    the credit, then the balance back at the cycle's start; or, after three
    misses first, below it, so that the progression steps back."""
    credit_operator = {"number_cycle_end": ("__rmul__", 36), "six_line_cycle_end": ("__rmul__", 6)}[group]
    at_once = dict(results=[hit])
    step_back = dict(results=[5, 5, 5, hit])
    return {
        f"{group}.credit": lambda: Case(script=at_once, number=FIBONACCI, base_unit=amount(1, on(*credit_operator))),
        # >=: the loop test's balance - bet_amount >= floor, then the cycle's test
        f"{group}.test": lambda: Case(script=at_once, number=FIBONACCI,
                                      initial_balance=amount(1000, on("__ge__", nth=2))),
        # round: the balance, the debit, the credit, the cycle's last balance, then the new last balance
        f"{group}.last_balance": lambda: Case(script=at_once, number=FIBONACCI,
                                              initial_balance=amount(1000, on("__round__", nth=5))),
        # 16 * base_unit: the first stake, then the stake the cycle starts again with
        f"{group}.restart_stake": lambda: Case(script=at_once, number=FIBONACCI,
                                               base_unit=amount(1, on("__rmul__", 16, nth=2))),
        # 16 * base_unit: the first stake, the three misses' stakes, then the step back
        f"{group}.step_back_stake": lambda: Case(script=step_back, number=FIBONACCI,
                                                 base_unit=amount(1, on("__rmul__", 16, nth=5))),
    }


CASES = {
    # The excluded site
    "run.site_test": lambda: Case(casino=odd(__eq__=FAIL)),
    "run.make_root": lambda: Case(replace=refusal("Tk"), casino=didired_odds.EXCLUDED_SITE_KEY),
    "run.hide_root": lambda: Case(replace=refusal("withdraw"), casino=didired_odds.EXCLUDED_SITE_KEY),
    "run.topmost": lambda: Case(replace=refusal("attributes"), casino=didired_odds.EXCLUDED_SITE_KEY),
    "run.error_box": lambda: Case(replace=refusal("showerror"), casino=didired_odds.EXCLUDED_SITE_KEY),
    "run.refusal_pause": lambda: Case([("sleep", 1, (1,))], replace=refusal(None), casino=didired_odds.EXCLUDED_SITE_KEY),
    "run.destroy_root": lambda: Case(replace=refusal("destroy"), casino=didired_odds.EXCLUDED_SITE_KEY),
    "run.end_process": lambda: Case(replace=refusal("_exit"), casino=didired_odds.EXCLUDED_SITE_KEY),
    # The settings, from the caller or from the saved form
    "run.number_zero_test": lambda: Case(number=odd(__eq__=FAIL)),
    "run.data_folder": lambda: Case(replace=form_os("getenv"), number=0),
    "run.make_folder": lambda: Case(replace=form_os("makedirs"), number=0),
    "run.file_path": lambda: Case(replace=form_os("join", nth=2), number=0),
    "run.first_read": lambda: Case(replace=form(read_data_from_file=fail), number=0),
    "run.empty_file": lambda: Case(replace=form(open=fail), number=0),
    "run.wait_test": lambda: Case(replace=form(read_data_from_file=lambda path: odd(__eq__=FAIL)), number=0),
    "run.read_again": lambda: Case(replace=form(read_data_from_file=answers(None, FAIL)), number=0),
    "run.option_from_data": lambda: Case(replace=form(process_data=fail), number=0),
    "run.scan_from_data": lambda: Case(replace=form(process_data=answers(("Martingale", 0), FAIL)), number=0),
    "run.scan_test": lambda: Case(replace=form(process_data=lambda data: ("Martingale", odd(__eq__=FAIL))),
                                  number=0),
    "run.scan_int": lambda: Case(replace=form(process_data=lambda data: ("Martingale", "x")), number=0,
                                 error=ValueError),
    "run.scan_int (the int found as a global)": lambda: Case(
        replace=form(process_data=lambda data: ("Martingale", "1"), int=fail), number=0),
    "run.option": lambda: Case(number=[], error=IndexError),
    "run.scan_times": lambda: Case(number=["Martingale"], error=IndexError),
    "run.martingale_test": lambda: Case(number=[odd(__eq__=FAIL), 0]),
    "run.fibonacci_test": lambda: Case(number=[odd(__eq__=[False, FAIL]), 0]),
    "run.unknown_progression": lambda: Case(number=["Labouchere", 0], error=ValueError),
    "run.first_stake": lambda: Case(base_unit=amount(1, on("__rmul__", 16))),
    "run.stake_test": lambda: Case(base_unit=amount(1, on("__gt__"))),
    "run.no_stake": lambda: Case(base_unit=0, error=ValueError),
    # The run's clock and state, the wait while the table is lit, the window
    "run.start": lambda: Case([("time", 1)]),
    "run.balance": lambda: Case(initial_balance=amount(1000, on("__round__"))),
    "run.light_test": lambda: Case([("is_light", 1)]),
    "run.mute": lambda: Case([("mute", 1)], script=dict(is_light=[True, False])),
    "run.speak": lambda: Case([("speak_message", 1)], script=dict(is_light=[True, False])),
    "run.speak_pause": lambda: Case([("sleep", 1, (7,))], script=dict(is_light=[True, False])),
    "run.speak_again": lambda: Case([("speak_message", 2)], script=dict(is_light=[True, False])),
    "run.live_stats": lambda: Case(liveStats=odd(__bool__=FAIL)),
    "run.open_window": lambda: Case([("LiveGraph", 1)], **WINDOW),
    "run.first_point": lambda: Case([("LiveGraph.update_graph", 1)], **WINDOW),
    "run.first_keep_alive": lambda: Case([("LiveGraph.keep_alive", 1)], **WINDOW),
    # The betting loop
    "run.loop_test": lambda: Case([("max_bets", 1)]),
    "run.can_bet": lambda: Case([("can_I_bet", 1)]),
    "run.redraw": lambda: Case([("LiveGraph.update_graph", 2)], **WINDOW),
    "run.redraw_keep_alive": lambda: Case([("LiveGraph.keep_alive", 2)], **WINDOW),
    "run.scan_test_pass": lambda: Case(number=["Martingale", odd(__gt__=FAIL)]),
    "run.scan": lambda: Case(replace=scanner_failing, number=["Martingale", 2]),
    **full_placement_cases("first_placement", MARTINGALE, {}, []),
    # The Martingale placement of the second pass
    "run.repeat": lambda: Case([("click_at_repeat", 1)]),
    "run.repeat_pause": lambda: Case([("sleep", 1, (0.5,))]),
    "run.double_bet": lambda: Case([("click_at_double", 1)]),
    "run.double_pause": lambda: Case([("sleep", 2, (0.5,))]),
    "run.unit_breakdown": lambda: Case([("find_best_combination", 3)]),
    # round of an amount in base units: the first stake; the loop test's unit stake, the six-line and the
    # number amounts, the debit and the miss's stake of the first pass; the second loop test; then the unit
    "run.unit_breakdown (the base unit rounded)": lambda: Case(base_unit=amount(1, on("__round__", nth=8))),
    "run.unit_walk": lambda: Case(script=second_pass(breakdown(FAIL))),
    "run.unit_select": lambda: Case([("click_at_base_unit", 4)]),
    "run.unit_count": lambda: Case(script=second_pass({1: odd(__index__=FAIL)})),
    "run.unit_click": lambda: Case([("click_on_six", 11)]),
    "run.unit_pause": lambda: Case([("sleep", 17, (0.01,))]),
    "run.unit_walk_again": lambda: Case(script=second_pass(breakdown([(1, 1)], FAIL))),
    "run.unit_select_again": lambda: Case([("click_at_base_unit", 5)]),
    "run.unit_count_again": lambda: Case(script=second_pass({1: odd(__index__=[1, FAIL])})),
    "run.unit_click_again": lambda: Case([("click_on_six", 12)]),
    "run.unit_pause_again": lambda: Case([("sleep", 18, (0.01,))]),
    # The Fibonacci placement of the second pass
    **full_placement_cases("fibonacci_placement", FIBONACCI, FIRST_PASS, FIRST_BREAKDOWNS),
    # The debit and the settlement
    # round: the balance, then the debit
    "run.debit": lambda: Case(initial_balance=amount(1000, on("__round__", nth=2))),
    "run.closed": lambda: Case([("bet_time_closed", 1)]),
    "run.closed (betting reopened)": lambda: Case([("can_I_bet", 2)]),
    "run.result": lambda: Case([("result_check", 1)]),
    "run.number_test": lambda: Case(script=dict(results=[odd(__eq__=FAIL)])),
    "run.number_credit": lambda: Case(script=dict(results=[19]), base_unit=amount(1, on("__rmul__", 36))),
    "run.number_stake": lambda: Case(script=dict(results=[19]), base_unit=amount(1, on("__rmul__", 16, nth=2))),
    # ==: against the six numbers, then the first six-line number
    "run.six_line_test": lambda: Case(script=dict(results=[odd(__eq__=[False] * 6 + [FAIL])])),
    "run.six_line_share": lambda: Case(script=dict(results=[10]), base_unit=amount(1, on("__rmul__", 6))),
    "run.six_line_credit": lambda: Case(script=dict(results=[10]), base_unit=amount(1, on("__rmul__", 6, nth=2))),
    "run.six_line_stake": lambda: Case(script=dict(results=[10]), base_unit=amount(1, on("__rmul__", 16, nth=2))),
    "run.miss_stake": lambda: Case(script=dict(results=[5]), base_unit=amount(1, on("__rmul__", 2))),
    "run.miss_fibonacci_stake": lambda: Case(script=dict(results=[5]), number=FIBONACCI,
                                             base_unit=amount(1, on("__rmul__", 16, nth=2))),
    **cycle_end_cases("number_cycle_end", 19),
    **cycle_end_cases("six_line_cycle_end", 10),
    "run.pass_pause": lambda: Case([("sleep", 1, (1,))]),
    # The close
    "run.last_redraw": lambda: Case([("LiveGraph.update_graph", 2)], **WINDOW, **CLOSE),
    "run.last_keep_alive": lambda: Case([("LiveGraph.keep_alive", 2)], **WINDOW, **CLOSE),
    "run.won_test": lambda: Case(initial_balance=amount(1000, on("__ge__")), **CLOSE),
    # <: the loop test's balance < goal line, then the loss line (the table's limit ends the loop)
    "run.lost_test": lambda: Case(script=dict(max_bets=[0.5]), initial_balance=amount(1000, on("__lt__", nth=2))),
    "run.table_limit_test": lambda: Case([("max_bets", 2)], script=dict(max_bets=[0.5])),
    "run.end": lambda: Case([("time", 2)], **CLOSE),
    "run.total_time": lambda: Case([("format_time", 1)], **CLOSE),
    "run.current_date": lambda: Case(replace=current_date_failing, **CLOSE),
    "run.formatted_date": lambda: Case(replace=formatted_date_failing, **CLOSE),
    "run.save_spins": lambda: Case([("save_balance", 1)], **CLOSE),
    "run.save_balances": lambda: Case([("save_balance", 2)], **CLOSE),
    "run.save_data": lambda: Case([("save_data", 1)], **CLOSE),
    "run.send_email": lambda: Case([("send_email", 1)], **CLOSE),
    "run.window_run": lambda: Case([("LiveGraph.run", 1)], **WINDOW, **CLOSE),
}

# Tags no argument, service or replaced global can make fail, and why.
EXEMPT = {
    "run.number_list": "makes a list of the two settings already found",
    "run.spins": "makes the run's own empty list",
    "run.balances": "makes the run's own empty list",
    "run.fibo": "makes the module's own table of Fibonacci numbers",
    "run.spin_point": "appends the module's own int to the run's own list",
    "run.balance_point": "appends the balance to the run's own list",
    "run.redraw_test": "tests the module's own int and the truth of liveStats taken once at run.live_stats",
    "run.martingale_placement": "reads the progression settled once at run.martingale_test",
    "run.fibonacci_placement": "reads the progression settled once at run.martingale_test and run.fibonacci_test",
    "run.spin_settled": "adds 1 to the module's own count of spins",
    "run.last_spin_point": "appends the module's own int to the run's own list",
    "run.last_balance_point": "appends the balance to the run's own list",
    "run.last_redraw_test": "tests the truth of liveStats taken once at run.live_stats",
    "run.window_test": "tests the truth of liveStats taken once at run.live_stats",
    "first_placement.number": "walks the module's own list of the six numbers",
    "fibonacci_placement.number": "walks the module's own list of the six numbers",
}

GROUPS = ("run", "first_placement", "fibonacci_placement", "number_cycle_end", "six_line_cycle_end")


def tag_of(case):
    return case.split(" (")[0]


@pytest.mark.parametrize("case", sorted(CASES))
def test_a_failing_statement_of_the_live_run_names_its_line(namespace, tmp_path, case):
    made = CASES[case]()
    table = FailingTable(made.fails, **made.script)
    namespace["time"] = table.time_module
    namespace["datetime"] = clock_datetime(table)
    namespace["scan_n_numbers"] = RecordingScanner(table)
    replace = made.replace(table, tmp_path) if callable(made.replace) else made.replace
    namespace.update(replace)
    with Rotaplay.using(table), pytest.raises(made.error) as raised:
        Didired.Didired_Strategy(**{**ARGUMENTS, **made.arguments})
    own = entries(raised.value, "Didired_Strategy")
    assert own == [line(tag_of(case))]
