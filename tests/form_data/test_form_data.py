"""read_data_from_file and process_data: the saved form data, its errors as the
interpreter raises them, and the module's bound `os`, `json` and `open`."""

import builtins
import json
import locale
import os
import traceback
import types

import pytest
from hypothesis import given, settings, strategies as st

import Didired
import statement_modules
from statement_lines import line as tagged_line

OPTION = "option_menu_zeruviv_your_option"
SCAN = "option_menu_zeruviv_your_scan"

# The statement run as the module: the oracle the C++ must match call for call
# and error for error. Tests replace its `os`, `json` and `open` as Didired's.
oracle = statement_modules.didired()


def outcome(function, *args):
    """What a call gives, in a form that compares equal for equal behaviour."""
    try:
        return ("value", function(*args))
    except Exception as error:
        return ("error", type(error), str(error), error.args)


def didired_entries(error):
    return [(entry.name, entry.lineno) for entry in traceback.extract_tb(error.__traceback__)
            if entry.filename == "Didired"]


@pytest.fixture
def write(tmp_path):
    """Writes bytes to a fresh file and gives its path as text."""
    count = iter(range(1_000_000))

    def write(content):
        path = tmp_path / f"form_data_{next(count)}.txt"
        path.write_bytes(content)
        return str(path)
    return write


@pytest.fixture
def opened(monkeypatch):
    """The files that Didired's and the oracle's `open` hand out, in order."""
    files = []

    def recording_open(*args, **kwargs):
        file = builtins.open(*args, **kwargs)
        files.append(file)
        return file
    for module in (Didired, oracle):
        monkeypatch.setattr(module, "open", recording_open, raising=False)
    return files


@pytest.fixture
def replace(monkeypatch):
    """Replaces a global the same way in Didired and in the oracle."""
    def replace(name, value):
        for module in (Didired, oracle):
            monkeypatch.setattr(module, name, value, raising=False)
    return replace


DOCUMENT = {OPTION: "Fibonacci", SCAN: "3", "other_field": [1, 2], "name": "x"}


@pytest.mark.parametrize("content, data, pair", [
    (json.dumps(DOCUMENT).encode(), DOCUMENT, ("Fibonacci", "3")),
    (b"{}", {}, (None, None)),
    (b'{"%s": "Martingale", "%s": 3}\n' % (OPTION.encode(), SCAN.encode()), {OPTION: "Martingale", SCAN: 3},
     ("Martingale", 3)),
    (b'{"%s": false}' % SCAN.encode(), {SCAN: False}, (None, False)),
    (b'  {"%s": " "}  \n\n' % SCAN.encode(), {SCAN: " "}, (None, " ")),
    (('{"%s": "Fibonacci€"}' % OPTION).encode(), {OPTION: "Fibonacci€"}, ("Fibonacci€", None)),
])
def test_form_data_is_read_and_its_two_values_picked_as_stored(write, opened, content, data, pair):
    path = write(content)
    read = Didired.read_data_from_file(path)
    assert read == data and type(read) is dict
    assert Didired.process_data(read) == pair
    assert Didired.process_data(read) == pair, "a second call gives the same"
    assert len(opened) == 1 and opened[0].closed
    assert (opened[0].mode, opened[0].encoding) == ("r", locale.getpreferredencoding(False))


@pytest.mark.parametrize("content, value", [(b"null", None), (b"[1, 2]", [1, 2]), (b"3", 3), (b'"3"', "3"),
                                            (b"true", True), (b"2.5", 2.5)])
def test_a_document_that_is_not_an_object_comes_back_as_it_is(write, content, value):
    assert Didired.read_data_from_file(write(content)) == value


def test_an_empty_file_gives_none_without_being_opened(write, opened):
    assert Didired.read_data_from_file(write(b"")) is None
    assert opened == []


@pytest.mark.skipif(locale.getpreferredencoding(False).lower().replace("-", "") != "utf8",
                    reason="the messages below are those of a UTF-8 default encoding")
