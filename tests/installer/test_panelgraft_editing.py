"""The three line-anchored editing operations: where the block goes, which
anchor counts, and the messages printed instead of errors."""

import locale
import os
import pathlib

import pytest

from parameter_ids import value_id
from statement_lines import line

OPERATIONS = ["add_code_after_line", "add_code_after_two_lines", "add_code_after_three_lines"]
ABCD = "A\nB\nC\nD\n"


@pytest.fixture
def text_file(tmp_path):
    """Writes a file of the given text content and returns its path."""
    def make(content, name="page.txt"):
        path = tmp_path / name
        path.write_text(content)
        return path
    return make


def run(panelgraft, operation, *args):
    assert getattr(panelgraft, operation)(*args) is None


@pytest.mark.parametrize("operation, anchor, expected", [
    # X joins the anchor line, which loses its line break.
    ("add_code_after_line", "B", "A\nBXC\nD\n"),
    # The line after the anchor stands twice, X joined to the front of its second copy.
    ("add_code_after_two_lines", "B", "A\nB\nC\nXC\nD\n"),
    ("add_code_after_three_lines", "A", "A\nB\nC\nD\nXB\nC\nD\n"),
    # The anchor is the last line: nothing to copy, X follows it.
    ("add_code_after_line", "D", "A\nB\nC\nDX"),
    ("add_code_after_two_lines", "D", "A\nB\nC\nD\nX"),
    ("add_code_after_three_lines", "D", "A\nB\nC\nD\nX"),
])
def test_block_placement_in_four_lines(panelgraft, text_file, capsys, operation, anchor, expected):
    path = text_file(ABCD)
    run(panelgraft, operation, str(path), "X", anchor)
    assert path.read_text() == expected
    assert capsys.readouterr().out == ""


@pytest.mark.parametrize("anchor, expected", [
    # Fewer than three lines follow the anchor: those there are are copied,
    # then the block, then they stand again.
    ("B", "A\nB\nC\nD\nXC\nD\n"),
    ("C", "A\nB\nC\nD\nXD\n"),
])
def test_three_lines_with_fewer_lines_after_the_anchor(panelgraft, text_file, anchor, expected):
    path = text_file(ABCD)
    run(panelgraft, "add_code_after_three_lines", str(path), "X", anchor)
    assert path.read_text() == expected


def test_last_line_without_line_end(panelgraft, text_file):
    path = text_file("A\nB")
    run(panelgraft, "add_code_after_line", str(path), "\nX\n", "B")
    assert path.read_text() == "A\nB\nX\n"


@pytest.mark.parametrize("operation, expected", [
    ("add_code_after_line", "a\nkey 1Xb\nkey 2\n\n"),
    ("add_code_after_two_lines", "a\nkey 1\nb\nXb\nkey 2\n\n"),
    ("add_code_after_three_lines", "a\nkey 1\nb\nkey 2\n\nXb\nkey 2\n\n"),
])
def test_only_the_first_anchor_line_counts(panelgraft, text_file, operation, expected):
    # The block follows line 2; line 4, an anchor too, is copied unchanged.
    path = text_file("a\nkey 1\nb\nkey 2\n\n")
    run(panelgraft, operation, str(path), "X", "key")
    assert path.read_text() == expected


@pytest.mark.parametrize("operation", OPERATIONS)
def test_trailing_space_of_the_anchor_must_be_in_the_line(panelgraft, text_file, capsys, operation):
    page = '<option value="Tessaline">Tessaline</option>\n'
    path = text_file(page)
    anchor = '<option value="Tessaline">Tessaline</option> '
    run(panelgraft, operation, str(path), "X", anchor)
    assert capsys.readouterr().out == f"Target line '{anchor}' not found in file. Code not added.\n"
    assert path.read_text() == page


def test_trailing_space_anchor_matches_the_line_that_has_it(panelgraft, text_file):
    path = text_file('<option value="Tessaline">Tessaline</option> \n</select>\n')
    run(panelgraft, "add_code_after_line", str(path), "\nX\n", '<option value="Tessaline">Tessaline</option> ')
    assert path.read_text() == '<option value="Tessaline">Tessaline</option> \nX\n</select>\n'


def test_anchor_is_case_sensitive(panelgraft, text_file, capsys):
    path = text_file(ABCD)
    run(panelgraft, "add_code_after_line", str(path), "X", "b")
    assert capsys.readouterr().out == "Target line 'b' not found in file. Code not added.\n"
    assert path.read_text() == ABCD


