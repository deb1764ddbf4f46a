"""Writes the C++ line table of one module from its statement file.

The statement file holds the module's operations as the plain Python they
implement, at the lines its traceback entries name. The table gives

- start::<operation> and body::<operation>: the line of each top-level def
  and of the first statement of its body;
- bound::<name>: the line of each name a top-level import binds;
- <group>::...::<name>: the line that carries the comment tag @group...name.

The tests read the same file through read_statement(), so a line lives in
one place. Standard library only: it runs at build time with the
interpreter the build was configured with.
"""

import argparse
import ast
import io
import re
import sys
import tokenize
from dataclasses import dataclass, field
from pathlib import Path

# A tag stands alone in a comment: "# @simulator.balance", "# @run.scan (why)".
TAG = re.compile(r"(?<!\S)@([A-Za-z_]\w*(?:\.[A-Za-z_]\w*)*)")
RESERVED = {"start", "body", "bound"}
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


class StatementError(Exception):
    """A statement file that cannot give a line table; the text says where."""


@dataclass
class Statement:
    path: Path
    starts: dict = field(default_factory=dict)   # operation -> line of its def
    bodies: dict = field(default_factory=dict)   # operation -> line of its first statement
    imports: dict = field(default_factory=dict)  # bound name -> line of its import
    tags: dict = field(default_factory=dict)     # "group.name" -> line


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
    for node in ast.walk(tree):
        if isinstance(node, ast.stmt):
            code_lines.update(range(node.lineno, (node.end_lineno or node.lineno) + 1))
    for node in tree.body:
        if isinstance(node, ast.FunctionDef):
            statement.starts[node.name] = node.lineno
            statement.bodies[node.name] = node.body[0].lineno
        elif isinstance(node, (ast.Import, ast.ImportFrom)):
            for alias in node.names:
                statement.imports[alias.asname or alias.name.split(".")[0]] = node.lineno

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

    names = set(statement.tags)
    for tag in names:
        parts = tag.split(".")
        for i in range(1, len(parts)):
            if ".".join(parts[:i]) in names:
                raise StatementError(f"{path}: @{'.'.join(parts[:i])} is both a line and the group of @{tag}")
    return statement


def header_text(statement, namespace, source_name):
    tree = {"start": dict(statement.starts), "body": dict(statement.bodies), "bound": dict(statement.imports)}
    for tag, line in statement.tags.items():
        node = tree
        *path, leaf = tag.split(".")
        for part in path:
            node = node.setdefault(part, {})
        node[leaf] = line

    out = [
        f"// The line table of {source_name}: the lines that the module's traceback",
        "// entries name. Written at build time by cmake/line_table.py; change the",
        "// statement file, not this one.",
        "#pragma once",
        "",
        f"namespace {namespace} {{",
    ]

    def emit(node):
        for name, value in node.items():
            if isinstance(value, dict):
                out.append(f"namespace {name} {{")
                emit(value)
                out.append(f"}}  // namespace {name}")
            else:
                out.append(f"inline constexpr int {name} = {value};")

    emit(tree)
    out.append(f"}}  // namespace {namespace}")
    return "\n".join(out) + "\n"


def main(argv=None):
    parser = argparse.ArgumentParser(description="Write a module's C++ line table from its statement file.")
    parser.add_argument("statement", help="the statement file, e.g. strategy/statement/Didired.py")
    parser.add_argument("header", help="the header to write")
    parser.add_argument("--namespace", required=True, help="the C++ namespace of the table, e.g. didired::lines")
    parser.add_argument("--source-name", help="how the header names the statement file (default: its path)")
    arguments = parser.parse_args(argv)
    if not re.fullmatch(r"[A-Za-z_]\w*(::[A-Za-z_]\w*)*", arguments.namespace):
        parser.error(f"not a C++ namespace: {arguments.namespace}")
    try:
        statement = read_statement(arguments.statement)
    except StatementError as error:
        print(f"line_table: {error}", file=sys.stderr)
        return 1
    text = header_text(statement, arguments.namespace, arguments.source_name or arguments.statement)
    header = Path(arguments.header)
    try:
        # An unchanged table is left alone, so that nothing rebuilds for it.
        if header.exists() and header.read_text(encoding="utf-8") == text:
            return 0
        header.parent.mkdir(parents=True, exist_ok=True)
        header.write_text(text, encoding="utf-8")
    except OSError as error:
        print(f"line_table: cannot write {header}: {error}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
