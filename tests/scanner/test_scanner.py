"""scan_n_numbers against the scripted table: the look-back, later calls, the
excluded site, the probe chip and its pause, and every way the scan ends."""

import traceback
import types

import pytest
from hypothesis import given, settings, strategies as st

import Didired
import didired_odds
import Rotaplay
import statement_modules
from statement_lines import line as tagged_line
from standin_host.scripted_table import ScriptedTable
from standin_host.simulated_table import SimulatedTable

EXCLUDED = didired_odds.EXCLUDED_SITE_KEY  # the build's excluded casino site
CASINO, TABLE, CURRENCY, BALANCE, INITIAL, VERSION = "lumen", "Roulette 7", "EUR", 96.5, 100, "2.4"
COVERED = [*didired_odds.STRAIGHT_UP_NUMBERS, *(n for six in didired_odds.SIX_LINES.values() for n in six)]
MISSES = [n for n in range(37) if n not in COVERED]
PROBE = ["get_base_units", "click_at_base_unit", "click_on_black", "sleep", "click_at_undo"]

# The statement run as the module: the oracle whose calls the C++ must make.
# Tests replace its `time` as Didired's; both reach the table through Rotaplay.
oracle = statement_modules.didired()


@pytest.fixture
def table(monkeypatch):
    """Makes a scripted table, puts it behind Rotaplay and takes Didired's and
    the oracle's pauses into its log."""
    previous = Rotaplay.installed()

    def make(**answers):
        table = ScriptedTable(**answers)
        Rotaplay.install(table)
        clock = types.SimpleNamespace(sleep=table.sleep, time=table.time)
        for module in (Didired, oracle):
            monkeypatch.setattr(module, "time", clock)
        return table
    yield make
    Rotaplay.install(previous)


def fails(error):
    """A host service that raises `error`."""
    def service(*args):
        raise error
    return service


def scan(scan_times, just_start, casino=CASINO, operation=None):
    operation = operation or Didired.scan_n_numbers
    return operation(casino, TABLE, CURRENCY, BALANCE, INITIAL, VERSION, scan_times, just_start)


def log(table):
    return [(call.name, call.args) for call in table.calls]


def names(table):
    return [call.name for call in table.calls]


def looked_back(table):
    return [call.args[2] for call in table.calls_to("result_check")]


def entry(error):
    """The scan's own traceback entry."""
    entries = [e for e in traceback.extract_tb(error.__traceback__) if e.filename == "Didired"]
    assert len(entries) == 1, entries
    return entries[0].name, entries[0].lineno


def passes(table):
    return names(table).count("can_I_bet")


# The look-back on the first pass


def test_first_call_with_enough_misses_behind_returns_at_once(table):
    t = table(result_check=[0, 35, 1])
    assert scan(3, 1) is None
    assert log(t) == [
        ("save_last_results", (CASINO, TABLE)), ("can_I_bet", (CASINO, TABLE)),
        ("is_there_a_difference", (CASINO, TABLE)),
        ("result_check", (CASINO, TABLE, 1)), ("result_check", (CASINO, TABLE, 2)),
        ("result_check", (CASINO, TABLE, 3)),
    ]


@pytest.mark.parametrize("scan_times, answers, reads, passes_needed", [
    # 1 and 2 back are misses, 3 back is covered: the streak stands at 2, three more are needed.
    (5, [1, 2, 12, 4, 5, 8], [1, 2, 3, 1, 1, 1], 4),
    # A covered result on a later pass empties the streak again.
    (5, [1, 2, 12, 4, 19, 5, 6, 8, 9, 16], [1, 2, 3, 1, 1, 1, 1, 1, 1, 1], 8),
    # The latest result is covered: the look-back stops at once.
    (2, [36, 0, 0], [1, 1, 1], 3),
    (1, [3, 27, 0], [1, 1, 1], 3),
])
def test_the_look_back_stops_at_the_latest_covered_result(table, scan_times, answers, reads, passes_needed):
    t = table(result_check=answers)
    assert scan(scan_times, 1) is None
    assert looked_back(t) == reads
    assert passes(t) == passes_needed
    assert names(t).count("click_on_black") == passes_needed - 1
    assert names(t)[-1] == "result_check", "the scan returns before any chip of the last pass"


