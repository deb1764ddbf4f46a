"""The lines that the modules' traceback entries name, read from the same
statement files the build writes the C++ line table from, so that no test
repeats a number.

    line("simulator.balance")        # the line tagged @simulator.balance
    start_line("Didired_Simulator")  # the line of its def
"""

import importlib.util

from standin_host.project_paths import ROOT

STATEMENT_FILES = {
    "Didired": ROOT / "strategy" / "statement" / "Didired.py",
    "Panelgraft": ROOT / "installer" / "statement" / "Panelgraft.py",
}


def _line_table():
    spec = importlib.util.spec_from_file_location("line_table", ROOT / "cmake" / "line_table.py")
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


line_table = _line_table()
STATEMENTS = {name: line_table.read_statement(path) for name, path in STATEMENT_FILES.items()}


def _find(kind, key):
    found = [(module, getattr(statement, kind)[key]) for module, statement in STATEMENTS.items()
             if key in getattr(statement, kind)]
    if len(found) != 1:
        raise KeyError(f"{key!r} is in {len(found)} statement files")
    return found[0][1]


def line(tag):
    """The line tagged @tag in either statement file."""
    return _find("tags", tag)


def start_line(operation):
    """The line of the operation's def: the line of its argument errors."""
    return _find("starts", operation)


def import_line(module, name):
    """The line of the import that binds `name` when `module` loads."""
    return STATEMENTS[module].imports[name]
