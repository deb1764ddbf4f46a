"""Every tagged line of the simulation's operations and of the saved form's,
made to fail: the traceback's last entry of the operation names exactly
that line.

One table over the tags of the statement file: each case makes one
statement fail (an argument, or a replaced module global such as
Didired.random, Didired.print or Didired.Rotaplay) and names the tag the
failure must show. The live run's, the scanner's and Panelgraft's tags have
their tables beside this file (test_tagged_lines_fail_*.py). A tag of
either statement file without a case or a stated exemption fails
test_every_tag_has_a_case, so a new tag needs one."""

import traceback
import types

import pytest

import Didired
import statement_modules
from statement_lines import STATEMENTS, line, start_line
from tagged_failures import Failed, amount, entries, fail, on

import test_tagged_lines_fail_live_run as live_run_table
import test_tagged_lines_fail_panelgraft as panelgraft_table
import test_tagged_lines_fail_scanner as scanner_table


class Result:
    """A draw whose comparison with `number` raises (any number when None)."""

    def __init__(self, number=None):
        self.number = number

    def __eq__(self, other):
        if self.number is None or other == self.number:
            raise Failed("comparison failed")
        return False

    __hash__ = None


def draws(result):
    """A stand-in random module whose randint always answers `result`."""
    return types.SimpleNamespace(randint=lambda low, high: result)


class Raising:
    """A value whose every use named here raises."""

    def __bool__(self):
        raise Failed("truth failed")

    def __le__(self, other):
        raise Failed("comparison failed")

    __ge__ = __le__


# case: (a function making the arguments, module globals to replace (None:
# removed), error type); a case is its tag, with a note in brackets where a
# tag has more than one. The simulator's cases run alone and inside an
# estimate.
SIMULATOR_CASES = {
    "balance": (lambda: (1, amount(100, on("__round__")), 10, 50), {}, Failed),
    "first_stake": (lambda: (amount(1, on("__rmul__", 16)), 100, 10, 50), {}, Failed),
    "loop": (lambda: (1, 100, "10", 50), {}, TypeError),
    "no_stake": (lambda: (0, 100, 10, 50), {}, ValueError),
    "no_stake (the test fails)": (lambda: (amount(0, on("__gt__")), 100, 10, 50), {}, Failed),
    "debit": (lambda: (amount(1, on("__round__", 2, nth=2)), 100, 10, 50), {}, Failed),
    "draw": (lambda: (1, 100, 10, 50), {"random": types.SimpleNamespace(randint=fail)}, Failed),
    "draw (random missing, in cents)": (lambda: (1, 100, 10, 50), {"random": None}, NameError),
    "draw (random missing, in doubles)": (lambda: (1.5, 2.0**40, 10.0, 50.0), {"random": None}, NameError),
    "draw (random missing, the caller's numbers)": (lambda: (amount(1, on("none")), 100, 10, 50), {"random": None},
                                                    NameError),
    "number_test": (lambda: (1, 100, 10, 50), {"random": draws(Result())}, Failed),
    "six_line_test": (lambda: (1, 100, 10, 50), {"random": draws(Result(10))}, Failed),
    "number_credit": (lambda: (amount(1, on("__rmul__", 36)), 100, 10, 50), {"random": draws(3)}, Failed),
    "number_stake": (lambda: (amount(1, on("__rmul__", 16, nth=2)), 100, 10, 50), {"random": draws(3)}, Failed),
    "six_line_share": (lambda: (amount(1, on("__rmul__", 6)), 100, 10, 50), {"random": draws(10)}, Failed),
    "six_line_credit": (lambda: (amount(1, on("__rmul__", 6, nth=2)), 100, 10, 50), {"random": draws(10)}, Failed),
    "six_line_stake": (lambda: (amount(1, on("__rmul__", 16, nth=2)), 100, 10, 50), {"random": draws(10)}, Failed),
    "miss_stake": (lambda: (amount(1, on("__rmul__", 2)), 100, 10, 50), {"random": draws(0)}, Failed),
    "answer": (lambda: (1, 100, amount(0, on("__radd__", nth=2)), 50), {}, Failed),
}

ESTIMATE = (1, 100, 10, 50)
SEARCH = ("stand-in casino", "roulette 1", "EUR", 100, 10, 50, None)


def chips(answer):
    """A stand-in Rotaplay whose get_base_units answers `answer`."""
    return types.SimpleNamespace(get_base_units=lambda casino, table, currency: answer)


