"""The editing operations against their statement run as the module, on
arbitrary files and anchors, and on arbitrary values for every argument."""

import contextlib
import io
import locale
import os
import pathlib
import tempfile

import pytest
from hypothesis import HealthCheck, assume, example, given, settings, strategies as st

import statement_modules

OPERATIONS = ["add_code_after_line", "add_code_after_three_lines", "add_code_after_two_lines"]
ENCODING = locale.getpreferredencoding(False)

# Line text as readlines() gives it back: no "\r" or "\n" inside a line.
line_text = st.text(st.characters(blacklist_characters="\r\n", blacklist_categories=("Cs",)), max_size=6)


@pytest.fixture(scope="module")
def folder():
    with tempfile.TemporaryDirectory() as name:
        yield pathlib.Path(name)


def edit(operation, work, file_path, original, code_to_add, target_line):
    """One call of the statement's operation in the folder `work`, on a page
    "page.txt" holding the bytes `original`: (what it printed, the page's
    bytes after)."""
    work.mkdir(exist_ok=True)
    for leftover in work.iterdir():
        leftover.unlink()
    page = work / "page.txt"
    page.write_bytes(original)
    output = io.StringIO()
    with contextlib.chdir(work), contextlib.redirect_stdout(output):
        assert getattr(statement_modules.panelgraft_statement(), operation)(file_path, code_to_add, target_line) is None
    return output.getvalue(), page.read_bytes()


def encodable(text):
    try:
        text.encode(ENCODING)
    except UnicodeEncodeError:
        return False
    return True


@st.composite
def files_and_anchors(draw):
    lines = [text + "\n" for text in draw(st.lists(line_text, max_size=8))]
    if draw(st.booleans()):
        lines.append(draw(line_text))  # a last line without a line end
    lines = [line for line in lines if line]
    # Anchors taken from the lines hit them; arbitrary ones mostly miss.
    if lines and draw(st.booleans()):
        line = draw(st.sampled_from(lines))
        start = draw(st.integers(0, len(line)))
        anchor = line[start:draw(st.integers(start, len(line)))]
    else:
        anchor = draw(line_text)
    return lines, anchor


@settings(max_examples=300, suppress_health_check=[HealthCheck.function_scoped_fixture])
@given(operation=st.sampled_from(OPERATIONS), case=files_and_anchors(),
       code_to_add=st.text(st.characters(blacklist_characters="\r", blacklist_categories=("Cs",)), max_size=6))
def test_matches_the_model(panelgraft, folder, operation, case, code_to_add):
    lines, anchor = case
    assume(encodable("".join(lines) + code_to_add))
    path = folder / "page.txt"
    original = "".join(lines).replace("\n", os.linesep).encode(ENCODING)
    path.write_bytes(original)

    output = io.StringIO()
    with contextlib.redirect_stdout(output):
        assert getattr(panelgraft, operation)(str(path), code_to_add, anchor) is None

    printed, expected = edit(operation, folder / "statement", "page.txt", original, code_to_add, anchor)
    assert output.getvalue() == printed
    assert printed in ("", f"Target line '{anchor}' not found in file. Code not added.\n")
    assert path.read_bytes() == expected
    assert sorted(os.listdir(folder)) == ["page.txt", "statement"]


class Opaque:
    pass


class Formats(str):
    def __format__(self, spec):
        return "formatted"


any_value = st.one_of(
    st.none(), st.booleans(), st.integers(), st.floats(), st.binary(max_size=4),
    # Relative names only, inside the test's own working folder.
    st.text(st.characters(blacklist_characters="/\\"), max_size=4),
    st.lists(st.integers(), max_size=2), st.dictionaries(st.text(max_size=2), st.integers(), max_size=2),
    st.builds(Opaque), st.builds(Formats, st.text(max_size=3)), st.just(pathlib.Path("page.txt")),
)


@settings(max_examples=300, suppress_health_check=[HealthCheck.function_scoped_fixture])
@given(operation=st.sampled_from(OPERATIONS), file_path=st.one_of(any_value, st.just("page.txt")),
       code_to_add=any_value, target_line=st.one_of(any_value, st.sampled_from(["", "B", "C\n"])))
# A "\r" added stays a "\r" in the file (read as text it would be a line end).
@example(operation="add_code_after_line", file_path="page.txt", code_to_add="\r", target_line="")
# A path that os.stat refuses: the module looks at it before it opens it.
@example(operation="add_code_after_line", file_path=b"\x00", code_to_add=None, target_line=None)
def test_any_arguments_answer_with_a_message_or_an_edit(panelgraft, folder, operation, file_path, code_to_add,
                                                        target_line):
    work = folder / "any"
    work.mkdir(exist_ok=True)
    for leftover in work.iterdir():
        leftover.unlink()
    page = work / "page.txt"
    # Compared as bytes: the page as the module wrote it, line ends and all.
    original = "A\nB\nC\n".replace("\n", os.linesep).encode(ENCODING)
    page.write_bytes(original)

    output = io.StringIO()
    with contextlib.chdir(work), contextlib.redirect_stdout(output):
        assert getattr(panelgraft, operation)(file_path, code_to_add, target_line) is None

    printed = output.getvalue()
    # One printed message. The anchor is shown as the module formats it,
    # f"{target_line}": a str subclass may format as other text than it
    # holds, and an anchor that holds a line end shows it inside.
    if printed.startswith("Target line '"):
        assert printed == f"Target line '{target_line}' not found in file. Code not added.\n"
    else:
        assert printed == "" or (printed.startswith("An error occurred: ") and printed.endswith("\n")
                                 and printed.count("\n") == 1)
    # The statement prints the same; a failed edit leaves the module's page
    # whole, where the statement's own write may have left it cut short.
    statement_printed, statement_page = edit(operation, folder / "any_statement", file_path, original, code_to_add,
                                             target_line)
    assert printed == statement_printed
    if printed:
        assert page.read_bytes() == original
    else:
        assert page.read_bytes() == statement_page
    assert os.listdir(work) == ["page.txt"]


@pytest.mark.parametrize("make", [getattr(os, "mkfifo", None), os.mkdir], ids=["fifo", "folder"])
@pytest.mark.parametrize("operation", OPERATIONS)
def test_a_page_that_is_no_regular_file_is_reported_as_the_statement_reports_it(panelgraft, tmp_path, make,
                                                                                 operation):
    if make is None:
        pytest.skip("no FIFOs here")
    printed = []
    for module, name in ((panelgraft, "module"), (statement_modules.panelgraft_statement(), "statement")):
        work = tmp_path / name
        work.mkdir()
        make(work / "page.txt")
        output = io.StringIO()
        with contextlib.chdir(work), contextlib.redirect_stdout(output):
            assert getattr(module, operation)("page.txt", "X\n", "A") is None
        printed.append(output.getvalue())
    assert printed[0] == printed[1]
    assert printed[0].startswith("An error occurred: [Errno ")