@pytest.mark.parametrize("operation, expected", [
    ("add_code_after_line", "AXB\nC\nD\n"),
    ("add_code_after_two_lines", "A\nB\nXB\nC\nD\n"),
    ("add_code_after_three_lines", "A\nB\nC\nD\nXB\nC\nD\n"),
])
def test_empty_anchor_is_in_the_first_line(panelgraft, text_file, operation, expected):
    path = text_file(ABCD)
    run(panelgraft, operation, str(path), "X", "")
    assert path.read_text() == expected


@pytest.mark.parametrize("operation", OPERATIONS)
def test_empty_file_has_no_anchor(panelgraft, text_file, capsys, operation):
    path = text_file("")
    run(panelgraft, operation, str(path), "X", "")
    assert capsys.readouterr().out == "Target line '' not found in file. Code not added.\n"
    assert path.read_text() == ""


@pytest.mark.parametrize("operation", OPERATIONS)
def test_missing_file(panelgraft, tmp_path, capsys, operation):
    path = tmp_path / "missing.html"
    run(panelgraft, operation, str(path), "X", "A")
    try:
        open(path)
    except FileNotFoundError as error:
        expected = f"An error occurred: {error}\n"
    assert capsys.readouterr().out == expected
    assert not path.exists()
    assert os.listdir(tmp_path) == []


@pytest.mark.parametrize("operation, once, twice", [
    # The joined line "BXC" is the anchor line again, and loses its line end too.
    ("add_code_after_line", "A\nBXC\nD\n", "A\nBXCXD\n"),
    ("add_code_after_two_lines", "A\nB\nC\nXC\nD\n", "A\nB\nC\nXC\nXC\nD\n"),
    ("add_code_after_three_lines", "A\nB\nC\nD\nXB\nC\nD\n", "A\nB\nC\nD\nXB\nC\nD\nXB\nC\nD\n"),
])
def test_second_call_inserts_again(panelgraft, text_file, operation, once, twice):
    path = text_file(ABCD)
    anchor = "A" if operation == "add_code_after_three_lines" else "B"
    run(panelgraft, operation, str(path), "X", anchor)
    assert path.read_text() == once
    run(panelgraft, operation, str(path), "X", anchor)
    assert path.read_text() == twice


def test_line_ends_are_translated_both_ways(panelgraft, tmp_path):
    path = tmp_path / "dos.txt"
    path.write_bytes(b"A\r\nB\r\nC\rD")
    run(panelgraft, "add_code_after_two_lines", str(path), "X\n", "B")
    sep = os.linesep.encode()
    assert path.read_bytes() == sep.join([b"A", b"B", b"C", b"X", b"C", b"D"])


def test_default_encoding_is_used(panelgraft, text_file):
    page = "é\nü €\n"
    path = text_file(page)
    run(panelgraft, "add_code_after_line", str(path), "→", "ü")
    assert path.read_bytes() == "é\nü €→".encode(locale.getpreferredencoding(False))


@pytest.mark.parametrize("make_path", [str, os.fsencode, pathlib.Path], ids=["str", "bytes", "PathLike"])
def test_path_forms(panelgraft, text_file, make_path):
    path = text_file(ABCD)
    run(panelgraft, "add_code_after_line", make_path(str(path)), "X", "B")
    assert path.read_text() == "A\nBXC\nD\n"


def test_arguments_by_keyword(panelgraft, text_file):
    path = text_file(ABCD)
    panelgraft.add_code_after_two_lines(target_line="B", file_path=str(path), code_to_add="X")
    panelgraft.add_code_after_line(str(path), target_line="D", code_to_add="Y")
    assert path.read_text() == "A\nB\nC\nXC\nDY"


def expected_error_message(action):
    try:
        action()
    except Exception as error:
        return f"An error occurred: {error}\n"
    raise AssertionError("the action did not fail")


@pytest.mark.parametrize("target_line", [5, None, b"B", ["B"]], ids=repr)
def test_non_text_anchor_is_reported(panelgraft, text_file, capsys, target_line):
    path = text_file(ABCD)
    run(panelgraft, "add_code_after_line", str(path), "X", target_line)
    assert capsys.readouterr().out == expected_error_message(lambda: target_line in "A\n")
    assert path.read_text() == ABCD


def test_non_text_anchor_in_an_empty_file_is_formatted_in_the_message(panelgraft, text_file, capsys):
    path = text_file("")
    run(panelgraft, "add_code_after_three_lines", str(path), "X", 42)
    assert capsys.readouterr().out == "Target line '42' not found in file. Code not added.\n"


