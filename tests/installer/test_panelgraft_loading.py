"""Panelgraft on the shared module frame: its name and namespace, the
argument binding of its operations, and loading once, in one interpreter."""

import builtins
import textwrap

import pytest

import statement_modules
from installer_support import child_json, run_host, run_host_ok
from statement_lines import start_line

OPERATIONS = [(name, start_line(name))
              for name in ["add_code_after_line", "add_code_after_two_lines", "add_code_after_three_lines"]]


def own_entries(traceback):
    found = []
    while traceback:
        code = traceback.tb_frame.f_code
        if code.co_filename == "Panelgraft":
            found.append((code.co_name, traceback.tb_lineno))
        traceback = traceback.tb_next
    return found


def test_operations_are_plain_builtins(panelgraft):
    assert panelgraft.__name__ == "Panelgraft"
    assert panelgraft.__doc__ is None
    for name, _ in OPERATIONS:
        function = getattr(panelgraft, name)
        assert type(function) is type(builtins.len)
        assert function.__name__ == name and function.__doc__ is None
        assert function.__self__ is panelgraft


@pytest.mark.parametrize("operation, start_line", OPERATIONS)
@pytest.mark.parametrize("args, kwargs, message", [
    ((1, 2), {}, "{0}() takes exactly 3 positional arguments (2 given)"),
    ((), {}, "{0}() takes exactly 3 positional arguments (0 given)"),
    ((1, 2, 3, 4), {}, "{0}() takes exactly 3 positional arguments (4 given)"),
    # code_to_add, the second parameter, is the first one missing.
    ((), {"file_path": 1, "target_line": 3}, "{0}() takes exactly 3 positional arguments (1 given)"),
    # A missing parameter is reported before a keyword that repeats one.
    ((1,), {"file_path": 1, "target_line": 3}, "{0}() takes exactly 3 positional arguments (1 given)"),
    ((1, 2, 3), {"file_path": 1}, "{0}() got multiple values for keyword argument 'file_path'"),
    ((1, 2, 3), {"path": 1}, "{0}() got an unexpected keyword argument 'path'"),
    ((1, 2), {"target_line": 3, "extra": 4}, "{0}() got an unexpected keyword argument 'extra'"),
])
def test_argument_errors(panelgraft, operation, start_line, args, kwargs, message):
    with pytest.raises(TypeError) as raised:
        getattr(panelgraft, operation)(*args, **kwargs)
    assert str(raised.value) == message.format(operation)
    assert own_entries(raised.tb) == [(f"Panelgraft.{operation}", start_line)]


def test_module_namespace_and_blocks(host):
    finished = run_host_ok(host, code="""
        import json, Panelgraft
        names = [name for name in vars(Panelgraft) if not name.startswith("__")]
        print(json.dumps({"names": names, "blocks": [Panelgraft.code1, Panelgraft.code2, Panelgraft.code3,
                                                     Panelgraft.code4],
                          "os": Panelgraft.os is sys.modules["os"], "sys": Panelgraft.sys is sys}))
        """)
    found = child_json(finished)
    assert found["names"] == ["os", "sys", "add_code_after_line", "add_code_after_two_lines",
                              "add_code_after_three_lines", "code1", "code2", "code3", "code4",
                              "base_path", "file_path_html", "file_path_js"]
    assert found["os"] and found["sys"]
    statement = statement_modules.panelgraft_statement()
    blocks = [statement.code1, statement.code2, statement.code3, statement.code4]
    assert found["blocks"] == blocks
    assert [len(block) for block in found["blocks"]] == [86, 1008, 25, 857]


def test_second_interpreter_is_refused(host):
    finished = run_host_ok(host, code=f"""
        import Panelgraft
        import _xxsubinterpreters as interpreters
        other = interpreters.create(isolated=False)
        try:
            interpreters.run_string(other, "import sys; sys.path.insert(0, {str(host)!r}); import Panelgraft")
        except interpreters.RunFailedError as error:
            print(error)
        else:
            print("loaded")
        interpreters.destroy(other)
        """)
    assert "ImportError" in finished.stdout
    assert ("Interpreter change detected - this module can only be loaded into one interpreter "
            "per process.") in finished.stdout


def test_reinitialisation_with_another_module_object(host):
    finished = run_host_ok(host, code="""
        import _imp, importlib.util
        spec = importlib.util.find_spec("Panelgraft")
        first, second = _imp.create_dynamic(spec), _imp.create_dynamic(spec)
        _imp.exec_dynamic(first)
        try:
            _imp.exec_dynamic(second)
        except RuntimeError as error:
            print(error)
        _imp.exec_dynamic(first)  # the same object again: nothing happens
        print(sys.modules["Panelgraft"] is first)
        """)
    assert finished.stdout.splitlines() == [
        "Module 'Panelgraft' has already been imported. Re-initialisation is not supported.", "True"]


def test_version_warning_names_panelgraft(host):
    finished = run_host_ok(host, before=f"""
        import sys, warnings
        sys.version = "3.13.0 (main) [stand-in]"
        warnings.simplefilter("always")
        """, code="""
        with warnings.catch_warnings(record=True) as caught:
            import Panelgraft
        print([(w.category.__name__, str(w.message)) for w in caught])
        print(hasattr(Panelgraft, "file_path_js"))
        """)
    assert finished.stdout.splitlines() == [
        "[('RuntimeWarning', \"compiletime version 3.12 of module 'Panelgraft' does not match runtime version "
        "3.13\")]", "True"]


def test_version_warning_as_error_fails_the_load(bare_host, tmp_path):
    finished = run_host(bare_host, before=f"""
        import sys, warnings
        sys._MEIPASS = {str(tmp_path)!r}
        sys.version = "3.13.0 (main) [stand-in]"
        warnings.simplefilter("error")
        """)
    assert finished.returncode != 0
    assert 'File "Panelgraft", line 1, in init Panelgraft' in finished.stderr
    assert "RuntimeWarning: compiletime version 3.12 of module 'Panelgraft'" in finished.stderr


@pytest.mark.parametrize("setup, error", [
    # The folder of a packaged host that is no text: the path joining fails.
    ("sys._MEIPASS = 42", "TypeError"),
    # Reading the attribute fails otherwise than by its absence.
    ("""
     import types
     class Unpacking(types.ModuleType):
         @property
         def _MEIPASS(self):
             raise RuntimeError("unpacking failed")
     sys.__class__ = Unpacking
     """, "RuntimeError: unpacking failed"),
], ids=["non-text _MEIPASS", "failing _MEIPASS"])
def test_failure_outside_the_edits_fails_the_import(host, setup, error):
    before = (host / "index.html").read_text(), (host / "scripts.js").read_text()
    finished = run_host(host, before="import sys\n" + textwrap.dedent(setup))
    assert finished.returncode != 0
    assert error in finished.stderr
    assert ", in init Panelgraft" in finished.stderr and 'File "Panelgraft"' in finished.stderr
    assert ((host / "index.html").read_text(), (host / "scripts.js").read_text()) == before
    assert finished.stdout == ""


def test_failed_load_starts_again_at_the_next_import(host):
    finished = run_host_ok(host, code="""
        sys._MEIPASS = 42
        try:
            import Panelgraft
        except TypeError:
            print("first import failed", "Panelgraft" in sys.modules)
        del sys._MEIPASS
        import Panelgraft
        print(Panelgraft.base_path == sys.path[0])
        """)
    assert finished.stdout.splitlines() == ["first import failed False", "True"]
    assert statement_modules.panelgraft_statement().code1 in (host / "index.html").read_text()
