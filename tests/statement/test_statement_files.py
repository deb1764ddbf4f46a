"""The statement files: valid Python, one name per tagged line, the fixed
start lines of the operations, and the source of the build's line table."""

import ast
import re
import subprocess
import sys

import pytest

import Didired
from standin_host.project_paths import BUILD_DIR, ROOT
from statement_lines import STATEMENT_FILES, STATEMENTS, line_table

BOUND_NAMES = {
    "Didired": ["Rotaplay", "time", "datetime", "os", "tk", "messagebox", "json", "Live_Graph", "random"],
    "Panelgraft": ["os", "sys"],
}
HEADERS = {"Didired": ("didired_lines.hpp", "didired::lines"),
           "Panelgraft": ("panelgraft_lines.hpp", "panelgraft::lines")}


@pytest.mark.parametrize("module", sorted(STATEMENT_FILES))
def test_statement_compiles_as_the_modules_source(module):
    # Compiled under the module's own name, as its traceback entries name it.
    code = compile(STATEMENT_FILES[module].read_text(encoding="utf-8"), module, "exec")
    assert code.co_filename == module


@pytest.mark.parametrize("module", sorted(STATEMENT_FILES))
def test_operations_start_where_they_always_have(module):
    statement = STATEMENTS[module]
    assert statement.starts == line_table.PINNED_STARTS[STATEMENT_FILES[module].name]
    # The bound imports come first, one to a line, in the order of binding.
    assert list(statement.imports) == BOUND_NAMES[module]
    assert list(statement.imports.values()) == list(range(1, len(BOUND_NAMES[module]) + 1))


def test_didired_statement_has_the_modules_operations_and_parameters():
    tree = ast.parse(STATEMENT_FILES["Didired"].read_text(encoding="utf-8"))
    for node in tree.body:
        if isinstance(node, ast.FunctionDef):
            assert callable(getattr(Didired, node.name))
            # A call with one argument too many is refused with the count the statement gives.
            parameters = [argument.arg for argument in node.args.args]
            if len(parameters) > 1:
                with pytest.raises(TypeError, match=rf"takes exactly {len(parameters)} positional"):
                    getattr(Didired, node.name)(*range(len(parameters) + 1))
                # Keywords bind by the statement's parameter names: all of them but the last
                # leave exactly that one missing.
                with pytest.raises(TypeError, match=rf"\({len(parameters) - 1} given\)"):
                    getattr(Didired, node.name)(**{name: None for name in parameters[:-1]})


@pytest.mark.parametrize("module", sorted(STATEMENT_FILES))
def test_build_line_table_is_written_from_the_statement(module):
    header, namespace = HEADERS[module]
    built = BUILD_DIR / "generated" / header
    if not built.exists():
        pytest.skip(f"{built} is not there: the modules were not built in {BUILD_DIR}")
    expected = line_table.header_text(STATEMENTS[module], namespace,
                                      str(STATEMENT_FILES[module].relative_to(ROOT)))
    assert built.read_text(encoding="utf-8") == expected


@pytest.mark.parametrize("module", sorted(STATEMENT_FILES))
def test_build_operation_table_is_written_from_the_statement(module):
    header, namespace = HEADERS[module]
    built = BUILD_DIR / "generated" / f"{module.lower()}_operations.hpp"
    if not built.exists():
        pytest.skip(f"{built} is not there: the modules were not built in {BUILD_DIR}")
    expected = line_table.operations_text(STATEMENTS[module], namespace.split("::")[0], namespace, module,
                                          str(STATEMENT_FILES[module].relative_to(ROOT)))
    assert built.read_text(encoding="utf-8") == expected


def test_every_tagged_line_holds_a_statement():
    for module, statement in STATEMENTS.items():
        source = STATEMENT_FILES[module].read_text(encoding="utf-8").splitlines()
        for tag, number in statement.tags.items():
            assert f"@{tag}" in source[number - 1], (module, tag)


@pytest.mark.parametrize("text, complaint", [
    ("x = 1  # @group.a\ny = 2  # @group.a\n", "@group.a is already on line 1"),
    ("x = 1  # @alone\n", "needs a group"),
    ("x = 1  # @start.x\n", "the group start is the table's own"),
    ("x = 1  # @group.class\n", "class is a C++ keyword"),
    ("x = 1\n# @group.a\n", "stands on a line without a statement"),
    ("x = 1  # @group.a\ny = 2  # @group.a.b\n", "is both a line and the group of @group.a.b"),
    ("def f(:\n", "not valid Python"),
])
def test_generator_refuses_a_statement_file_it_cannot_tabulate(tmp_path, text, complaint):
    statement = tmp_path / "Module.py"
    statement.write_text(text)
    finished = subprocess.run([sys.executable, str(ROOT / "cmake" / "line_table.py"), "--namespace", "m::lines",
                               str(statement), str(tmp_path / "out.hpp")], capture_output=True, text=True)
    assert finished.returncode == 1
    assert finished.stdout == ""
    [message] = finished.stderr.splitlines()
    assert message.startswith("line_table: ") and complaint in message
    assert not (tmp_path / "out.hpp").exists()


