"""A table for tests: every service answers from a script, and every call,
pause and window call lands in one ordered log.

    table = ScriptedTable(can_I_bet=[True, False, True], results=[5, 5, 12])
    with Rotaplay.using(table):
        monkeypatch.setattr(Didired, "time", table)   # pauses go to the log too
        ...
    assert table.names()[:3] == ["is_light", "max_bets", "can_I_bet"]

Answers, one keyword per service name:
  a plain value   returned on every call;
  a list          one item per call, in order; a call after the last item
                  fails with an AssertionError naming the service;
  a callable      called with the call's arguments (positional, plus
                  from_addr for send_email); what it returns is the answer,
                  and it may raise to stand for a failing host.
max_bets and get_base_units answer sequences themselves, so for them a list
of plain items (max_bets=[500], get_base_units=[]) is the one answer for
every call, and only a list of lists or tuples is a queue. Always(value) and
Each(items) say which is meant for any service.

Defaults: can_I_bet and bet_time_closed True, is_light and
is_there_a_difference False, max_bets [1000], get_base_units
[0.1, 0.2, 0.5, 1, 2, 5, 10, 25], find_best_combination the exact
largest-first breakdown into those chips (or into `chips=`), format_time the
host's "H:MM:SS", everything else None.

Results: the table shows a history, latest first, which starts as
`history=[...]`. result_check(casino, table, n) answers history[n - 1]; when
`results=[...]` is given, each call with n = 1 first deals the next of those
results onto the front of the history (the latest result is new every time
the strategy asks for it), and a call after the last fails with an
AssertionError. So results=[5, 5, 12] answers 5, 5, 12 to three calls with
n = 1, and a later result_check(..., 2) reads the one before the latest.
A `result_check=` answer replaces all of this.

Pauses: table.sleep(seconds) logs ("sleep", (seconds,), {}) and advances the
table's virtual clock; table.time() reads it. The table itself can stand in
for the strategy's `time` module.

Window: when the table is installed, Live_Graph.LiveGraph(...) makes a
RecordingGraph through table.live_graph_factory; its calls are logged as
"LiveGraph" (constructor arguments), "LiveGraph.update_graph",
"LiveGraph.keep_alive" and "LiveGraph.run", and can be scripted under those
names (ScriptedTable(**{"LiveGraph.run": boom})).

Logged arguments are snapshots: lists and dicts are copied when the call is
made, so later appends by the caller do not show.
"""

import collections

from . import host_services
from .chip_breakdown import break_into_chips
from .time_format import format_time
from .virtual_clock import VirtualClock

Call = collections.namedtuple("Call", "name args kwargs")

DEFAULT_CHIPS = (0.1, 0.2, 0.5, 1, 2, 5, 10, 25)

GRAPH_CALLS = ("LiveGraph", "LiveGraph.update_graph", "LiveGraph.keep_alive", "LiveGraph.run")

# Services whose answer is itself a sequence: a flat list is their value.
SEQUENCE_SERVICES = frozenset({"max_bets", "get_base_units"})


class Always:
    """A value returned on every call, even when it is a list."""

    def __init__(self, value):
        self.value = value


class Each:
    """One answer per call, in order, even for max_bets and get_base_units."""

    def __init__(self, items):
        self.items = list(items)


class _Script:
    """How one service answers."""

    def __init__(self, name, answer):
        self.name = name
        self.queue = None
        self.function = None
        self.value = None
        self.used = 0
        if isinstance(answer, Each):
            self.queue = collections.deque(answer.items)
        elif isinstance(answer, Always):
            self.value = answer.value
        elif isinstance(answer, list) and not (name in SEQUENCE_SERVICES and not _is_list_of_sequences(answer)):
            self.queue = collections.deque(answer)
        elif callable(answer):
            self.function = answer
        else:
            self.value = answer
        self.given = len(self.queue) if self.queue is not None else None

    def answer(self, args, kwargs):
        self.used += 1
        if self.queue is not None:
            if not self.queue:
                raise AssertionError(f"ScriptedTable: {self.name} was called {self.used} times but only "
                                     f"{self.given} answers were scripted (call arguments {args!r})")
            return self.queue.popleft()
        if self.function is not None:
            return self.function(*args, **kwargs)
        return self.value