@pytest.mark.parametrize("content, error_type, message", [
    (b"\n", json.JSONDecodeError, "Expecting value: line 2 column 1 (char 1)"),
    (b" \t\n ", json.JSONDecodeError, "Expecting value: line 2 column 2 (char 4)"),
    (b'{"%s": "Fibonacci", "%s": "3"' % (OPTION.encode(), SCAN.encode()), json.JSONDecodeError,
     "Expecting ',' delimiter: line 1 column 86 (char 85)"),
    (b'{"%s": "Fibo' % OPTION.encode(), json.JSONDecodeError,
     "Unterminated string starting at: line 1 column 37 (char 36)"),
    (b'{"a": 1} {"b": 2}', json.JSONDecodeError, "Extra data: line 1 column 10 (char 9)"),
    (b'{}\nx', json.JSONDecodeError, "Extra data: line 2 column 1 (char 3)"),
    (b"\xef\xbb\xbf{}", json.JSONDecodeError,
     "Unexpected UTF-8 BOM (decode using utf-8-sig): line 1 column 1 (char 0)"),
    (b"\xff{}", UnicodeDecodeError, "'utf-8' codec can't decode byte 0xff in position 0: invalid start byte"),
])
def test_content_that_is_not_one_document_raises_after_the_file_is_closed(write, opened, content, error_type,
                                                                          message):
    path = write(content)
    with pytest.raises(error_type) as excinfo:
        Didired.read_data_from_file(path)
    assert type(excinfo.value) is error_type and str(excinfo.value) == message
    assert didired_entries(excinfo.value) == [("Didired.read_data_from_file", tagged_line("form_data.load"))]
    assert len(opened) == 1 and opened[0].closed
    assert outcome(Didired.read_data_from_file, path) == outcome(oracle.read_data_from_file, path)


def test_a_missing_file_raises_the_size_query_error_and_opens_nothing(tmp_path, opened):
    path = str(tmp_path / "form_data.txt")
    with pytest.raises(FileNotFoundError) as excinfo:
        Didired.read_data_from_file(path)
    assert excinfo.value.filename == path
    assert str(excinfo.value) == f"[Errno 2] No such file or directory: '{path}'"
    assert didired_entries(excinfo.value) == [("Didired.read_data_from_file", tagged_line("form_data.size"))]
    assert opened == []


def test_a_folder_raises_the_error_of_opening_it(tmp_path, opened):
    (tmp_path / "inside.txt").write_text("{}")
    assert os.path.getsize(tmp_path) != 0, "a folder that holds a file has a size here"
    with pytest.raises(IsADirectoryError) as excinfo:
        Didired.read_data_from_file(str(tmp_path))
    assert str(excinfo.value) == f"[Errno 21] Is a directory: '{tmp_path}'"
    assert didired_entries(excinfo.value) == [("Didired.read_data_from_file", tagged_line("form_data.open"))]
    assert outcome(Didired.read_data_from_file, str(tmp_path)) == outcome(oracle.read_data_from_file,
                                                                          str(tmp_path))


@pytest.mark.parametrize("path", [None, 3.5, [], b"\0", "bad\0path", object()])
def test_a_path_of_any_value_fails_as_the_size_query_fails(path):
    result = outcome(Didired.read_data_from_file, path)
    assert result[0] == "error" and result == outcome(oracle.read_data_from_file, path)


def test_bytes_and_path_objects_are_paths_too(write, tmp_path):
    path = write(b'{"a": 1}')
    assert Didired.read_data_from_file(path.encode()) == {"a": 1}
    assert Didired.read_data_from_file(tmp_path / os.path.basename(path)) == {"a": 1}


def test_the_bound_os_and_json_and_the_builtin_open_are_the_ones_used(replace, write):
    calls = []
    path = write(b"this is not JSON")

    def getsize(file_path):
        calls.append(("getsize", file_path))
        return 17
    def load(file):
        calls.append(("load", file.read()))
        return {"loaded": True}
    replace("os", types.SimpleNamespace(path=types.SimpleNamespace(getsize=getsize)))
    replace("json", types.SimpleNamespace(load=load))
    assert Didired.read_data_from_file(path) == {"loaded": True}
    assert calls == [("getsize", path), ("load", "this is not JSON")]


@pytest.mark.parametrize("size, opens", [(0, False), (0.0, False), (False, False), (-0.0, False), (1, True),
                                         ("0", True), (None, True), (0j, False)])
