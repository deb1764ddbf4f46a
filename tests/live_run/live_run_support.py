"""Helpers of the live-run tests: the default arguments, the table's clock
as the run's `time` and `datetime`, and the expected host calls of the
placements."""

import datetime as _datetime
import decimal
import fractions

import Didired
import didired_odds
import Rotaplay
import statement_modules
from standin_host.scripted_table import Call, ScriptedTable

# The statement run as the module: the oracle whose host calls, pauses,
# values and types the C++ must reproduce.
statement = statement_modules.didired()

# Both the extension and the plain statement look these names up in their
# own namespace at each use.
RUN_MODULES = (Didired, statement)

ARGUMENTS = dict(casino="stand-in casino", table="roulette 1", currency="EUR", base_unit=1, initial_balance=1000,
                 goal=18, max_loss=200, number=["Martingale", 0], to_addr="player@example.com", version="v1",
                 liveStats=False)

# The day the clock's second 0 falls on: a run on it is dated "05/03/2025".
DAY_ZERO = _datetime.datetime(2025, 3, 5, 9, 0, 0)


def clock_datetime(table):
    """A stand-in for the class datetime whose now() reads the table's clock."""

    class ClockDatetime(_datetime.datetime):
        @classmethod
        def now(cls, tz=None):
            return DAY_ZERO + _datetime.timedelta(seconds=table.time())

    return ClockDatetime


class RecordingScanner:
    """scan_n_numbers as a call in the table's log, returning at once."""

    def __init__(self, table):
        self.table = table

    def __call__(self, *args):
        return self.table.serve("scan_n_numbers", args, {})


def bind_clock(monkeypatch, table, modules=RUN_MODULES):
    for module in modules:
        monkeypatch.setattr(module, "time", table)  # sleep() and time()
        monkeypatch.setattr(module, "datetime", clock_datetime(table))


class Outcome:
    """What one run did: the table it played at and how it ended."""

    def __init__(self, table, returned=None, error=None):
        self.table, self.returned, self.error = table, returned, error

    @property
    def calls(self):
        return self.table.calls

    def names(self):
        return self.table.names()

    def only(self, name):
        [call] = self.table.calls_to(name)
        return call

    def raised(self):
        if self.error is not None:
            raise self.error
        return self


def typed(value):
    """The value with the type of every part made explicit, for comparing
    runs by values and types at once (1 is not 1.0, -0.0 is not 0.0)."""
    if isinstance(value, Call):
        return ("Call", value.name, typed(value.args), typed(value.kwargs))
    if isinstance(value, (list, tuple)):
        return (type(value).__name__, [typed(item) for item in value])
    if isinstance(value, dict):
        return (type(value).__name__, [(typed(k), typed(v)) for k, v in value.items()])
    if isinstance(value, (float, decimal.Decimal, fractions.Fraction)):
        return (type(value).__name__, repr(value))
    return (type(value).__name__, value)


def error_of(outcome):
    error = outcome.error
    return None if error is None else (type(error), str(error))


def full_placement(six_line_amount, number_amount, balance, chip=1, casino="stand-in casino", table="roulette 1",
                   version="v1"):
    """The calls of a full placement with one chip value: six_line_amount
    chips on six-line 4, as many on six-line 8, number_amount on each number."""
    select = Call("click_at_base_unit", (casino, table, "EUR", chip, balance, 1000, version), {})
    pause = Call("sleep", (0.01,), {})
    calls = [Call("find_best_combination", (casino, table, "EUR", six_line_amount, version), {})]
    for six in didired_odds.SIX_LINES:
        calls.append(select)
        for _ in range(int(six_line_amount / chip)):
            calls += [Call("click_on_six", (casino, table, six), {}), pause]
    calls += [Call("find_best_combination", (casino, table, "EUR", number_amount, version), {}), select]
    for number in didired_odds.STRAIGHT_UP_NUMBERS:
        for _ in range(int(number_amount / chip)):
            calls += [Call("click_on_number", (casino, table, number), {}), pause]
    return calls


def martingale_placement(balance, chip=1, casino="stand-in casino", table="roulette 1", version="v1"):
    select = Call("click_at_base_unit", (casino, table, "EUR", chip, balance, 1000, version), {})
    pause = Call("sleep", (0.01,), {})
    return [
        Call("click_at_repeat", (casino, table, 1000, version), {}), Call("sleep", (0.5,), {}),
        Call("click_at_double", (casino, table, 1000, version), {}), Call("sleep", (0.5,), {}),
        Call("find_best_combination", (casino, table, "EUR", chip, version), {}),
        select, Call("click_on_six", (casino, table, 4), {}), pause,
        select, Call("click_on_six", (casino, table, 8), {}), pause,
    ]


def settlement(casino="stand-in casino", table="roulette 1"):
    return [Call("bet_time_closed", (casino, table), {}), Call("can_I_bet", (casino, table), {}),
            Call("result_check", (casino, table, 1), {}), Call("sleep", (1,), {})]


def loop_test(casino="stand-in casino", table="roulette 1"):
    return [Call("max_bets", (casino, table), {}), Call("can_I_bet", (casino, table), {})]


ONE_CHIP = dict(chips=[1])