class ScriptedTable:
    """A table answering from a script and logging every call; see the
    module text for the keywords."""

    def __init__(self, *, results=None, history=(), chips=None, start_time=0.0, **answers):
        unknown = sorted(set(answers) - set(host_services.SERVICES) - set(GRAPH_CALLS))
        if unknown:
            raise TypeError(f"ScriptedTable: no host service named {', '.join(map(repr, unknown))}")
        self.calls = []
        self.clock = VirtualClock(start_time)
        self._scripts = {name: _Script(name, answer) for name, answer in answers.items()}
        self._results = collections.deque(results) if results is not None else None
        self._results_given = len(self._results) if results is not None else 0
        self.history = list(history)  # latest first
        self.chips = list(chips) if chips is not None else self._plain_answer("get_base_units", list(DEFAULT_CHIPS))

    # -- the log -------------------------------------------------------------

    def names(self):
        """The names of the logged calls, in order."""
        return [call.name for call in self.calls]

    def calls_to(self, name):
        """The logged calls of one name, in order."""
        return [call for call in self.calls if call.name == name]

    def remaining(self, name):
        """How many scripted answers of `name` are still unused (None when
        it was not scripted as a list); "results" for the result list."""
        if name == "results":
            return len(self._results) if self._results is not None else None
        script = self._scripts.get(name)
        return len(script.queue) if script is not None and script.queue is not None else None

    # -- pauses ----------------------------------------------------------------

    def sleep(self, seconds):
        self._record("sleep", (seconds,), {})
        self.clock.sleep(seconds)

    def time(self):
        return self.clock.time()

    # -- the window ------------------------------------------------------------

    def live_graph_factory(self, *args, **kwargs):
        return RecordingGraph(self, args, kwargs)

    # -- answering -------------------------------------------------------------

    def serve(self, name, args, kwargs):
        """Logs the call, then answers it from the script or the default."""
        self._record(name, args, kwargs)
        script = self._scripts.get(name)
        if script is not None:
            return script.answer(args, kwargs)
        return self._default(name, args)

    def _record(self, name, args, kwargs):
        self.calls.append(Call(name, tuple(_snapshot(a) for a in args),
                               {key: _snapshot(value) for key, value in kwargs.items()}))

    def _default(self, name, args):
        if name == "result_check":
            return self._next_result(args[2])
        if name == "find_best_combination":
            return break_into_chips(args[3], self.chips)
        if name == "format_time":
            return format_time(args[0])
        return _DEFAULT_ANSWERS.get(name, lambda: None)()

    def _next_result(self, n):
        if isinstance(n, bool) or not isinstance(n, int) or n < 1:
            raise ValueError(f"result_check needs n = 1, 2, ...; got {n!r}")
        if n == 1 and self._results is not None:
            if not self._results:
                raise AssertionError(f"ScriptedTable: result_check was asked for a new latest result but all "
                                     f"{self._results_given} scripted results are used")
            self.history.insert(0, self._results.popleft())
        if n > len(self.history):
            raise AssertionError(f"ScriptedTable: result_check(..., {n}) but the history holds only "
                                 f"{len(self.history)} results")
        return self.history[n - 1]

    def _plain_answer(self, name, fallback):
        script = self._scripts.get(name)
        if script is None:
            return fallback
        plain = script.queue is None and script.function is None
        return list(script.value) if plain and isinstance(script.value, (list, tuple)) else fallback


_DEFAULT_ANSWERS = {
    "can_I_bet": lambda: True,
    "bet_time_closed": lambda: True,
    "is_light": lambda: False,
    "is_there_a_difference": lambda: False,
    "max_bets": lambda: [1000],
    "get_base_units": lambda: list(DEFAULT_CHIPS),
}


def _make_service(name):
    signature = host_services.signature(name)

    def service(self, *args, **kwargs):
        try:
            signature.bind(*args, **kwargs)
        except TypeError as error:
            raise TypeError(f"{name}{signature}: {error}") from None
        return self.serve(name, args, kwargs)

    service.__name__ = name
    service.__qualname__ = f"ScriptedTable.{name}"
    service.__doc__ = f"The host service {name}{signature}, answered from the script."
    return service


for _name in host_services.SERVICES:
    setattr(ScriptedTable, _name, _make_service(_name))


class RecordingGraph:
    """The statistics window of a scripted run: logs its calls in the
    table's log and keeps the latest points."""

    def __init__(self, table, args, kwargs):
        self._table = table
        self.spins, self.balances, self.stake = [], [], None
        table.serve("LiveGraph", args, kwargs)

    def update_graph(self, strategy_name, spins, balances, stake):
        self.spins, self.balances, self.stake = list(spins), list(balances), stake
        return self._table.serve("LiveGraph.update_graph", (strategy_name, spins, balances, stake), {})

    def keep_alive(self):
        return self._table.serve("LiveGraph.keep_alive", (), {})

    def run(self):
        return self._table.serve("LiveGraph.run", (), {})


def _snapshot(value):
    if isinstance(value, list):
        return list(value)
    if isinstance(value, dict):
        return dict(value)
    return value


def _is_list_of_sequences(items):
    return bool(items) and all(isinstance(item, (list, tuple)) for item in items)
