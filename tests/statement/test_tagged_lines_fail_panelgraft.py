"""Every tagged line of Panelgraft, made to fail: the traceback's last entry
of the operation (Panelgraft.<operation>, or "init Panelgraft" for the
install run) names exactly that line.

The editing operations catch Exception and print "An error occurred: ...",
so their cases raise a KeyboardInterrupt, which is not an Exception and
leaves with its traceback: from a replaced `open` or `print` in the
module's namespace, from a file whose lines fail, or from a path or an
anchor that fails. The install run's cases import a copy of the module in
a child interpreter whose `os.path`, `sys` or `open` fails, and read the
import's traceback. test_every_tag_has_a_case (test_tagged_lines_fail.py)
checks that every tag has a case or a stated exemption."""

import builtins
import re
import shutil
import textwrap

import pytest

from installer_support import copy_sample_page, module_file, run_host
from statement_lines import STATEMENTS, line
from tagged_failures import entries

OPERATIONS = ("add_code_after_line", "add_code_after_two_lines", "add_code_after_three_lines")
PAGE = "one\nanchor line\nthree\nfour\nfive\n"
BLOCK = "BLOCK\n"
ANCHOR = "anchor"


def interrupt(*args, **kwargs):
    raise KeyboardInterrupt("stand-in interrupted")


class File:
    """A file as open() answers it, whose readlines() answers `lines()`."""

    def __init__(self, lines):
        self.lines = lines

    def __enter__(self):
        return self

    def __exit__(self, *error):
        return False

    def readlines(self):
        return self.lines()


def opening(lines):
    """A replaced open() whose file reads `lines()`."""
    return lambda *args, **kwargs: File(lines)


class Line(str):
    """A line of the file whose test for the anchor is interrupted."""

    def __contains__(self, text):
        raise KeyboardInterrupt("match interrupted")


class AnchorLine(str):
    """The anchor's line, whose removal of its line end is interrupted."""

    def rstrip(self, *chars):
        raise KeyboardInterrupt("rstrip interrupted")


class InterruptedLines:
    """The file's lines as readlines() may answer them: their walk is
    interrupted after the first, or their length cannot be told."""

    def __init__(self, walk=True):
        self.walk = walk

    def __iter__(self):
        yield PAGE.splitlines(keepends=True)[1]
        if self.walk:
            raise KeyboardInterrupt("walk interrupted")

    def __len__(self):
        if not self.walk:
            raise KeyboardInterrupt("len interrupted")
        return 1


def open_then_interrupt():
    """The real open() for reading, then interrupted for writing."""
    calls = 0

    def replaced(*args, **kwargs):
        nonlocal calls
        calls += 1
        if calls > 1:
            raise KeyboardInterrupt("write interrupted")
        return builtins.open(*args, **kwargs)
    return replaced


class Interrupting:
    """A path whose conversion is interrupted."""

    def __fspath__(self):
        raise KeyboardInterrupt("fspath interrupted")


class FormatInterrupted(str):
    """An anchor whose formatting for the message is interrupted."""

    def __format__(self, spec):
        raise KeyboardInterrupt("format interrupted")


def edit_cases(operation):
    """(path, anchor, globals to replace) of each case of one operation;
    "page" is a file holding PAGE, "missing" a path where nothing is."""
    cases = {
        "open_for_reading": lambda: ("page", ANCHOR, {"open": interrupt}),
        "open_for_reading (the path converted)": lambda: (Interrupting(), ANCHOR, {}),
        "read_lines": lambda: ("page", ANCHOR, {"open": opening(interrupt)}),
        "walk": lambda: ("page", ANCHOR, {"open": opening(InterruptedLines)}),
        "match": lambda: ("page", ANCHOR, {"open": opening(lambda: [Line("one\n")])}),
        "report_not_found": lambda: ("page", "absent", {"print": interrupt}),
        "report_not_found (the anchor formatted)": lambda: ("page", FormatInterrupted("absent"), {}),
        "write_back": lambda: ("page", ANCHOR, {"open": open_then_interrupt()}),
        "report_error": lambda: ("missing", ANCHOR, {"print": interrupt}),
    }
    if operation == "add_code_after_line":
        cases["insert_block"] = lambda: ("page", ANCHOR, {"open": opening(lambda: [AnchorLine("anchor line\n")])})
    else:
        cases["insert_block"] = lambda: ("page", ANCHOR, {"open": opening(lambda: InterruptedLines(walk=False))})
    return {f"{operation}.{case}": make for case, make in cases.items()}


