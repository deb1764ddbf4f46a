"""Writes the C++ line table of one module, and its operation table, from
its statement file.

The statement file holds the module's operations as the plain Python they
implement, at the lines its traceback entries name. The line table gives

- start::<operation> and body::<operation>: the line of each top-level def
  and of the first statement of its body (a def whose name begins with "_"
  is a helper of the statement's own, which the C++ does in its own way,
  not an operation);
- bound::<name>: the line of each name a top-level import binds;
- <group>::...::<name>: the line that carries the comment tag @group...name;
- groups::<group>: for a group of lines only, all of them as one constant
  object whose members are the lines' names (at.walk, at.match, ...), so
  that one piece of C++ serves every group of the same names;
- texts::<group>::...::<name>: the string literals of the tagged statement
  (of a compound statement, its test), in order, exactly as Python reads
  them (a block of text the module inserts, an anchor it looks for, a name
  it compares with, a text it answers).

The operation table (--operations) gives, for each top-level def, its
parameters and its OperationInfo (info::<operation>), the declaration of
the C++ body that implements it (body::<operation>, defined by hand in the
file of its subject), the names the module binds while loading
(bound_imports, from the top-level imports in order) and the module's
method table (method_table): an operation of one parameter takes exactly
one positional argument (METH_O), the others bind by position or keyword.
Each operation's doc is its text signature alone,
"name($module, a, b)\n--\n\n" (with "/" after the parameter of a METH_O
operation): inspect.signature and help() read the parameters from it, and
the interpreter gives __doc__ None for a doc that holds nothing else.

The hook (--hook) is the module's PyInstaller hook: its hiddenimports,
the standard modules of the top-level imports (a host's own modules, such
as Rotaplay, are the host's to bundle) and those named by --hook-import
(what the C++ imports by itself), since the packager reads the imports of
bytecode and an extension module has none it can see.

The start lines of the operations are part of each module's interface
(PINNED_STARTS): their argument errors and failed loads name them in
tracebacks. The generator refuses a statement whose defs stand elsewhere;
repad() moves each pinned def back to its line by giving or taking blank
lines just above it (tools/repad-statement writes that), and says how many
lines an operation must give back where blank lines are not enough.

The tests read the same file through read_statement(), so a line lives in
one place. Standard library only: it runs at build time with the
interpreter the build was configured with.
"""

import argparse
import ast
import importlib.machinery
import importlib.util
import io
import re
import sys
import tokenize
from dataclasses import dataclass, field
from pathlib import Path

# A tag stands alone in a comment: "# @simulator.balance", "# @run.scan (why)".
TAG = re.compile(r"(?<!\S)@([A-Za-z_]\w*(?:\.[A-Za-z_]\w*)*)")
RESERVED = {"start", "body", "bound", "groups", "texts"}
CPP_KEYWORDS = {
    "alignas", "alignof", "and", "and_eq", "asm", "auto", "bitand", "bitor", "bool", "break", "case", "catch",
    "char", "char8_t", "char16_t", "char32_t", "class", "compl", "concept", "const", "consteval", "constexpr",
    "constinit", "const_cast", "continue", "co_await", "co_return", "co_yield", "decltype", "default", "delete",
    "do", "double", "dynamic_cast", "else", "enum", "explicit", "export", "extern", "false", "float", "for",
    "friend", "goto", "if", "inline", "int", "long", "mutable", "namespace", "new", "noexcept", "not", "not_eq",
    "nullptr", "operator", "or", "or_eq", "private", "protected", "public", "register", "reinterpret_cast",
    "requires", "return", "short", "signed", "sizeof", "static", "static_assert", "static_cast", "struct",
    "switch", "template", "this", "thread_local", "throw", "true", "try", "typedef", "typeid", "typename",
    "union", "unsigned", "using", "virtual", "void", "volatile", "wchar_t", "while", "xor", "xor_eq",
}

