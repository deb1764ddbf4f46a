"""The type stubs shipped beside the modules name their operations and parameters as the modules take them."""

import ast
import types

import pytest

from project_paths import ROOT

STUBS = sorted(path for folder in ("strategy", "installer", "odds") for path in (ROOT / folder).glob("*.pyi"))


def signatures(path):
    """Each top-level function of a Python or stub file: its positional-only and other parameter names."""
    tree = ast.parse(path.read_text(), str(path))
    return {node.name: ([a.arg for a in node.args.posonlyargs], [a.arg for a in node.args.args])
            for node in tree.body if isinstance(node, ast.FunctionDef)}


def test_every_module_has_its_stub():
    assert {"Didired.pyi", "Panelgraft.pyi"} <= {path.name for path in STUBS}


@pytest.mark.parametrize("stub", STUBS, ids=lambda path: path.stem)
def test_stub_parses_and_is_typed(stub):
    tree = ast.parse(stub.read_text(), str(stub))
    for node in tree.body:
        if isinstance(node, ast.FunctionDef):
            assert node.returns is not None, node.name
            assert all(a.annotation is not None for a in node.args.posonlyargs + node.args.args), node.name


@pytest.mark.parametrize("stub", [s for s in STUBS if (s.parent / "statement" / f"{s.stem}.py").exists()],
                         ids=lambda path: path.stem)
def test_stub_matches_the_statement(stub):
    statement = signatures(stub.parent / "statement" / f"{stub.stem}.py")
    stubbed = signatures(stub)
    assert list(stubbed) == list(statement)
    for name, (positional_only, parameters) in stubbed.items():
        assert positional_only + parameters == statement[name][0] + statement[name][1], name


# A "/" in the stub says keywords are refused; binding fails on the unknown
# keyword before any operation body runs.
@pytest.mark.parametrize("name, parameters", signatures(ROOT / "strategy" / "Didired.pyi").items(),
                         ids=lambda value: value if isinstance(value, str) else "")
def test_didired_stub_keyword_rules(name, parameters):
    import Didired
    positional_only, other = parameters
    with pytest.raises(TypeError) as raised:
        getattr(Didired, name)(**{(positional_only + other)[0]: object(), "surely_no_parameter": 1})
    assert ("takes no keyword arguments" in str(raised.value)) == bool(positional_only), raised.value


# Panelgraft edits the host's page when imported; its statement stands in.
@pytest.mark.parametrize("stub", [s for s in STUBS if s.stem != "Panelgraft"], ids=lambda path: path.stem)
def test_stub_names_every_operation(stub):
    module = pytest.importorskip(stub.stem, reason=f"{stub.stem} is not built")
    operations = {name for name, value in vars(module).items() if isinstance(value, types.BuiltinFunctionType)}
    assert set(signatures(stub)) == operations