# Later calls


def test_a_later_call_counts_the_latest_result_on_its_first_pass(table):
    t = table(result_check=[2, 4])
    assert scan(2, 0) is None
    assert looked_back(t) == [1, 1]
    assert names(t) == ["save_last_results", "can_I_bet", "is_there_a_difference", "result_check", *PROBE,
                        "bet_time_closed", "can_I_bet", "is_there_a_difference", "result_check"]


@pytest.mark.parametrize("result", range(37))
def test_every_result_is_a_miss_or_covered_and_zero_is_a_miss(table, result):
    t = table(result_check=[result, 5])
    assert scan(1, 0) is None
    assert passes(t) == (1 if result in MISSES else 2)
    assert 0 in MISSES


@pytest.mark.parametrize("just_start, reads", [
    (1, [1, 2, 3]), (True, [1, 2, 3]), (1.0, [1, 2, 3]),
    (2, [1, 1, 1]), ("1", [1, 1, 1]), (0, [1, 1, 1]), (False, [1, 1, 1]), (None, [1, 1, 1]), ([1], [1, 1, 1]),
])
def test_just_start_is_set_only_when_it_equals_true(table, just_start, reads):
    t = table(result_check=[4, 5, 6])
    assert scan(3, just_start) is None
    assert looked_back(t) == reads


# The excluded site


def test_the_excluded_site_reads_only_the_latest_result_and_never_places_a_chip(table):
    t = table(is_there_a_difference=[True, False, True, True], result_check=[0, 12, 5])
    assert scan(1, 1, casino=EXCLUDED) is None
    at = (EXCLUDED, TABLE)
    assert log(t) == [
        ("save_last_results", at),
        # first pass: a difference saves the history; the latest result (0) is read
        ("can_I_bet", at), ("is_there_a_difference", at), ("save_last_results", at),
        ("result_check", at + (1,)),
    ]


def test_at_the_excluded_site_only_a_difference_brings_a_new_result(table):
    t = table(is_there_a_difference=[False, False, True, False, True], result_check=[19, 0, 4])
    assert scan(2, 1, casino=EXCLUDED) is None
    at = (EXCLUDED, TABLE)
    pass_start = [("can_I_bet", at), ("is_there_a_difference", at)]
    assert log(t) == [
        ("save_last_results", at),
        *pass_start, ("result_check", at + (1,)), ("bet_time_closed", at),           # 19: covered, streak 0
        *pass_start, ("bet_time_closed", at),                                        # no difference: nothing
        *pass_start, ("save_last_results", at), ("result_check", at + (1,)), ("bet_time_closed", at),  # 0: 1
        *pass_start, ("bet_time_closed", at),
        *pass_start, ("save_last_results", at), ("result_check", at + (1,)),        # 4: 2, done
    ]


def test_a_covered_result_at_the_excluded_site_empties_the_streak(table):
    t = table(is_there_a_difference=True, result_check=[0, 22, 1, 19, 2, 4])
    assert scan(2, 0, casino=EXCLUDED) is None
    assert passes(t) == 6
    assert "click_on_black" not in names(t)


class Undecidable:
    def __bool__(self):
        raise ZeroDivisionError("no truth")


def test_the_difference_is_tested_only_at_the_excluded_site(table):
    table(is_there_a_difference=Undecidable(), result_check=[1])
    assert scan(1, 0) is None
    with pytest.raises(ZeroDivisionError) as excinfo:
        scan(1, 0, casino=EXCLUDED)
    assert entry(excinfo.value) == ("Didired.scan_n_numbers", tagged_line("scanner.new_reference"))


# The probe chip


@pytest.mark.parametrize("chips, smallest", [([0.5, 0.1, 1, 25], 0.1), ((25, 5), 5), ([2], 2), ({10, 1, 5}, 1),
                                             (["5", "10"], "10")])