# The line of each pinned operation's def, by statement file name. These
# lines never move: hosts and their users see them in tracebacks.
PINNED_STARTS = {
    "Didired.py": {"read_data_from_file": 24, "process_data": 32, "scan_n_numbers": 38, "Didired_Strategy": 99,
                   "Didired_Simulator": 383, "Didired_Percentage": 419, "Didired_Optimal_Base_Unit": 443},
    "Panelgraft.py": {"add_code_after_line": 4, "add_code_after_two_lines": 35, "add_code_after_three_lines": 67},
}
# The blank lines a re-pad leaves at least above a pinned def.
LEAST_PADDING = 1


class StatementError(Exception):
    """A statement file that cannot give a line table; the text says where."""


@dataclass
class Statement:
    path: Path
    starts: dict = field(default_factory=dict)   # operation -> line of its def
    bodies: dict = field(default_factory=dict)   # operation -> line of its first statement
    imports: dict = field(default_factory=dict)  # bound name -> line of its import
    tags: dict = field(default_factory=dict)     # "group.name" -> line
    parameters: dict = field(default_factory=dict)  # operation -> its parameters' names
    sources: dict = field(default_factory=dict)  # bound name -> (module, attribute or None)
    texts: dict = field(default_factory=dict)    # "group.name" -> the str literals of its statement


def read_statement(path):
    path = Path(path)
    try:
        source = path.read_text(encoding="utf-8")
    except (OSError, UnicodeDecodeError) as error:
        raise StatementError(f"{path}: cannot read: {error}") from None
    try:
        tree = ast.parse(source, filename=str(path))
    except SyntaxError as error:
        raise StatementError(f"{path}:{error.lineno}: not valid Python: {error.msg}") from None

    statement = Statement(path)
    code_lines = set()
    simple_statements = {}  # first line -> its statements without a body of their own, and the tests of the others
    for node in ast.walk(tree):
        if isinstance(node, ast.stmt):
            code_lines.update(range(node.lineno, (node.end_lineno or node.lineno) + 1))
            if isinstance(node, (ast.Assign, ast.Expr, ast.Return)):
                simple_statements.setdefault(node.lineno, []).append(node)
            elif isinstance(node, (ast.If, ast.While)):
                # A compound statement's line holds its test: the texts it compares with.
                simple_statements.setdefault(node.lineno, []).append(node.test)
    for node in tree.body:
        if isinstance(node, ast.FunctionDef) and not node.name.startswith("_"):
            statement.starts[node.name] = node.lineno
            statement.bodies[node.name] = node.body[0].lineno
            statement.parameters[node.name] = [argument.arg for argument in node.args.args]
        elif isinstance(node, (ast.Import, ast.ImportFrom)):
            for alias in node.names:
                name = alias.asname or alias.name.split(".")[0]
                statement.imports[name] = node.lineno
                statement.sources[name] = ((alias.name, None) if isinstance(node, ast.Import)
                                           else (node.module, alias.name))

    for token in tokenize.generate_tokens(io.StringIO(source).readline):
        if token.type != tokenize.COMMENT:
            continue
        line = token.start[0]
        for tag in TAG.findall(token.string):
            where = f"{path}:{line}: tag @{tag}"
            if tag in statement.tags:
                raise StatementError(f"{where} is already on line {statement.tags[tag]}")
            parts = tag.split(".")
            if len(parts) < 2:
                raise StatementError(f"{where} needs a group, as in @group.{tag}")
            if parts[0] in RESERVED:
                raise StatementError(f"{where}: the group {parts[0]} is the table's own")
            for part in parts:
                if part in CPP_KEYWORDS:
                    raise StatementError(f"{where}: {part} is a C++ keyword")
            if line not in code_lines:
                raise StatementError(f"{where} stands on a line without a statement")
            statement.tags[tag] = line
            if line in simple_statements:
                constants = [node for part in simple_statements[line] for node in ast.walk(part)
                             if isinstance(node, ast.Constant) and isinstance(node.value, str)]
                constants.sort(key=lambda node: (node.lineno, node.col_offset))  # as the source reads
                texts = [node.value for node in constants]
                if texts:
                    statement.texts[tag] = texts

    names = set(statement.tags)
    for tag in names:
        parts = tag.split(".")
        for i in range(1, len(parts)):
            if ".".join(parts[:i]) in names:
                raise StatementError(f"{path}: @{'.'.join(parts[:i])} is both a line and the group of @{tag}")
    return statement