def chips_failing_after_one():
    yield 1
    raise Failed("iteration failed")


def folder_not_empty(tmp):
    (tmp / "inside.txt").write_text("{}")
    return tmp


def written(tmp, text):
    path = tmp / "form_data.txt"
    path.write_text(text)
    return path


class Form(dict):
    """Saved form data whose lookup of `fail_on` fails."""

    def __init__(self, fail_on):
        super().__init__()
        self.fail_on = fail_on

    def get(self, key, *default):
        if key == self.fail_on:
            raise Failed(f"no {key}")
        return None


# (group, case): (operation, a function of a fresh folder making its
# arguments and the globals to replace, error type).
OTHER_CASES = {
    ("percentage", "notice_test"): ("Didired_Percentage", lambda tmp: ((*ESTIMATE, None, Raising()), {}), Failed),
    ("percentage", "notice"): ("Didired_Percentage", lambda tmp: ((*ESTIMATE, None, False), {"print": fail}), Failed),
    ("percentage", "runs"): ("Didired_Percentage", lambda tmp: ((*ESTIMATE, None, True), {"Didired_Simulator": fail}),
                             Failed),
    ("percentage", "runs (the answer compared)"): (
        "Didired_Percentage", lambda tmp: ((*ESTIMATE, None, True), {"Didired_Simulator": lambda *args: Result()}),
        Failed),
    ("optimal", "notice"): ("Didired_Optimal_Base_Unit", lambda tmp: (SEARCH, {"print": fail}), Failed),
    ("optimal", "chips"): ("Didired_Optimal_Base_Unit",
                           lambda tmp: (SEARCH, {"Rotaplay": types.SimpleNamespace(get_base_units=fail)}), Failed),
    ("optimal", "walk"): ("Didired_Optimal_Base_Unit", lambda tmp: (SEARCH, {"Rotaplay": chips(5)}), TypeError),
    ("optimal", "walk (the iterator fails)"): (
        "Didired_Optimal_Base_Unit", lambda tmp: (SEARCH, {"Rotaplay": chips(chips_failing_after_one())}), Failed),
    ("optimal", "eligible"): ("Didired_Optimal_Base_Unit", lambda tmp: (SEARCH, {"Rotaplay": chips([Raising()])}),
                              Failed),
    ("optimal", "estimate"): ("Didired_Optimal_Base_Unit",
                              lambda tmp: (SEARCH, {"Rotaplay": chips([1]), "Didired_Percentage": fail}), Failed),
    ("optimal", "best"): ("Didired_Optimal_Base_Unit", lambda tmp: (SEARCH, {"Rotaplay": chips([])}), ValueError),
    ("optimal", "first_best"): ("Didired_Optimal_Base_Unit",
                                lambda tmp: (SEARCH, {"Rotaplay": chips([1000]), "max": lambda values: "absent"}),
                                ValueError),
    ("optimal", "answer"): ("Didired_Optimal_Base_Unit",
                            lambda tmp: (SEARCH, {"Rotaplay": chips(chip for chip in [1000])}), TypeError),
    ("form_data", "size"): ("read_data_from_file", lambda tmp: ((str(tmp / "missing.txt"),), {}), FileNotFoundError),
    ("form_data", "empty"): ("read_data_from_file", lambda tmp: (
        (str(tmp),), {"os": types.SimpleNamespace(path=types.SimpleNamespace(getsize=lambda path: Result()))}),
        Failed),
    ("form_data", "open"): ("read_data_from_file", lambda tmp: ((str(folder_not_empty(tmp)),), {}), IsADirectoryError),
    ("form_data", "load"): ("read_data_from_file", lambda tmp: ((str(written(tmp, "{")),), {}), ValueError),
    ("form_data", "option"): ("process_data", lambda tmp: ((5,), {}), AttributeError),
    ("form_data", "scan"): ("process_data", lambda tmp: ((Form(fail_on="option_menu_zeruviv_your_scan"),), {}),
                            Failed),
}

# Tags no argument or replaced global can make fail, and why.
EXEMPT = {
    "percentage.answer": "the count of runs is the module's own integer; its rounded share cannot fail",
    "optimal.not_eligible": "appends 0.0 to the operation's own list",
    "form_data.answer": "makes a pair of two values already found",
    # Tagged for their texts, the run's outcome names: each binds a literal.
    "outcome.won": "binds a literal",
    "outcome.lost": "binds a literal",
    "outcome.table_limit": "binds a literal",
    "outcome.tied": "binds a literal",
}


