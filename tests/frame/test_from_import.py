"""The bound `from tkinter import messagebox` fails, or finds its module, as
the interpreter's own statement does."""

import json
import shutil
import subprocess
import sys
import sysconfig
import textwrap

import pytest

from statement_lines import import_line

# Run in a child with `tkinter` found first in the folder given as argv[1]:
# the interpreter's own `from tkinter import messagebox`, then the import of
# Didired; each result or error as the same figures.
CHILD = textwrap.dedent("""
    import json, sys, traceback
    sys.path.insert(0, sys.argv[1])
    exec(sys.argv[2])

    def outcome(run):
        try:
            value = run()
        except ImportError as error:
            entries = [(e.name, e.lineno) for e in traceback.extract_tb(error.__traceback__) if e.filename == "Didired"]
            return {"error": type(error).__name__, "message": str(error), "name": error.name, "path": error.path,
                    "name_from": error.name_from, "entries": entries}
        return {"module": value.__name__, "same": value is sys.modules.get("tkinter.messagebox")}

    def statement():
        from tkinter import messagebox
        return messagebox

    def didired():
        import Didired
        return Didired.messagebox

    print(json.dumps([outcome(statement), outcome(didired), "Didired" in sys.modules]))
""")


def copied_tkinter(folder, keep):
    """The interpreter's tkinter package copied into `folder`, with only the
    submodules `keep` accepts."""
    source = sysconfig.get_paths()["stdlib"] + "/tkinter"
    shutil.copytree(source, folder / "tkinter", ignore=lambda where, names: [
        name for name in names if name.endswith(".py") and name != "__init__.py" and not keep(name[:-3])])
    return folder


def run(folder, prelude=""):
    result = subprocess.run([sys.executable, "-c", CHILD, str(folder), prelude], capture_output=True, text=True,
                            timeout=120)
    assert result.returncode == 0, result.stderr
    return json.loads(result.stdout)


def test_tkinter_without_messagebox_fails_as_the_statement_does(tmp_path):
    folder = copied_tkinter(tmp_path, keep=lambda name: name == "constants")
    statement, didired, loaded = run(folder)
    assert statement["error"] == "ImportError"
    assert statement["message"] == f"cannot import name 'messagebox' from 'tkinter' ({folder / 'tkinter' / '__init__.py'})"
    assert statement["path"] == str(folder / "tkinter" / "__init__.py") and statement["name"] == "tkinter"
    assert didired == {**statement, "entries": [["init Didired", import_line("Didired", "messagebox")]]}
    assert not loaded, "a failed load leaves no module behind"


@pytest.mark.parametrize("prelude, expected", [
    # A package of no file, as a namespace package or a frozen one is.
    ("import tkinter; del tkinter.__file__", "cannot import name 'messagebox' from 'tkinter' (unknown location)"),
    # A package still loading when the name is asked for.
    ("import tkinter; tkinter.__spec__._initializing = True",
     "cannot import name 'messagebox' from partially initialized module 'tkinter' "
     "(most likely due to a circular import) ({init})"),
    # Something else than a module in its place, whose name is no text.
    ("import sys; sys.modules['tkinter'] = type('Odd', (), {'__name__': 3})()",
     "cannot import name 'messagebox' from '<unknown module name>' (unknown location)"),
], ids=["no-file", "initializing", "not-a-module"])
def test_the_interpreters_other_wordings(tmp_path, prelude, expected):
    folder = copied_tkinter(tmp_path, keep=lambda name: name == "constants")
    statement, didired, _ = run(folder, prelude)
    assert statement["message"] == expected.format(init=folder / "tkinter" / "__init__.py")
    assert {**didired, "entries": []} == {**statement, "entries": []}
    assert didired["entries"] == [["init Didired", import_line("Didired", "messagebox")]]


def test_a_submodule_in_sys_modules_but_not_on_its_package_is_found(tmp_path):
    # What a circular import leaves: the submodule entered, not yet an
    # attribute of its package.
    folder = copied_tkinter(tmp_path, keep=lambda name: name == "constants")
    prelude = ("import types, sys, tkinter; sys.modules['tkinter.messagebox'] = types.ModuleType('tkinter.messagebox')"
               "; assert not hasattr(tkinter, 'messagebox')")
    statement, didired, loaded = run(folder, prelude)
    assert statement == didired == {"module": "tkinter.messagebox", "same": True}
    assert loaded


def test_the_real_tkinter_gives_its_messagebox(tmp_path):
    statement, didired, loaded = run(copied_tkinter(tmp_path, keep=lambda name: True))
    assert statement == didired == {"module": "tkinter.messagebox", "same": True}
    assert loaded
