"""Argument binding of the operations: the exact errors, and their traceback entry."""

import traceback

import pytest
from hypothesis import given, settings, strategies as st

import Didired
from statement_lines import line, start_line

COUNT = "{}() takes exactly {} positional arguments ({} given)"
MULTIPLE = "{}() got multiple values for keyword argument '{}'"
UNEXPECTED = "{}() got an unexpected keyword argument '{}'"


def last_entry(excinfo):
    return traceback.extract_tb(excinfo.value.__traceback__)[-1]


@pytest.mark.parametrize("name, args, kwargs, message", [
    ("scan_n_numbers", (1, 2, 3), {}, COUNT.format("scan_n_numbers", 8, 3)),
    ("Didired_Simulator", (1, 2, 3, 4, 5), {}, COUNT.format("Didired_Simulator", 4, 5)),
    ("Didired_Simulator", (), {}, COUNT.format("Didired_Simulator", 4, 0)),
    ("Didired_Simulator", (), {"base_unit": 1, "initial_balance": 2, "max_loss": 4},
     COUNT.format("Didired_Simulator", 4, 2)),
    ("Didired_Simulator", (1, 2, 3, 4), {"base_unit": 1}, MULTIPLE.format("Didired_Simulator", "base_unit")),
    ("Didired_Simulator", (1, 2, 3, 4), {"stake": 1}, UNEXPECTED.format("Didired_Simulator", "stake")),
    ("Didired_Simulator", (1, 2, 3), {"max_loss": 4, "goal": 1}, MULTIPLE.format("Didired_Simulator", "goal")),
    ("scan_n_numbers", (1, 2), {"table": 1, "currency": 2}, COUNT.format("scan_n_numbers", 8, 3)),
    ("Didired_Strategy", tuple(range(12)), {}, COUNT.format("Didired_Strategy", 11, 12)),
    ("Didired_Percentage", (1, 2, 3, 4, 5), {}, COUNT.format("Didired_Percentage", 6, 5)),
    ("Didired_Optimal_Base_Unit", (1,), {"table": 2, "casino": 3}, COUNT.format("Didired_Optimal_Base_Unit", 7, 2)),
    ("Didired_Optimal_Base_Unit", (), {"casino": 1, "table": 2, "currency": 3, "initial_balance": 4, "goal": 5,
                                        "max_loss": 6, "username": 7, "extra": 8},
     UNEXPECTED.format("Didired_Optimal_Base_Unit", "extra")),
])
def test_binding_errors(name, args, kwargs, message):
    with pytest.raises(TypeError) as excinfo:
        getattr(Didired, name)(*args, **kwargs)
    assert str(excinfo.value) == message
    entry = last_entry(excinfo)
    assert (entry.name, entry.filename, entry.lineno) == (f"Didired.{name}", "Didired", start_line(name))


def test_unicode_keyword_in_message():
    with pytest.raises(TypeError, match="unexpected keyword argument 'mïse'"):
        Didired.Didired_Simulator(1, 2, 3, 4, **{"mïse": 1})


def test_keywords_in_any_order_bind_by_name():
    assert Didired.Didired_Simulator(max_loss=15, goal=10, initial_balance=100, base_unit=1) == "no"
    assert Didired.Didired_Simulator(1, 100, max_loss=15, goal=0) == "yes"


@pytest.mark.parametrize("name", ["read_data_from_file", "process_data"])
@pytest.mark.parametrize("args, kwargs", [((), {}), ((1, 2), {}), ((), {"file_path": 1}), ((1,), {"data": 2})])
def test_single_argument_operations_are_refused_by_the_interpreter(name, args, kwargs):
    with pytest.raises(TypeError) as excinfo:
        getattr(Didired, name)(*args, **kwargs)
    # The interpreter's own refusal: no frame of the module's.
    assert not any(e.filename == "Didired" for e in traceback.extract_tb(excinfo.value.__traceback__))


def test_error_inside_a_body_names_the_failing_statement():
    with pytest.raises(TypeError) as excinfo:
        Didired.Didired_Simulator(1, "100", 10, 50)
    entry = last_entry(excinfo)
    assert (entry.name, entry.filename, entry.lineno) == ("Didired.Didired_Simulator", "Didired",
                                                                  line("simulator.balance"))


def test_nested_operations_each_add_their_entry():
    with pytest.raises(TypeError) as excinfo:
        Didired.Didired_Percentage(1, 100, "10", 50, None, True)
    names = [e.name for e in traceback.extract_tb(excinfo.value.__traceback__) if e.filename == "Didired"]
    assert names == ["Didired.Didired_Percentage", "Didired.Didired_Simulator"]


@pytest.mark.parametrize("junk", [63, 64, 65, 300])
def test_unknown_keywords_before_the_real_ones(junk):
    keywords = {f"junk{i}": i for i in range(junk)}
    keywords.update(base_unit=1, initial_balance=100, goal=10, max_loss=50)
    with pytest.raises(TypeError) as excinfo:
        Didired.Didired_Simulator(**keywords)
    assert str(excinfo.value) == UNEXPECTED.format("Didired_Simulator", "junk0")


# The oracle: a plain def of the same parameters.
def Didired_Simulator(base_unit, initial_balance, goal, max_loss):
    return initial_balance


SIMULATOR_PARAMETERS = ("base_unit", "initial_balance", "goal", "max_loss")


class Bound(Exception):
    """Raised by the first use of an argument: the simulator's first statement
    rounds initial_balance, and so tells which argument it was given."""


class Marker:
    def __init__(self, tag):
        self.tag = tag

    def __round__(self, digits=None):
        raise Bound(self.tag)


def bound_or_refused(call):
    try:
        result = call()
    except Bound as bound:
        return "bound", bound.args[0]
    except TypeError as error:
        return "refused", str(error)
    return "bound", result.tag


keyword_names = st.lists(
    st.one_of(st.sampled_from(SIMULATOR_PARAMETERS), st.from_regex(r"[a-z_][a-z0-9_]{0,6}", fullmatch=True)),
    unique=True, max_size=40)


@settings(deadline=None, max_examples=300)
@given(positional=st.integers(0, 5), junk=st.one_of(st.just(0), st.integers(1, 100)), names=keyword_names)
def test_binding_as_a_plain_def_binds(positional, junk, names):
    args = [Marker(f"position {i}") for i in range(positional)]
    keywords = {f"junk{i}": Marker("junk") for i in range(junk)}
    keywords.update((name, Marker(name)) for name in names)
    plain = bound_or_refused(lambda: Didired_Simulator(*args, **keywords))
    ours = bound_or_refused(lambda: Didired.Didired_Simulator(*args, **keywords))
    if plain[0] == "bound":
        assert ours == plain
        return
    assert ours[0] == "refused"
    missing = [i for i in range(positional, 4) if SIMULATOR_PARAMETERS[i] not in keywords]
    if positional > 4 or missing:
        # Counted first, where a def would name a faulty keyword or the missing ones.
        assert ours[1] == COUNT.format("Didired_Simulator", 4, positional if positional > 4 else missing[0])
    else:
        # The first faulty keyword, as the def names it, in the operation's wording.
        assert ours[1] == plain[1].replace("values for argument", "values for keyword argument")
