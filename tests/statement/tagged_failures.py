"""What the tables of failing lines make fail: the error a case provokes,
numbers that fail on a chosen operator, objects that fail on a chosen
comparison, and a scripted table whose nth call of a service or a pause
fails. The tables are tests/statement/test_tagged_lines_fail*.py."""

import collections
import traceback

from standin_host.scripted_table import ScriptedTable


class Failed(ArithmeticError):
    """The failure a case provokes, told apart from any other error."""


def fail(*args, **kwargs):
    raise Failed("stand-in failed")


def amount(value, fail_on):
    """A float whose operators keep its type and raise Failed when
    fail_on(operator, *operands) is true."""

    class Amount(float):
        pass

    def operator(name):
        plain = getattr(float, name)

        def method(self, *args):
            if fail_on(name, *args):
                raise Failed(f"{name} failed")
            result = plain(self, *args)
            return Amount(result) if isinstance(result, float) else result
        return method

    for name in ("__add__", "__radd__", "__sub__", "__rsub__", "__mul__", "__rmul__", "__truediv__", "__round__",
                 "__lt__", "__le__", "__gt__", "__ge__"):
        setattr(Amount, name, operator(name))
    return Amount(value)


def on(name, operand=None, nth=1):
    """fail_on for the nth call of the operator `name` (with that operand)."""
    calls = 0

    def fail_on(called, *args):
        nonlocal calls
        if called != name or (operand is not None and args[:1] != (operand,)):
            return False
        calls += 1
        return calls == nth
    return fail_on


# An answer of odd() that raises Failed instead.
FAIL = object()


def odd(**answers):
    """An object whose special methods (__eq__=..., __bool__=...) answer from
    `answers`: one value for every call, or a list of one answer per call
    (a call after the last is an IndexError); FAIL raises Failed."""

    class Odd:
        __hash__ = object.__hash__

        def __repr__(self):
            return "odd()"

    def method(name, answer):
        queue = collections.deque(answer) if isinstance(answer, list) else None

        def answering(self, *args):
            value = queue.popleft() if queue is not None else answer
            if value is FAIL:
                raise Failed(f"{name} failed")
            return value
        return answering

    for name, answer in answers.items():
        setattr(Odd, name, method(name, answer))
    return Odd()


class Fail:
    """The nth call of a table service or pause `name` (among those whose
    arguments start with `args`) raises Failed."""

    def __init__(self, name, nth=1, args=None):
        self.name, self.nth, self.args = name, nth, args
        self.calls = 0

    def check(self, name, args):
        if name != self.name or (self.args is not None and tuple(args[:len(self.args)]) != self.args):
            return
        self.calls += 1
        if self.calls == self.nth:
            raise Failed(f"{name} call {self.nth} failed")


class FailingTable(ScriptedTable):
    """A ScriptedTable whose calls named by `fails` (Fail objects) raise;
    every other call answers as the script says. Its `clock` attribute
    stands in for the strategy's `time` module, with the pauses and clock
    readings counted too ("sleep", "time")."""

    def __init__(self, fails=(), **script):
        super().__init__(**script)
        self.fails = list(fails)

    def check(self, name, args):
        for failure in self.fails:
            failure.check(name, args)

    def serve(self, name, args, kwargs):
        self.check(name, args)
        return super().serve(name, args, kwargs)

    def sleep(self, seconds):
        self.check("sleep", (seconds,))
        super().sleep(seconds)

    @property
    def time_module(self):
        table = self

        class Time:
            @staticmethod
            def sleep(seconds):
                table.sleep(seconds)

            @staticmethod
            def time():
                table.check("time", ())
                return table.time()
        return Time


def entries(error, operation, module="Didired"):
    """The lines of the traceback entries of `operation`, outermost first."""
    return [entry.lineno for entry in traceback.extract_tb(error.__traceback__)
            if entry.name == f"{module}.{operation}" and entry.filename == module]