def test_the_size_is_compared_with_zero_as_python_compares(replace, write, opened, size, opens):
    replace("os", types.SimpleNamespace(path=types.SimpleNamespace(getsize=lambda file_path: size)))
    path = write(b'{"a": 1}')
    assert Didired.read_data_from_file(path) == (({"a": 1}) if opens else None)
    assert len(opened) == opens


class Unsure:
    def __eq__(self, other):
        raise LookupError("no answer")


class Undecided:
    def __eq__(self, other):
        return self

    def __bool__(self):
        raise ArithmeticError("neither")


@pytest.mark.parametrize("size, error_type", [(Unsure(), LookupError), (Undecided(), ArithmeticError)])
def test_a_size_that_cannot_be_compared_ends_the_call_at_the_test(replace, write, size, error_type):
    replace("os", types.SimpleNamespace(path=types.SimpleNamespace(getsize=lambda file_path: size)))
    with pytest.raises(error_type) as excinfo:
        Didired.read_data_from_file(write(b"{}"))
    assert didired_entries(excinfo.value) == [("Didired.read_data_from_file", tagged_line("form_data.empty"))]


class Manager:
    """A context manager that logs the with statement's protocol."""

    def __init__(self, log, swallow=False, exit_error=None):
        self.log, self.swallow, self.exit_error = log, swallow, exit_error

    def __enter__(self):
        self.log.append("enter")
        return "handle"

    def __exit__(self, kind, value, tb):
        first_entry = traceback.extract_tb(tb)[0].name.rpartition(".")[2] if tb else None
        self.log.append(("exit", kind, type(value), first_entry))
        if self.exit_error:
            raise self.exit_error
        return self.swallow


def failing_load(file):
    raise ValueError("bad document")


@pytest.mark.parametrize("load, swallow, exit_error", [
    (lambda file: {"file": file}, False, None),
    (lambda file: {"file": file}, True, None),
    (failing_load, False, None),
    (failing_load, True, None),
    (failing_load, False, KeyError("exit")),
    (lambda file: {"file": file}, False, KeyError("exit")),
])
def test_the_file_is_handled_by_the_with_statement_protocol(replace, write, load, swallow, exit_error):
    path = write(b"{}")
    logs = {}
    for module in (Didired, oracle):
        log = logs[module] = []
        replace("open", lambda file_path, mode, log=log: log.append(("open", file_path, mode))
                or Manager(log, swallow, exit_error))
        replace("json", types.SimpleNamespace(load=load))
        result = outcome(module.read_data_from_file, path)
        if result[0] == "value":
            logs[module].append(result)
        else:
            logs[module].append(result[:3])
    assert logs[Didired] == logs[oracle]
    if load is failing_load:
        assert ("exit", ValueError, ValueError, "read_data_from_file") in logs[Didired]


def test_an_error_of_the_exit_is_chained_to_the_error_of_the_load(replace, write):
    replace("open", lambda file_path, mode: Manager([], exit_error=KeyError("exit")))
    replace("json", types.SimpleNamespace(load=failing_load))
    with pytest.raises(KeyError) as excinfo:
        Didired.read_data_from_file(write(b"{}"))
    context = excinfo.value.__context__
    assert type(context) is ValueError and str(context) == "bad document"
    assert didired_entries(excinfo.value) == [("Didired.read_data_from_file", tagged_line("form_data.open"))]
    assert didired_entries(context) == [("Didired.read_data_from_file", tagged_line("form_data.load"))]


class NoEnter:
    def __exit__(self, *args):
        pass


class NoExit:
    def __enter__(self):
        return self


@pytest.mark.parametrize("manager, message", [
    (3, "'int' object does not support the context manager protocol"),
    (NoEnter(), "'NoEnter' object does not support the context manager protocol"),
    (NoExit(), "'NoExit' object does not support the context manager protocol (missed __exit__ method)"),
])
def test_what_open_gives_must_be_a_context_manager(replace, write, manager, message):
    replace("open", lambda file_path, mode: manager)
    path = write(b"{}")
    with pytest.raises(TypeError) as excinfo:
        Didired.read_data_from_file(path)
    assert str(excinfo.value) == message
    assert didired_entries(excinfo.value) == [("Didired.read_data_from_file", tagged_line("form_data.open"))]
    assert outcome(Didired.read_data_from_file, path) == outcome(oracle.read_data_from_file, path)


