"""Panelgraft's statement file holds the blocks and anchors its install run uses."""

import ast
import os

import statement_modules
from statement_lines import STATEMENT_FILES


def statement_values():
    """The values of the statement's module-level assignments and edit calls."""
    tree = ast.parse(STATEMENT_FILES["Panelgraft"].read_text(encoding="utf-8"))
    values, edits = {}, []
    for node in tree.body:
        if isinstance(node, ast.Assign) and isinstance(node.value, ast.Constant):
            values[node.targets[0].id] = node.value.value
        elif isinstance(node, ast.If) and isinstance(node.body[0], ast.Expr):  # if not _block_present(...): edit(...)
            [edit] = node.body
            call = edit.value
            edits.append((call.func.id, call.args[0].id, call.args[1].id, ast.literal_eval(call.args[2])))
    return values, edits


def test_statement_blocks_are_those_the_module_binds(panelgraft):
    values, _ = statement_values()
    statement = statement_modules.panelgraft_statement()
    for name in ["code1", "code2", "code3", "code4"]:
        assert values[name] == getattr(panelgraft, name)
        assert getattr(statement, name) == getattr(panelgraft, name)


def test_statement_edits_are_those_of_the_install_run(panelgraft):
    values, edits = statement_values()
    assert len(edits) == 4
    # The module binds each edit's file beside itself and each edit's block.
    for operation, path, block, anchor in edits:
        assert callable(getattr(panelgraft, operation))
        assert os.path.dirname(getattr(panelgraft, path)) == panelgraft.base_path
        assert getattr(panelgraft, block) == values[block]
    files = {"file_path_html": "index.html", "file_path_js": "scripts.js"}
    assert [(operation, files[path], anchor, values[block]) for operation, path, block, anchor in edits] == \
        statement_modules.edits()