def test_generator_writes_nested_groups_and_leaves_an_unchanged_table_alone(tmp_path):
    statement = tmp_path / "Module.py"
    statement.write_text("import os\n\ndef f(a):\n    x = a  # @f.first.x\n    return x  # @f.answer\n")
    header = tmp_path / "out.hpp"
    command = [sys.executable, str(ROOT / "cmake" / "line_table.py"), "--namespace", "m::lines", str(statement),
               str(header)]
    subprocess.run(command, check=True)
    text = header.read_text()
    for expected in ["namespace m::lines {", "namespace start {\ninline constexpr int f = 3;",
                     "namespace body {\ninline constexpr int f = 4;", "namespace bound {\ninline constexpr int os = 1;",
                     "namespace f {\nnamespace first {\ninline constexpr int x = 4;\n}  // namespace first\n"
                     "inline constexpr int answer = 5;"]:
        assert expected in text
    before = header.stat().st_mtime_ns
    subprocess.run(command, check=True)
    assert header.stat().st_mtime_ns == before


def _moved(text, at, count):
    """`text` with `count` lines added before line `at` (removed from there, below 0)."""
    lines = text.splitlines(keepends=True)
    if count > 0:
        lines[at - 1:at - 1] = ["    spins = []\n"] * count
    else:
        del lines[at - 1:at - 1 - count]
    return "".join(lines)


# Lines added at the start of Didired_Strategy's body, or (below 0) blank
# lines taken from above its def.
@pytest.mark.parametrize("count", [1, 11, -1, -3])
def test_repad_puts_every_pinned_def_back_and_touches_nothing_else(tmp_path, count):
    source = STATEMENT_FILES["Didired"].read_text(encoding="utf-8")
    strategy = line_table.PINNED_STARTS["Didired.py"]["Didired_Strategy"]
    edited = _moved(source, strategy + 1 if count > 0 else strategy - 5, count)
    statement = tmp_path / "Didired.py"
    statement.write_text(edited)
    finished = subprocess.run([sys.executable, str(ROOT / "tools" / "repad-statement"), str(statement)],
                              capture_output=True, text=True)
    assert finished.returncode == 0, finished.stderr
    assert line_table.read_statement(statement).starts == STATEMENTS["Didired"].starts
    # Only blank lines differ from the edit.
    assert [text for text in statement.read_text().splitlines() if text.strip()] == \
        [text for text in edited.splitlines() if text.strip()]


def test_repad_says_how_many_lines_to_give_back_and_where(tmp_path):
    source = STATEMENT_FILES["Didired"].read_text(encoding="utf-8")
    pins = line_table.PINNED_STARTS["Didired.py"]
    # The blank lines above Didired_Simulator, all but the least a def keeps: fewer than 100.
    simulator = pins["Didired_Simulator"]
    lines = source.splitlines()
    blank = next(count for count in range(simulator) if lines[simulator - 2 - count].strip())
    spare = blank - line_table.LEAST_PADDING
    assert 0 < spare < 100
    statement = tmp_path / "Didired.py"
    statement.write_text(_moved(source, pins["Didired_Strategy"] + 1, 100))
    for command in ([sys.executable, str(ROOT / "tools" / "repad-statement"), str(statement)],
                    [sys.executable, str(ROOT / "cmake" / "line_table.py"), "--namespace", "m::lines",
                     str(statement), str(tmp_path / "out.hpp")]):
        finished = subprocess.run(command, capture_output=True, text=True)
        assert finished.returncode == 1
        [message] = finished.stderr.splitlines()
        # The lines as the edited file counts them.
        assert (f"Didired_Simulator is pinned at line {simulator}: give back {100 - spare} line(s) "
                f"between line {pins['Didired_Strategy']} and line {simulator + 100 - blank - 1}") in message
    assert statement.read_text() == _moved(source, pins["Didired_Strategy"] + 1, 100)
    assert not (tmp_path / "out.hpp").exists()


def _cpp_literals(folder):
    """The string literals of the C++ under `folder`, as the source types them, by file."""
    literal = re.compile(r'"((?:[^"\\\n]|\\.)*)"')
    for path in sorted(folder.rglob("*.[ch]pp")):
        for number, text in enumerate(path.read_text(encoding="utf-8").splitlines(), start=1):
            code = text.split("//")[0]
            for found in literal.findall(code):
                yield f"{path.relative_to(ROOT)}:{number}", found


def test_didireds_cpp_reads_the_statements_texts_from_its_table():
    """No text of the statement is typed again in Didired's C++ (a one-letter
    mode such as "w" aside): the C++ reads lines::texts."""
    texts = {text for values in STATEMENTS["Didired"].texts.values() for text in values if len(text) > 1}
    typed = [f"{where}: {found!r}" for folder in ("strategy", "host", "game")
             for where, found in _cpp_literals(ROOT / folder) if found in texts]
    assert typed == []


def test_texts_come_in_source_order(tmp_path):
    statement = tmp_path / "Module.py"
    statement.write_text('import os\n\ndef f(a):\n    os.f(os.g("a", "b") + "c", "d" + os.h("e"))  # @f.call\n')
    assert line_table.read_statement(statement).texts == {"f.call": ["a", "b", "c", "d", "e"]}


def test_texts_of_a_test_and_of_an_answer(tmp_path):
    """A compound statement's line gives its test's texts (not its body's on
    the lines below); a return gives its own; a test with its body on its
    line gives both, in source order."""
    statement = tmp_path / "Module.py"
    statement.write_text('import os\n\ndef f(a):\n'
                         '    while a == "w":  # @f.loop\n'
                         '        os.g("body")\n'
                         '    if a == "x": os.h("y")  # @f.test\n'
                         '    return "yes" if a else "no"  # @f.answer\n')
    assert line_table.read_statement(statement).texts == {"f.loop": ["w"], "f.test": ["x", "y"],
                                                           "f.answer": ["yes", "no"]}
