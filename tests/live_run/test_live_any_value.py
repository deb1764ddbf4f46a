"""Any Python value in any argument: the run raises or answers exactly as
its plain-Python statement does, and never crashes, hangs or lets anything
but a Python exception out."""

import decimal
import fractions
import gc
import json
import os
import sys

import pytest
from hypothesis import HealthCheck, given, settings
from hypothesis import strategies as st

import Didired
import didired_odds
from live_run_support import ARGUMENTS


class Boom(Exception):
    pass


def _boom(*args):
    raise Boom("operator of a hostile value")


class EqualToEverything:
    def __eq__(self, other):
        return True

    __hash__ = object.__hash__


class Hostile:
    """Every operator raises."""
    __eq__ = __ne__ = __lt__ = __le__ = __gt__ = __ge__ = _boom
    __bool__ = __len__ = __index__ = __round__ = __float__ = __int__ = _boom
    __add__ = __radd__ = __sub__ = __rsub__ = __mul__ = __rmul__ = __truediv__ = __rtruediv__ = _boom
    __getitem__ = __iter__ = _boom
    __hash__ = object.__hash__

    def __repr__(self):
        return "Hostile()"


class BadRepr:
    def __repr__(self):
        raise Boom("repr")


class Truthless(float):
    def __bool__(self):
        raise Boom("truth")


class WrongBool:
    def __bool__(self):
        return 1


class RoundsToText(float):
    def __round__(self, digits=None):
        return "rounded"

    def __rmul__(self, other):
        return RoundsToText(float(self) * other)


class FunnyText(str):
    def __eq__(self, other):
        return str.__eq__(self, other) is True or other == "Fibonacci"

    __hash__ = str.__hash__


ODD_VALUES = [EqualToEverything(), Hostile(), BadRepr(), Truthless(1.0), WrongBool(), RoundsToText(1.0),
              FunnyText("Paroli"), FunnyText("Martingale"), object(), type, print, sys, NotImplemented, Ellipsis,
              float("nan"), float("inf"), -float("inf"), -0.0, 10**30, -(10**30), 2**63, 1e300, 5e-324,
              decimal.Decimal("NaN"), decimal.Decimal("sNaN"), decimal.Decimal("1E+1000"), decimal.Decimal("-0"),
              fractions.Fraction(1, 3), 1j, didired_odds.EXCLUDED_SITE_KEY.encode(), didired_odds.EXCLUDED_SITE_KEY, "Martingale", "Fibonacci", "", "0", [], {}, (),
              [0, 0], {0: "Fibonacci", 1: 1}, range(3), None, True, False]

ANY_VALUE = st.one_of(
    st.sampled_from(ODD_VALUES),
    st.none(), st.booleans(), st.integers(), st.floats(), st.text(max_size=4), st.binary(max_size=3),
    st.decimals(), st.fractions(), st.complex_numbers(),
    st.lists(st.one_of(st.integers(), st.text(max_size=3), st.sampled_from(["Martingale", "Fibonacci"])),
             max_size=3),
    st.tuples(st.sampled_from(["Martingale", "Fibonacci", "x"]), st.one_of(st.integers(-2, 3), st.floats(),
                                                                          st.text(max_size=2))),
    st.dictionaries(st.integers(0, 2), st.integers(), max_size=3),
)

POSITIONS = ["casino", "table", "currency", "base_unit", "initial_balance", "goal", "max_loss", "number", "to_addr",
             "version", "liveStats", "option", "scan_times"]


class Recorder:
    """Records what the run does with a stand-in of a module in the table's log."""

    def __init__(self, table, name, real=None):
        self._table, self._name, self._real = table, name, real

    def __eq__(self, other):
        return isinstance(other, Recorder) and other._name == self._name

    def __hash__(self):
        return hash(self._name)

    def __getattr__(self, attribute):
        if self._real is not None and attribute not in ("Tk", "showerror", "_exit"):
            return getattr(self._real, attribute)
        name = f"{self._name}.{attribute}"
        return lambda *args, **kwargs: self._table.serve(name, args, kwargs) or Recorder(self._table, "root")