def repad(statement, source):
    """The source of `statement` with each pinned def moved to its line, by
    as many blank lines more or fewer just above it, and the complaints of
    the defs that cannot get there that way (each says how many lines to
    give back, and from which lines): (new source, complaints)."""
    pins = PINNED_STARTS.get(statement.path.name, {})
    lines = source.splitlines(keepends=True)
    complaints = []
    shift = 0  # lines added (or, below 0, removed) above the def at hand
    for operation, pinned in sorted(pins.items(), key=lambda item: item[1]):
        if operation not in statement.starts:
            complaints.append(f"{statement.path}: the pinned operation {operation} (line {pinned}) has no def")
            continue
        at = statement.starts[operation] + shift - 1  # index of the def in `lines`
        blank = 0
        while at - blank - 1 >= 0 and not lines[at - blank - 1].strip():
            blank += 1
        change = pinned - 1 - at
        floor = min(LEAST_PADDING, blank)
        if blank + change < floor:
            above = [line for line in statement.starts.values() if line < statement.starts[operation]]
            complaints.append(f"{statement.path}:{statement.starts[operation]}: {operation} is pinned at line "
                              f"{pinned}: give back {floor - blank - change} line(s) between line "
                              f"{max(above, default=1)} and line {statement.starts[operation] - blank - 1}")
            break  # the defs below stay where they are until this one is back
        if change > 0:
            lines[at:at] = ["\n"] * change
        elif change < 0:
            del lines[at + change:at]
        shift += change
    return "".join(lines), complaints


def pin_complaints(statement):
    """What stands between the pinned start lines and `statement`: [] when
    every pinned def is at its line."""
    pins = PINNED_STARTS.get(statement.path.name, {})
    moved = {operation: line for operation, line in pins.items() if statement.starts.get(operation) != line}
    if not moved:
        return []
    _, complaints = repad(statement, statement.path.read_text(encoding="utf-8"))
    if complaints:
        return complaints
    return [f"{statement.path}:{statement.starts.get(operation, '?')}: {operation} is pinned at line {line}"
            for operation, line in moved.items()] + [f"{statement.path}: tools/repad-statement moves them back"]


def cpp_text(value):
    """A C++ string literal that holds exactly the UTF-8 bytes of `value`:
    printable ASCII as it is, everything else as octal escapes (which, unlike
    hex escapes, never swallow the characters that follow)."""
    out = []
    for byte in value.encode("utf-8"):
        character = chr(byte)
        if character in '"\\?' or not 0x20 <= byte < 0x7F:
            out.append(f"\\{byte:03o}")
        else:
            out.append(character)
    return '"' + "".join(out) + '"'


def nested(items):
    """{"a.b.c": value} as {"a": {"b": {"c": value}}}."""
    tree = {}
    for tag, value in items:
        node = tree
        *path, leaf = tag.split(".")
        for part in path:
            node = node.setdefault(part, {})
        node[leaf] = value
    return tree