EDIT_CASES = {case: make for operation in OPERATIONS for case, make in edit_cases(operation).items()}


def tag_of(case):
    return case.split(" (")[0]


@pytest.mark.parametrize("case", sorted(EDIT_CASES))
def test_a_failing_statement_of_an_edit_names_its_line(panelgraft_namespace, panelgraft, tmp_path, capsys, case):
    path, anchor, replaced = EDIT_CASES[case]()
    page = tmp_path / "page.html"
    page.write_text(PAGE)
    if isinstance(path, str):
        path = {"page": str(page), "missing": str(tmp_path / "missing.html")}[path]
    panelgraft_namespace.update(replaced)
    operation = case.split(".")[0]
    with pytest.raises(KeyboardInterrupt) as raised:
        getattr(panelgraft, operation)(path, BLOCK, anchor)
    assert entries(raised.value, operation, module="Panelgraft") == [line(tag_of(case))]
    assert page.read_text() == PAGE
    assert capsys.readouterr().out == ""


# The install run: code the child runs before it imports its copy of the
# module. The failures are ordinary errors: the install run lets any error
# of its own statements end the import.
CHILD_FAILURE = """
    class Failed(Exception):
        pass
    def fail(*args, **kwargs):
        raise Failed("stand-in failed")
    """


def failing_join(name):
    return CHILD_FAILURE + f"""
    import os.path
    _join = os.path.join
    def join(*parts):
        if parts[-1] == {name!r}:
            fail()
        return _join(*parts)
    os.path.join = join
    """


def interrupted_open(nth_read):
    """builtins.open interrupted at its nth opening for reading: each edit
    opens its file twice for reading (the test for its block, then the
    edit's own read), so edit k's first opening is the (2k - 1)th."""
    return f"""
    import builtins
    _open = builtins.open
    _reads = 0
    def open(file, mode="r", *args, **kwargs):
        global _reads
        if "r" in mode:
            _reads += 1
            if _reads == {nth_read}:
                raise KeyboardInterrupt
        return _open(file, mode, *args, **kwargs)
    builtins.open = open
    """


INSTALL_CASES = {
    "install.base_path": CHILD_FAILURE + """
    import os.path
    os.path.abspath = fail
    """,
    "install.packaged_test": CHILD_FAILURE + """
    import sys, types
    class Packaged(types.ModuleType):
        @property
        def _MEIPASS(self):
            fail()
    sys.__class__ = Packaged
    """,
    "install.file_path_html": failing_join("index.html"),
    "install.file_path_js": failing_join("scripts.js"),
    **{f"install.edit{k}": interrupted_open(2 * k - 1) for k in range(1, 5)},
}

INIT_ENTRY = re.compile(r'^\s*File "Panelgraft", line (\d+), in init Panelgraft$')


@pytest.mark.parametrize("case", sorted(INSTALL_CASES))
def test_a_failing_statement_of_the_install_run_names_its_line(tmp_path, case):
    folder = copy_sample_page(tmp_path / "host")
    shutil.copy2(module_file(), folder / module_file().name)
    finished = run_host(folder, before=textwrap.dedent(INSTALL_CASES[case]))
    assert finished.returncode != 0, finished.stderr
    error = finished.stderr.splitlines()[-1]
    assert error in ("Failed: stand-in failed", "KeyboardInterrupt"), finished.stderr
    init_lines = [int(found.group(1)) for found in map(INIT_ENTRY.match, finished.stderr.splitlines()) if found]
    assert init_lines == [line(tag_of(case))], finished.stderr


# Tags no argument, file or replaced name can make fail, and why.
EXEMPT = {
    "install.code1": "binds a text of the module's own",
    "install.code2": "binds a text of the module's own",
    "install.code3": "binds a text of the module's own",
    "install.code4": "binds a text of the module's own",
    "install.packaged_path": "binds the value of sys._MEIPASS already read at install.packaged_test",
}

CASES = {**EDIT_CASES, **INSTALL_CASES}
GROUPS = tuple(sorted({tag.split(".")[0] for tag in STATEMENTS["Panelgraft"].tags}))