def stand_ins(form_dir):
    def prepare(patch, module, table):
        patch.setattr(module, "tk", Recorder(table, "tk"))
        patch.setattr(module, "messagebox", Recorder(table, "messagebox"))
        patch.setattr(module, "os", Recorder(table, "os", os))
        patch.setenv("APPDATA", form_dir)
        folder = os.path.join(form_dir, "Quillmoor_Roulette")
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, "form_data.txt"), "w") as file:
            json.dump({"option_menu_zeruviv_your_option": "Fibonacci", "option_menu_zeruviv_your_scan": "1"}, file)
    return prepare


@pytest.fixture(scope="module")
def form_dir(tmp_path_factory):
    return str(tmp_path_factory.mktemp("appdata"))


SCRIPT = dict(results=[5, 12, 0, 19, 5, 5, 30, 12, 7, 0, 22, 35], find_best_combination=lambda *a: {a[3]: 1})


@settings(max_examples=600, deadline=None, suppress_health_check=[HealthCheck.function_scoped_fixture])
@given(position=st.sampled_from(POSITIONS), value=ANY_VALUE)
def test_any_value_in_any_argument_behaves_as_the_plain_statement(compare_with_reference, form_dir, position,
                                                                  value):
    run_with(compare_with_reference, form_dir, position, value)


@pytest.mark.parametrize("position", POSITIONS)
@pytest.mark.parametrize("value", [Hostile(), EqualToEverything(), BadRepr(), Truthless(2.0)],
                         ids=lambda value: type(value).__name__)
def test_hostile_values_everywhere(compare_with_reference, form_dir, position, value):
    run_with(compare_with_reference, form_dir, position, value)


def run_with(compare_with_reference, form_dir, position, value):
    arguments = {} if position in ("option", "scan_times") else {position: value}
    if position == "option":
        arguments["number"] = [value, 0]
    if position == "scan_times":
        arguments["number"] = ["Martingale", value]
    run = compare_with_reference(SCRIPT, prepare=stand_ins(form_dir), **arguments)
    assert run.error is None or isinstance(run.error, Exception)
    return run


@pytest.mark.parametrize("arguments", [
    {}, dict(number=["Fibonacci", 1], liveStats=True), dict(number=0), dict(casino=didired_odds.EXCLUDED_SITE_KEY),
    dict(number=[Hostile(), 0]), dict(base_unit=0), dict(goal=Hostile()), dict(base_unit=decimal.Decimal("0.1")),
], ids=["won", "window", "form data", "refused site", "unknown progression", "no stake", "hostile goal",
        "Decimal"])
def test_repeated_runs_keep_no_memory(play, form_dir, arguments):
    """Runs that end normally and runs that fail leave no objects behind."""
    # The interpreter's type cache keeps the attribute names of recent
    # lookups (names made afresh by C code are new objects each time); it
    # is emptied before each count, so that a leak of one object a run
    # shows as one block a run.
    prepare = stand_ins(form_dir)
    runs = 300

    def blocks():
        gc.collect()
        sys._clear_type_cache()
        return sys.getallocatedblocks()

    for _ in range(50):
        play(SCRIPT, prepare=prepare, **arguments)
    before = blocks()
    for _ in range(runs):
        play(SCRIPT, prepare=prepare, **arguments)
    grown = blocks() - before
    assert grown < runs / 3


def test_argument_binding(play):
    with pytest.raises(TypeError, match=r"Didired_Strategy\(\) takes exactly 11 positional arguments \(10 given\)"):
        Didired.Didired_Strategy(*list(ARGUMENTS.values())[:10])
    with pytest.raises(TypeError, match="got an unexpected keyword argument 'live_stats'"):
        Didired.Didired_Strategy(*ARGUMENTS.values(), live_stats=True)
    run = play(dict(results=[19]), goal=20)  # all by keyword
    assert run.raised().returned is None