def header_text(statement, namespace, source_name):
    tags = nested(statement.tags.items())
    tree = {"start": dict(statement.starts), "body": dict(statement.bodies), "bound": dict(statement.imports),
            **tags}

    out = [
        f"// The line table of {source_name}: the lines that the module's traceback",
        "// entries name. Written at build time by cmake/line_table.py; change the",
        "// statement file, not this one.",
        "#pragma once",
        "",
        f"namespace {namespace} {{",
    ]

    def emit(node, leaf):
        """The tree as nested namespaces, each leaf declared by leaf(name, value)."""
        for name, value in node.items():
            if isinstance(value, dict):
                out.append(f"namespace {name} {{")
                emit(value, leaf)
                out.append(f"}}  // namespace {name}")
            else:
                out.append(leaf(name, value))

    emit(tree, lambda name, line: f"inline constexpr int {name} = {line};")

    groups = {name: node for name, node in tags.items()
              if isinstance(node, dict) and all(isinstance(value, int) for value in node.values())}
    if groups:
        out.append("namespace groups {")
        for name, node in groups.items():
            members = " ".join(f"int {leaf} = {line};" for leaf, line in node.items())
            out.append(f"inline constexpr struct {{ {members} }} {name}{{}};")
        out.append("}  // namespace groups")

    if statement.texts:
        out.append("namespace texts {")
        emit(nested(statement.texts.items()),
             lambda name, texts: f"inline constexpr std::string_view {name}[] = {{{', '.join(map(cpp_text, texts))}}};")
        out.append("}  // namespace texts")
    out.append(f"}}  // namespace {namespace}")
    if statement.texts:
        out.insert(out.index("#pragma once") + 1, "\n#include <string_view>")
    return "\n".join(out) + "\n"


def single_argument(names):
    """Whether an operation of these parameters takes exactly one positional argument (METH_O)."""
    return len(names) == 1


def text_signature(operation, names):
    """The doc of `operation`: its text signature and nothing after it."""
    parameters = ["$module", *names, *(["/"] if single_argument(names) else [])]
    return f"{operation}({', '.join(parameters)})\n--\n\n"


def operations_text(statement, namespace, lines_namespace, module, source_name):
    """The operation table of `module`; included after the frame's headers."""
    out = [
        f"// The operation table of {source_name}: each operation's name, parameters",
        "// and lines, the names bound at load and the method table. Written at",
        "// build time by cmake/line_table.py; change the statement file, not this",
        "// one. Include it after frame/module_frame.hpp and frame/operation.hpp.",
        "#pragma once",
        "",
        f"namespace {namespace} {{",
        f"inline constexpr const char* module_name = {cpp_text(module)};",
        "",
        "namespace parameters {",
    ]
    for operation, names in statement.parameters.items():
        out.append(f"inline constexpr const char* {operation}[] = {{{', '.join(map(cpp_text, names))}}};")
    out += ["}  // namespace parameters", "", "namespace info {"]
    for operation in statement.parameters:
        out.append(f"inline constexpr frame::OperationInfo {operation}{{{cpp_text(operation)}, "
                   f"{cpp_text(module + '.' + operation)}, module_name, {lines_namespace}::start::{operation}, "
                   f"parameters::{operation}, {lines_namespace}::body::{operation}, "
                   f"{cpp_text(text_signature(operation, statement.parameters[operation]))}}};")
    out += ["}  // namespace info", "", "namespace body {"]
    for operation in statement.parameters:
        out.append(f"frame::Ref {operation}(frame::Frame& frame, PyObject* const* arguments);")
    out += ["}  // namespace body", "", "inline constexpr frame::BoundImport bound_imports[] = {"]
    for name, (source, attribute) in statement.sources.items():
        attribute_text = "nullptr" if attribute is None else cpp_text(attribute)
        out.append(f"    {{{cpp_text(name)}, {cpp_text(source)}, {attribute_text}, {lines_namespace}::bound::{name}}},")
    out += ["};", "", "inline PyMethodDef method_table[] = {"]
    for operation, names in statement.parameters.items():
        kind = "single_operation" if single_argument(names) else "bound_operation"
        out.append(f"    frame::{kind}<info::{operation}, body::{operation}>(),")
    out += ["};", f"}}  // namespace {namespace}"]
    return "\n".join(out) + "\n"


