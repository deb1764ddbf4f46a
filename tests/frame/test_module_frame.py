"""Loading: one module per process, in one interpreter, its names in order."""

import subprocess
import sys
import textwrap
import types

import pytest

import Didired
from statement_lines import import_line

TABLE_NAMES = ["Rotaplay", "time", "datetime", "os", "tk", "messagebox", "json", "Live_Graph", "random"]
OPERATIONS = ["read_data_from_file", "process_data", "scan_n_numbers", "Didired_Strategy", "Didired_Simulator",
              "Didired_Percentage", "Didired_Optimal_Base_Unit"]


def run_child(code, *options):
    return subprocess.run([sys.executable, *options, "-c", textwrap.dedent(code)], capture_output=True, text=True,
                          timeout=120)


def test_namespace_holds_the_bound_names_then_the_operations_in_order():
    names = [n for n in vars(Didired) if not n.startswith("__")]
    assert names == TABLE_NAMES + OPERATIONS
    import datetime, json, os, random, time, tkinter, tkinter.messagebox
    assert Didired.datetime is datetime.datetime
    assert (Didired.json, Didired.os, Didired.random, Didired.time) == (json, os, random, time)
    assert (Didired.tk, Didired.messagebox) == (tkinter, tkinter.messagebox)
    assert Didired.__doc__ is None


@pytest.mark.parametrize("name", OPERATIONS)
def test_operations_are_plain_builtin_functions(name):
    function = getattr(Didired, name)
    assert isinstance(function, types.BuiltinFunctionType)
    assert function.__self__ is Didired and function.__name__ == name
    assert function.__doc__ is None and function.__module__ == "Didired"


def test_import_again_and_reload_give_the_same_object_and_import_nothing_again():
    result = run_child("""
        import importlib, sys
        import Didired
        first = Didired
        del sys.modules["Didired"], sys.modules["Rotaplay"]
        import Didired
        assert Didired is first
        assert "Rotaplay" not in sys.modules, "the bound imports ran again"
        assert importlib.reload(Didired) is first
        assert "Rotaplay" not in sys.modules
        assert Didired.Didired_Simulator(1, 100, 0, 50) == "yes"
        print("ok")
    """)
    assert result.stdout.strip() == "ok", result.stderr


def test_second_interpreter_is_refused():
    result = run_child("""
        import Didired, _xxsubinterpreters as interpreters
        interp = interpreters.create(isolated=False)
        try:
            interpreters.run_string(interp, "import Didired")
        except interpreters.RunFailedError as error:
            print(error)
    """)
    assert "ImportError" in result.stdout, result.stderr
    assert ("Interpreter change detected - this module can only be loaded into one interpreter per process."
            in result.stdout)


def test_version_mismatch_warns_and_loads():
    result = run_child("""
        import sys, warnings
        sys.version = "3.13.0 (main, Oct  7 2024) [GCC 12.2.0]"
        with warnings.catch_warnings(record=True) as caught:
            warnings.simplefilter("always")
            import Didired
        print([str(w.message) for w in caught if w.category is RuntimeWarning])
        print(Didired.Didired_Simulator(1, 100, 0, 50))
    """)
    lines = result.stdout.splitlines()
    assert lines == ["[\"compiletime version 3.12 of module 'Didired' does not match runtime version 3.13\"]",
                     "yes"], result.stderr


def test_version_warning_as_error_fails_the_load_and_a_later_import_starts_afresh():
    result = run_child("""
        import sys, warnings
        real = sys.version
        sys.version = "3.9.18 (main)"
        warnings.simplefilter("error", RuntimeWarning)
        try:
            import Didired
        except RuntimeWarning as error:
            print("refused:", error)
        assert "Didired" not in sys.modules
        sys.version = real
        import Didired
        print(Didired.Didired_Simulator(1, 100, 0, 50))
    """)
    assert result.stdout.splitlines() == [
        "refused: compiletime version 3.12 of module 'Didired' does not match runtime version 3.9", "yes"], result.stderr


def test_missing_host_module_fails_the_import_with_an_init_entry():
    result = run_child("""
        import sys, traceback
        sys.modules["Live_Graph"] = None  # the host's window module is missing
        try:
            import Didired
        except ImportError as error:
            entries = traceback.extract_tb(error.__traceback__)
            print(type(error).__name__, [(e.name, e.filename, e.lineno) for e in entries if e.filename == "Didired"])
    """)
    expected = [("init Didired", "Didired", import_line("Didired", "Live_Graph"))]
    assert result.stdout.strip() == f"ModuleNotFoundError {expected}", result.stderr


def test_spec_attributes_are_set():
    assert Didired.__file__.endswith(".so") or Didired.__file__.endswith(".pyd")
    assert Didired.__loader__ is Didired.__spec__.loader
    assert Didired.__package__ == ""
    assert not hasattr(Didired, "__path__")