def test_each_pass_that_goes_on_probes_black_with_the_smallest_chip(table, chips, smallest):
    t = table(get_base_units=chips, result_check=[12, 13, 14, 0])
    assert scan(1, 0) is None
    probe = [("get_base_units", (CASINO, TABLE, CURRENCY)),
             ("click_at_base_unit", (CASINO, TABLE, CURRENCY, smallest, BALANCE, INITIAL, VERSION)),
             ("click_on_black", (CASINO, TABLE)), ("sleep", (0.1,)),
             ("click_at_undo", (CASINO, TABLE, BALANCE, INITIAL)), ("bet_time_closed", (CASINO, TABLE))]
    one_pass = [("can_I_bet", (CASINO, TABLE)), ("is_there_a_difference", (CASINO, TABLE))]
    assert log(t) == [("save_last_results", (CASINO, TABLE)),
                      *(one_pass + [("result_check", (CASINO, TABLE, 1))] + probe) * 3,
                      *one_pass, ("result_check", (CASINO, TABLE, 1))]
    assert t.time() == pytest.approx(0.3), "the pauses are the only time spent"


def test_an_empty_chip_list_ends_the_scan_before_any_chip(table):
    t = table(get_base_units=[], result_check=[12])
    with pytest.raises(ValueError, match="^min\\(\\) iterable argument is empty$") as excinfo:
        scan(1, 0)
    assert entry(excinfo.value) == ("Didired.scan_n_numbers", tagged_line("scanner.smallest"))
    assert names(t)[-1] == "get_base_units"


# The probe chip is taken back even when the pause fails


@pytest.mark.parametrize("error", [KeyboardInterrupt(), SystemExit(3), RuntimeError("host stopped")])
def test_a_failing_pause_still_takes_the_chip_back_then_goes_on(table, monkeypatch, error):
    t = table(result_check=[12])

    def sleep(seconds):
        t.sleep(seconds)
        raise error
    monkeypatch.setattr(Didired, "time", types.SimpleNamespace(sleep=sleep))
    with pytest.raises(type(error)) as excinfo:
        scan(1, 0)
    assert excinfo.value is error
    assert entry(excinfo.value) == ("Didired.scan_n_numbers", tagged_line("scanner.pause"))
    assert log(t)[-3:] == [("click_on_black", (CASINO, TABLE)), ("sleep", (0.1,)),
                           ("click_at_undo", (CASINO, TABLE, BALANCE, INITIAL))]
    assert not getattr(error, "__notes__", None)


def test_a_pause_that_cannot_even_be_looked_up_still_takes_the_chip_back(table, monkeypatch):
    t = table(result_check=[12])
    monkeypatch.setattr(Didired, "time", types.SimpleNamespace())
    with pytest.raises(AttributeError, match="sleep"):
        scan(1, 0)
    assert names(t)[-2:] == ["click_on_black", "click_at_undo"]


def test_when_the_undo_fails_too_the_pause_error_wins_and_notes_it(table, monkeypatch):
    undo_error = OSError("mouse lost")
    t = table(result_check=[12], click_at_undo=fails(undo_error))
    interrupt = KeyboardInterrupt()
    monkeypatch.setattr(Didired, "time", types.SimpleNamespace(sleep=fails(interrupt)))
    with pytest.raises(KeyboardInterrupt) as excinfo:
        scan(1, 0)
    assert excinfo.value is interrupt
    assert interrupt.__notes__ == [oracle.UNDO_FAILED + "OSError('mouse lost')"]
    assert undo_error.__context__ is interrupt, "the undo ran while the interrupt was being handled"
    assert entry(excinfo.value) == ("Didired.scan_n_numbers", tagged_line("scanner.pause"))
    assert names(t)[-1] == "click_at_undo"


def test_a_chip_that_black_refused_is_not_taken_back(table):
    t = table(result_check=[12], click_on_black=lambda *args: 1 / 0)
    with pytest.raises(ZeroDivisionError) as excinfo:
        scan(1, 0)
    assert entry(excinfo.value) == ("Didired.scan_n_numbers", tagged_line("scanner.black"))
    assert names(t)[-1] == "click_on_black"


