"""The statement files run as the modules they state: the tests' oracle, which
the C++ must match call for call, value for value and error for error.

    statement = didired()         # a fresh module of strategy/statement/Didired.py
    statement.Didired_Simulator(1, 100, 10, 50)
    files = install({"index.html": ..., "scripts.js": ...})  # Panelgraft's install run
    panelgraft_statement().add_code_after_line(path, block, anchor)

Each is compiled under the module's own name ("Didired", "Panelgraft"), so
its traceback entries name the file and the lines that the extension's
name, and it looks its names up in its own namespace, as the extension does
in its own: a test binds the same stand-ins (Rotaplay, time, datetime, os,
tk, messagebox, Live_Graph, random, open, ...) into both. The names that a
statement leaves to the build are bound to the build's own settings, as the
built module has them (didired_odds offers them to the Python side).
"""

import ast
import contextlib
import functools
import io
import tempfile
import types
from pathlib import Path

import didired_odds
from statement_lines import STATEMENT_FILES

# The names the statements leave to the build, bound to its settings as this
# build made them (game/settings.hpp, or the CMake cache).
BUILD_SETTINGS = {
    "Didired": {
        "EXCLUDED_SITE": didired_odds.EXCLUDED_SITE_KEY,
        "EXCLUDED_SITE_NAME": didired_odds.EXCLUDED_SITE_NAME,
        "SENDER_ADDRESS": didired_odds.SENDER_ADDRESS,
    },
    "Panelgraft": {},
}

# The page files Panelgraft's install run edits, beside the module's file.
PAGE_FILES = ("index.html", "scripts.js")


@functools.cache
def _code(module):
    return compile(STATEMENT_FILES[module].read_text(encoding="utf-8"), module, "exec")


def load(module, file=None):
    """A fresh module run from the statement file of `module`, its file
    `file` (by default the statement file itself)."""
    statement = types.ModuleType(module)
    statement.__file__ = str(file if file is not None else STATEMENT_FILES[module])
    vars(statement).update(BUILD_SETTINGS[module])
    exec(_code(module), vars(statement))
    return statement


def didired():
    """A fresh module of the strategy's statement."""
    return load("Didired")


def panelgraft(folder):
    """Panelgraft's statement loaded as from a module file in `folder`: its
    install run edits the page there. Answers the module and what it printed."""
    printed = io.StringIO()
    with contextlib.redirect_stdout(printed):
        module = load("Panelgraft", Path(folder) / "Panelgraft.py")
    return module, printed.getvalue()


def read_page(folder):
    """{name: text} of the page files that stand in `folder`."""
    folder = Path(folder)
    return {name: (folder / name).read_text() for name in PAGE_FILES if (folder / name).exists()}


def install(files):
    """What the statement's install run makes of a page ({name: text}, only
    the files there are), in a temporary folder of its own."""
    with tempfile.TemporaryDirectory() as name:
        for file, text in files.items():
            (Path(name) / file).write_text(text)
        panelgraft(name)
        return read_page(name)


@functools.cache
def panelgraft_statement():
    """Panelgraft's statement, for its operations and blocks: loaded in an
    empty folder, where its install run finds no page to edit. Shared: a
    test that replaces one of its names puts it back."""
    with tempfile.TemporaryDirectory() as name:
        module, _ = panelgraft(name)
    return module


def edited(operation, text, code_to_add, target_line):
    """What the statement's editing operation makes of a file that holds
    `text` (line ends as they are): (the file's text after, what it printed)."""
    with tempfile.TemporaryDirectory() as name:
        path = Path(name) / "page.txt"
        with open(path, "w", newline="") as file:
            file.write(text)
        printed = io.StringIO()
        with contextlib.redirect_stdout(printed):
            getattr(panelgraft_statement(), operation)(str(path), code_to_add, target_line)
        with open(path, newline="") as file:
            return file.read(), printed.getvalue()


def edits():
    """The install run's edits as the statement makes them, in order:
    (operation, page file, anchor, block)."""
    module = panelgraft_statement()
    tree = ast.parse(STATEMENT_FILES["Panelgraft"].read_text(encoding="utf-8"))
    found = []
    for node in tree.body:
        calls = [inner.value for inner in getattr(node, "body", []) if isinstance(node, ast.If)
                 and isinstance(inner, ast.Expr) and isinstance(inner.value, ast.Call)]
        for call in calls:
            path, block, anchor = call.args
            found.append((call.func.id, Path(getattr(module, path.id)).name, ast.literal_eval(anchor),
                          getattr(module, block.id)))
    return found