def test_undecodable_file_is_reported(panelgraft, tmp_path, capsys):
    path = tmp_path / "binary.html"
    path.write_bytes(b"A\n\xff\xfe\x80B\n")
    run(panelgraft, "add_code_after_line", str(path), "X", "A")
    assert capsys.readouterr().out == expected_error_message(lambda: open(path).readlines())
    assert path.read_bytes() == b"A\n\xff\xfe\x80B\n"


def test_folder_is_reported(panelgraft, tmp_path, capsys):
    run(panelgraft, "add_code_after_line", str(tmp_path), "X", "A")
    assert capsys.readouterr().out == expected_error_message(lambda: open(str(tmp_path)))


@pytest.mark.parametrize("file_path", [None, 3.5, True, object(), ["page.txt"]], ids=value_id)
def test_non_path_file_path_is_reported(panelgraft, capsys, file_path):
    run(panelgraft, "add_code_after_line", file_path, "X", "A")
    assert capsys.readouterr().out == expected_error_message(lambda: os.fspath(file_path))


def test_file_descriptor_is_refused_and_left_open(panelgraft, text_file, capsys):
    path = text_file(ABCD)
    descriptor = os.open(path, os.O_RDWR)
    try:
        run(panelgraft, "add_code_after_line", descriptor, "X", "B")
        assert capsys.readouterr().out == (
            "An error occurred: expected str, bytes or os.PathLike object, not int\n")
        os.fstat(descriptor)  # still open: nothing read from it or closed it
        assert os.lseek(descriptor, 0, os.SEEK_CUR) == 0
    finally:
        os.close(descriptor)
    assert path.read_text() == ABCD


def entries(traceback):
    """(function, file, line) of each traceback entry, outermost first."""
    found = []
    while traceback:
        code = traceback.tb_frame.f_code
        found.append((code.co_name, code.co_filename, traceback.tb_lineno))
        traceback = traceback.tb_next
    return found


def own_entries(traceback):
    return [entry for entry in entries(traceback) if entry[1] == "Panelgraft"]


class Interrupting:
    """A path whose conversion is interrupted, as by Ctrl+C."""
    def __init__(self, error):
        self.error = error

    def __fspath__(self):
        raise self.error


class FormatRaises(str):
    """An anchor text whose formatting for the message fails."""
    def __init__(self, error):
        self.error = error

    def __new__(cls, error):
        return super().__new__(cls, "anchor")

    def __format__(self, spec):
        raise self.error


@pytest.mark.parametrize("operation", OPERATIONS)
@pytest.mark.parametrize("error", [KeyboardInterrupt, SystemExit, GeneratorExit], ids=lambda e: e.__name__)
def test_errors_outside_exception_propagate(panelgraft, text_file, capsys, operation, error):
    with pytest.raises(error) as raised:
        getattr(panelgraft, operation)(Interrupting(error()), "X", "A")
    assert own_entries(raised.tb) == [(f"Panelgraft.{operation}", "Panelgraft", line(f"{operation}.open_for_reading"))]
    assert entries(raised.tb)[-1][0] == "__fspath__"
    # Raised while formatting the not-found message, it propagates as well.
    with pytest.raises(error):
        getattr(panelgraft, operation)(str(text_file("")), "X", FormatRaises(error()))
    assert capsys.readouterr().out == ""


def test_failing_message_format_is_reported_as_an_error(panelgraft, text_file, capsys):
    run(panelgraft, "add_code_after_line", str(text_file("")), "X", FormatRaises(ValueError("no text")))
    assert capsys.readouterr().out == "An error occurred: no text\n"


class BrokenOutput:
    def write(self, text):
        raise OSError("output closed")

    def flush(self):
        pass


def test_error_of_the_error_message_propagates_with_context(panelgraft, text_file, monkeypatch):
    path = text_file("")
    monkeypatch.setattr("sys.stdout", BrokenOutput())
    with pytest.raises(OSError, match="output closed") as raised:
        panelgraft.add_code_after_line(str(path), "X", "A")
    # The not-found message failed first; printing that failure failed too.
    assert isinstance(raised.value.__context__, OSError)
    assert raised.value.__context__ is not raised.value
    assert [name for name, _, _ in own_entries(raised.tb)] == ["Panelgraft.add_code_after_line"]


def test_messages_go_through_print(panelgraft, text_file, monkeypatch):
    printed = []
    monkeypatch.setattr("builtins.print", lambda *args: printed.append(args))
    panelgraft.add_code_after_line(str(text_file(ABCD)), "X", "Z")
    assert printed == [("Target line 'Z' not found in file. Code not added.",)]