# Everything else that ends a scan


@pytest.mark.parametrize("scan_times, just_start, error_type, message", [
    ("3", 1, TypeError, 'can only concatenate str (not "int") to str'),
    (2.0, 1, TypeError, "'float' object cannot be interpreted as an integer"),
    (None, True, TypeError, "unsupported operand type(s) for +: 'NoneType' and 'int'"),
])
def test_a_wait_count_that_is_not_an_integer_fails_the_look_back(table, scan_times, just_start, error_type,
                                                                   message):
    t = table(result_check=[0, 0, 0])
    with pytest.raises(error_type) as excinfo:
        scan(scan_times, just_start)
    assert str(excinfo.value) == message
    assert entry(excinfo.value) == ("Didired.scan_n_numbers", tagged_line("scanner.look_back_walk"))
    assert names(t) == ["save_last_results", "can_I_bet", "is_there_a_difference"]


def test_a_wait_count_that_is_text_never_equals_the_streak_on_later_calls(table):
    t = table(result_check=[0, 1, 2, 4])
    with pytest.raises(AssertionError):
        scan("1", 0)
    assert passes(t) == 5 and names(t).count("click_at_undo") == 4


def test_a_wait_count_equal_to_an_integer_serves_on_later_calls(table):
    table(result_check=[0, 1])
    assert scan(2.0, 0) is None


class Unequal:
    def __eq__(self, other):
        raise LookupError("cannot compare")
    __hash__ = object.__hash__


@pytest.mark.parametrize("just_start, line", [(1, tagged_line("scanner.look_back_covered")),
                                              (0, tagged_line("scanner.later_covered"))])
def test_a_result_that_cannot_be_compared_ends_the_scan(table, just_start, line):
    table(result_check=[Unequal()])
    with pytest.raises(LookupError, match="cannot compare") as excinfo:
        scan(3, just_start)
    assert entry(excinfo.value) == ("Didired.scan_n_numbers", line)


@pytest.mark.parametrize("service, line", [
    (service, tagged_line(f"scanner.{tag}")) for service, tag in [
        ("save_last_results", "reference"), ("can_I_bet", "can_bet"), ("is_there_a_difference", "difference"),
        ("result_check", "later_result"), ("get_base_units", "chips"), ("click_at_base_unit", "select"),
        ("click_at_undo", "undo"), ("bet_time_closed", "closed")]
])
def test_an_error_of_a_host_service_ends_the_scan_at_its_line(table, service, line):
    failure = RuntimeError(f"{service} failed")
    table(**{"result_check": [12, 12], service: fails(failure)})
    with pytest.raises(RuntimeError) as excinfo:
        scan(1, 0)
    assert excinfo.value is failure
    assert entry(excinfo.value) == ("Didired.scan_n_numbers", line)


def test_arguments_bind_by_keyword(table):
    t = table(result_check=[4])
    assert Didired.scan_n_numbers(just_start=0, scan_times=1, version=VERSION, initial_balance=INITIAL,
                                  balance=BALANCE, currency=CURRENCY, table=TABLE, casino=CASINO) is None
    assert log(t)[0] == ("save_last_results", (CASINO, TABLE))


def test_the_bound_rotaplay_is_the_one_called(monkeypatch):
    calls = []
    host = types.SimpleNamespace(**{name: (lambda name: lambda *args: calls.append(name) or 0)(name)
                                    for name in ("save_last_results", "can_I_bet", "is_there_a_difference",
                                                 "result_check")})
    monkeypatch.setattr(Didired, "Rotaplay", host)
    assert scan(1, 0) is None
    assert calls == ["save_last_results", "can_I_bet", "is_there_a_difference", "result_check"]


# The same calls as the plain statement, for any script of the table