@settings(max_examples=300, deadline=None)
@given(st.binary(max_size=40) | st.text(alphabet='{}[]":,0123456789.eE+-tfnrul \n\t\\a\ufeff', max_size=30)
       .map(lambda text: text.encode("utf-8")))
def test_any_content_reads_as_the_plain_statement_reads_it(tmp_path_factory, content):
    path = tmp_path_factory.mktemp("content") / "form_data.txt"
    path.write_bytes(content)
    assert outcome(Didired.read_data_from_file, str(path)) == outcome(oracle.read_data_from_file, str(path))


json_values = st.recursive(
    st.none() | st.booleans() | st.integers() | st.floats(allow_nan=False) | st.text(),
    lambda children: st.lists(children, max_size=4) | st.dictionaries(st.text(), children, max_size=4),
    max_leaves=12)


@settings(max_examples=200, deadline=None)
@given(st.dictionaries(st.sampled_from([OPTION, SCAN, "other"]) | st.text(), json_values, max_size=5))
def test_any_saved_form_comes_back_whole(tmp_path_factory, form):
    path = tmp_path_factory.mktemp("form") / "form_data.txt"
    path.write_text(json.dumps(form))
    read = Didired.read_data_from_file(str(path))
    assert read == form
    assert Didired.process_data(read) == (form.get(OPTION), form.get(SCAN))


# process_data


@pytest.mark.parametrize("data", [None, [], [OPTION], 3, 2.5, "text", (), object(), b"", {OPTION}, Didired])
def test_a_value_without_lookup_by_key_raises_the_interpreters_attribute_error(data):
    with pytest.raises(AttributeError) as excinfo:
        Didired.process_data(data)
    with pytest.raises(AttributeError) as expected:
        oracle.process_data(data)
    assert str(excinfo.value) == str(expected.value)
    assert (excinfo.value.name, excinfo.value.obj) == ("get", data)
    assert didired_entries(excinfo.value) == [("Didired.process_data", tagged_line("form_data.option"))]


class Form(dict):
    def __init__(self, *args, log, fail_on=None):
        super().__init__(*args)
        self.log, self.fail_on = log, fail_on

    def get(self, key, *default):
        self.log.append(key)
        if key == self.fail_on:
            raise RuntimeError(f"no {key}")
        return f"got {key}"


def test_lookups_go_through_get_option_first():
    log = []
    assert Didired.process_data(Form({OPTION: 1}, log=log)) == (f"got {OPTION}", f"got {SCAN}")
    assert log == [OPTION, SCAN]


@pytest.mark.parametrize("fail_on, line", [(OPTION, tagged_line("form_data.option")),
                                           (SCAN, tagged_line("form_data.scan"))])
def test_an_error_of_a_lookup_names_its_line(fail_on, line):
    log = []
    with pytest.raises(RuntimeError, match=f"no {fail_on}") as excinfo:
        Didired.process_data(Form(log=log, fail_on=fail_on))
    assert didired_entries(excinfo.value) == [("Didired.process_data", line)]
    assert log == [OPTION, SCAN][: 1 + (fail_on == SCAN)]


def test_any_mapping_with_get_serves():
    from collections import defaultdict
    assert Didired.process_data(types.MappingProxyType({SCAN: "2"})) == (None, "2")
    assert Didired.process_data(defaultdict(lambda: "made", {OPTION: "Martingale"})) == ("Martingale", None)
    assert Didired.process_data(types.SimpleNamespace(get=lambda key: key.upper())) == (OPTION.upper(),
                                                                                         SCAN.upper())


@settings(max_examples=200, deadline=None)
@given(st.dictionaries(st.sampled_from([OPTION, SCAN]) | json_values.filter(lambda v: v.__hash__ is not None),
                       json_values, max_size=5))
def test_process_data_matches_the_plain_statement(data):
    assert outcome(Didired.process_data, data) == outcome(oracle.process_data, data)