def tag_of(case):
    return case.split(" (")[0]


def failure(namespace, operation, args, replaced, error_type):
    for name, value in replaced.items():
        if value is None:
            del namespace[name]
        else:
            namespace[name] = value
    with pytest.raises(error_type) as raised:
        getattr(Didired, operation)(*args)
    return raised.value


@pytest.mark.parametrize("case", sorted(SIMULATOR_CASES))
def test_a_failing_statement_of_a_run_names_its_line(namespace, case):
    make_args, replaced, error_type = SIMULATOR_CASES[case]
    error = failure(namespace, "Didired_Simulator", make_args(), replaced, error_type)
    assert entries(error, "Didired_Simulator") == [line(f"simulator.{tag_of(case)}")]


@pytest.mark.parametrize("case", sorted(SIMULATOR_CASES))
def test_a_failing_statement_of_a_run_in_an_estimate_names_both_lines(namespace, case):
    make_args, replaced, error_type = SIMULATOR_CASES[case]
    error = failure(namespace, "Didired_Percentage", (*make_args(), None, True), replaced, error_type)
    assert entries(error, "Didired_Percentage") == [line("percentage.runs")]
    assert entries(error, "Didired_Simulator") == [line(f"simulator.{tag_of(case)}")]


@pytest.mark.parametrize("case", sorted(SIMULATOR_CASES))
def test_the_statement_run_as_the_module_fails_at_the_same_line(case):
    """The statement file run as the module (the tests' oracle) names the
    module's line: its file is "Didired" and its lines are the module's."""
    make_args, replaced, error_type = SIMULATOR_CASES[case]
    statement = statement_modules.didired()
    for name, value in replaced.items():
        if value is None:
            delattr(statement, name)
        else:
            setattr(statement, name, value)
    with pytest.raises(error_type) as raised:
        statement.Didired_Simulator(*make_args())
    assert [entry.lineno for entry in traceback.extract_tb(raised.value.__traceback__)
            if entry.filename == "Didired" and entry.name == "Didired_Simulator"] == [line(f"simulator.{tag_of(case)}")]


@pytest.mark.parametrize("group, case", sorted(OTHER_CASES))
def test_a_failing_statement_names_its_line(namespace, capsys, tmp_path, group, case):
    # (capsys keeps the notices off the output)
    operation, make, error_type = OTHER_CASES[group, case]
    error = failure(namespace, operation, *make(tmp_path), error_type)
    assert entries(error, operation)[-1] == line(f"{group}.{tag_of(case)}")
    # The operation's own entry comes once: the failure is its own statement's.
    assert len(entries(error, operation)) == 1


@pytest.mark.parametrize("operation, parameters", [("Didired_Simulator", 4), ("Didired_Percentage", 6),
                                                   ("Didired_Optimal_Base_Unit", 7), ("scan_n_numbers", 8),
                                                   ("Didired_Strategy", 11)])
def test_an_argument_error_names_the_def_line(operation, parameters):
    with pytest.raises(TypeError) as raised:
        getattr(Didired, operation)(*range(parameters + 1))
    assert entries(raised.value, operation) == [start_line(operation)]


def test_every_tag_has_a_case():
    cased = {f"simulator.{tag_of(case)}" for case in SIMULATOR_CASES}
    cased |= {f"{group}.{tag_of(case)}" for group, case in OTHER_CASES}
    cased |= {"simulator.start"}  # the def line, tested with the argument errors
    exempt = dict(EXEMPT)
    for table in (live_run_table, scanner_table, panelgraft_table):
        own = {table.tag_of(case) for case in table.CASES} | set(getattr(table, "CASED_ELSEWHERE", {}))
        assert {tag.split(".")[0] for tag in own | set(table.EXEMPT)} <= set(table.GROUPS), table.__name__
        assert set(exempt) & set(table.EXEMPT) == set()
        cased |= own
        exempt.update(table.EXEMPT)
    tags = {tag for statement in STATEMENTS.values() for tag in statement.tags}
    assert tags - cased - set(exempt) == set(), "tags without a case"
    assert cased - tags == set() and set(exempt) - tags == set(), "cases of tags that are not there"
    assert cased & set(exempt) == set(), "tags both cased and exempt"