class Logged:
    """An argument that writes its comparisons into the table's log: a
    just_start answering `==` with `answer`, or a casino that is (or is not)
    the excluded site to `==` and `!=`."""

    def __init__(self, table, answer):
        self.table, self.answer = table, answer

    def _log(self, operator, other):
        self.table.calls.append(types.SimpleNamespace(name=f"{self!r} {operator}", args=(other,), kwargs={}))

    def __eq__(self, other):
        self._log("==", other)
        return self.answer

    def __ne__(self, other):
        self._log("!=", other)
        return not self.answer

    def __repr__(self):
        return f"Logged({self.answer!r})"


def maybe_logged(values):
    """One of `values`, or a Logged answering True or False, made for the table."""
    return st.sampled_from(values) | st.booleans().map(lambda answer: lambda t: Logged(t, answer))


def run(operation, script, casino, scan_times, just_start):
    saved = Didired.time, oracle.time
    with Rotaplay.using(ScriptedTable(**script)) as t:
        Didired.time = oracle.time = t
        casino, just_start = (value(t) if callable(value) else value for value in (casino, just_start))
        try:
            result = ("value", scan(scan_times, just_start, casino, operation))
        except Exception as error:
            result = ("error", type(error), str(error))
        finally:
            Didired.time, oracle.time = saved
        return result, [(name, tuple(repr(a) if isinstance(a, Logged) else a for a in args))
                        for name, args in log(t)]


@settings(max_examples=400, deadline=None)
@given(casino=maybe_logged([CASINO, EXCLUDED]),
       scan_times=st.integers(0, 4) | st.sampled_from([True, 2.0, "2", -1]),
       just_start=maybe_logged([0, 1, True, False, 2, "1", 1.0, None]),
       results=st.lists(st.sampled_from([0, 1, 3, 12, 19, 27, 28, 35, 36]), max_size=12),
       differences=st.lists(st.booleans(), max_size=8),
       chips=st.lists(st.sampled_from([0.1, 0.5, 1, 5, 25]), min_size=1, max_size=4))
def test_any_script_gives_the_calls_of_the_plain_statement(casino, scan_times, just_start, results, differences,
                                                           chips):
    script = {"result_check": results, "is_there_a_difference": differences, "get_base_units": chips}
    ours = run(Didired.scan_n_numbers, script, casino, scan_times, just_start)
    plain = run(oracle.scan_n_numbers, script, casino, scan_times, just_start)
    assert ours == plain


# One scan against the simulated table


def spins_needed(history, later_results, scan_times, just_start):
    """How many new spins the streak takes, counted plainly."""
    if just_start:
        streak = next((i for i, r in enumerate(history[:scan_times]) if r in COVERED), min(scan_times, len(history)))
    else:
        streak = 1 if history[0] in MISSES else 0
    spins = 0
    while streak != scan_times:
        streak = streak + 1 if later_results[spins] in MISSES else 0
        spins += 1
    return spins


@pytest.mark.parametrize("options", [
    {"history": [0, 5, 12, 4, 4, 4], "next_results": [8, 1, 19, 2, 4, 6, 9, 3]},
    {"seed": 11}, {"seed": 23}, {"seed": 37},
])
@pytest.mark.parametrize("just_start", [1, 0])
def test_a_scan_at_the_simulated_table_ends_when_the_streak_is_there(monkeypatch, options, just_start):
    table = SimulatedTable(**options)
    monkeypatch.setattr(Didired, "time", table.clock)
    history, balance = table.history, table.balance
    with Rotaplay.using(table):
        assert scan(4, just_start) is None
    settled = [spin.result for spin in table.ledger]
    assert len(settled) == spins_needed(history, settled, 4, just_start)
    assert all(r in MISSES for r in table.history[:4])
    assert table.betting_open and table.on_table == {}, "back in the window where the streak completed"
    assert all(spin.staked_cents == 0 for spin in table.ledger), "every probe chip was taken back in time"
    assert table.balance == balance
    if "next_results" in options:
        # the look-back finds 0 and 5 behind; a later call counts only the latest, 0
        assert settled == ([8, 1] if just_start else [8, 1, 19, 2, 4, 6, 9])