def is_submodule(package, name):
    """Whether `name` is a submodule of the standard package `package`,
    found on its path without running the package."""
    spec = importlib.util.find_spec(package)
    locations = spec and spec.submodule_search_locations
    return bool(locations) and importlib.machinery.PathFinder.find_spec(f"{package}.{name}", list(locations)) is not None


def hidden_imports(statement, also=()):
    """The modules that the module's load and operations import, for the
    packager: each standard module of the top-level imports (with a
    submodule that `from package import name` binds), then `also`."""
    found = []
    for source, attribute in statement.sources.values():
        if source.split(".")[0] not in sys.stdlib_module_names:
            continue
        found.append(source)
        if attribute is not None and is_submodule(source, attribute):
            found.append(f"{source}.{attribute}")
    found += also
    return list(dict.fromkeys(found))


def hook_text(statement, module, source_name, also=()):
    """The PyInstaller hook of `module`."""
    names = "".join(f"    {name!r},\n" for name in hidden_imports(statement, also))
    return (f"# PyInstaller's hook of the extension module {module}: the modules it imports\n"
            "# while loading and in its operations, which the packager's analysis of\n"
            "# bytecode cannot see. Written at build time by cmake/line_table.py from\n"
            f"# {source_name}.\n"
            f"hiddenimports = [\n{names}]\n")


def write_unless_same(header, text):
    """Writes `text` to `header`; an unchanged file is left alone, so that
    nothing rebuilds for it."""
    header = Path(header)
    if header.exists() and header.read_text(encoding="utf-8") == text:
        return
    header.parent.mkdir(parents=True, exist_ok=True)
    header.write_text(text, encoding="utf-8")


def main(argv=None):
    parser = argparse.ArgumentParser(description="Write a module's C++ line table from its statement file.")
    parser.add_argument("statement", help="the statement file, e.g. strategy/statement/Didired.py")
    parser.add_argument("header", help="the header to write")
    parser.add_argument("--namespace", required=True, help="the C++ namespace of the table, e.g. didired::lines")
    parser.add_argument("--source-name", help="how the header names the statement file (default: its path)")
    parser.add_argument("--operations", metavar="HEADER", help="also write the module's operation table there")
    parser.add_argument("--operations-namespace", help="the C++ namespace of the operation table, e.g. didired")
    parser.add_argument("--module", help="the module's name, as its traceback entries give it, e.g. Didired")
    parser.add_argument("--hook", metavar="FILE", help="also write the module's PyInstaller hook there")
    parser.add_argument("--hook-import", metavar="MODULE", action="append", default=[],
                        help="a module the C++ imports by itself, for the hook (repeatable)")
    arguments = parser.parse_args(argv)
    for namespace in (arguments.namespace, arguments.operations_namespace):
        if namespace is not None and not re.fullmatch(r"[A-Za-z_]\w*(::[A-Za-z_]\w*)*", namespace):
            parser.error(f"not a C++ namespace: {namespace}")
    if arguments.operations and not (arguments.operations_namespace and arguments.module):
        parser.error("--operations needs --operations-namespace and --module")
    if arguments.hook and not arguments.module:
        parser.error("--hook needs --module")
    try:
        statement = read_statement(arguments.statement)
    except StatementError as error:
        print(f"line_table: {error}", file=sys.stderr)
        return 1
    complaints = pin_complaints(statement)
    if complaints:
        for complaint in complaints:
            print(f"line_table: {complaint}", file=sys.stderr)
        return 1
    source_name = arguments.source_name or arguments.statement
    outputs = [(arguments.header, header_text(statement, arguments.namespace, source_name))]
    if arguments.operations:
        outputs.append((arguments.operations, operations_text(statement, arguments.operations_namespace,
                                                              arguments.namespace, arguments.module, source_name)))
    if arguments.hook:
        outputs.append((arguments.hook, hook_text(statement, arguments.module, source_name, arguments.hook_import)))
    for header, text in outputs:
        try:
            write_unless_same(header, text)
        except OSError as error:
            print(f"line_table: cannot write {header}: {error}", file=sys.stderr)
            return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
