"""The type stubs, one stub-only package <module>-stubs beside each module's sources, name the operations and
parameters as the modules take them."""

import ast
import types

import pytest

from standin_host.project_paths import ROOT

STUBS = sorted(path for folder in ("strategy", "installer", "odds") for path in (ROOT / folder).glob("*-stubs/*.pyi"))


def module_of(stub):
    """The module a stub-only package's __init__.pyi describes."""
    return stub.parent.name.removesuffix("-stubs")


def statement_of(stub):
    return stub.parent.parent / "statement" / f"{module_of(stub)}.py"


def signatures(path):
    """Each top-level function of a Python or stub file: its positional-only and other parameter names
    (a statement's helpers, named with a leading underscore, are not the module's operations)."""
    tree = ast.parse(path.read_text(), str(path))
    return {node.name: ([a.arg for a in node.args.posonlyargs], [a.arg for a in node.args.args])
            for node in tree.body if isinstance(node, ast.FunctionDef) and not node.name.startswith("_")}


def test_every_module_has_its_stub():
    assert [(module_of(path), path.name) for path in STUBS] == [
        ("Panelgraft", "__init__.pyi"), ("didired_odds", "__init__.pyi"), ("Didired", "__init__.pyi")]
    loose = [path for folder in ("strategy", "installer", "odds") for path in (ROOT / folder).glob("*.pyi")]
    assert not loose, "a loose stub beside a module is seen by some type checkers only"


@pytest.mark.parametrize("stub", STUBS, ids=module_of)
def test_stub_parses_and_is_typed(stub):
    tree = ast.parse(stub.read_text(), str(stub))
    for node in tree.body:
        if isinstance(node, ast.FunctionDef):
            assert node.returns is not None, node.name
            assert all(a.annotation is not None for a in node.args.posonlyargs + node.args.args), node.name


@pytest.mark.parametrize("stub", [s for s in STUBS if statement_of(s).exists()], ids=module_of)
def test_stub_matches_the_statement(stub):
    statement = signatures(statement_of(stub))
    stubbed = signatures(stub)
    assert list(stubbed) == list(statement)
    for name, (positional_only, parameters) in stubbed.items():
        assert positional_only + parameters == statement[name][0] + statement[name][1], name


# A "/" in the stub says keywords are refused; binding fails on the unknown
# keyword before any operation body runs.
@pytest.mark.parametrize("name, parameters", signatures(ROOT / "strategy" / "Didired-stubs" / "__init__.pyi").items(),
                         ids=lambda value: value if isinstance(value, str) else "")
def test_didired_stub_keyword_rules(name, parameters):
    import Didired
    positional_only, other = parameters
    with pytest.raises(TypeError) as raised:
        getattr(Didired, name)(**{(positional_only + other)[0]: object(), "surely_no_parameter": 1})
    assert ("takes no keyword arguments" in str(raised.value)) == bool(positional_only), raised.value


# Panelgraft edits the host's page when imported; its statement stands in.
@pytest.mark.parametrize("stub", [s for s in STUBS if module_of(s) != "Panelgraft"], ids=module_of)
def test_stub_names_every_operation(stub):
    module = pytest.importorskip(module_of(stub), reason=f"{module_of(stub)} is not built")
    operations = {name for name, value in vars(module).items() if isinstance(value, types.BuiltinFunctionType)}
    assert set(signatures(stub)) == operations
