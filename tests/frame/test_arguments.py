"""Argument binding of the operations: the exact errors, and their traceback entry."""

import traceback

import pytest

import Didired

START_LINES = {
    "read_data_from_file": 24, "process_data": 32, "scan_n_numbers": 38, "Didired_Strategy": 99,
    "Didired_Simulator": 383, "Didired_Percentage": 419, "Didired_Optimal_Base_Unit": 443,
}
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
    assert (entry.name, entry.filename, entry.lineno) == (f"Didired.{name}", "Didired", START_LINES[name])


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
    assert (entry.name, entry.filename, entry.lineno) == ("Didired.Didired_Simulator", "Didired", 384)


def test_nested_operations_each_add_their_entry():
    with pytest.raises(TypeError) as excinfo:
        Didired.Didired_Percentage(1, 100, "10", 50, None, True)
    names = [e.name for e in traceback.extract_tb(excinfo.value.__traceback__) if e.filename == "Didired"]
    assert names == ["Didired.Didired_Percentage", "Didired.Didired_Simulator"]
