"""Every operation shows the parameters of its def in the statement file to
inspect.signature and help(), and still has no doc string."""

import ast
import inspect
import pydoc

import pytest

import Didired
from statement_lines import STATEMENT_FILES, line_table

OPERATIONS = [(module, node) for module, path in STATEMENT_FILES.items()
              for node in ast.parse(path.read_text(encoding="utf-8")).body
              if isinstance(node, ast.FunctionDef) and node.name in line_table.read_statement(path).starts]


def statement_signature(node):
    """The signature of the statement's def, as the interpreter makes it from
    the def itself (its body left out)."""
    stub = ast.Module(body=[ast.FunctionDef(node.name, node.args, [ast.Pass()], [], None, None, [])],
                      type_ignores=[])
    namespace = {}
    exec(compile(ast.fix_missing_locations(stub), "statement", "exec"), namespace)
    return inspect.signature(namespace[node.name])


def refuses_keywords(function):
    """Whether the operation takes no keyword at all; neither answer runs its body."""
    with pytest.raises(TypeError) as raised:
        function(surely_no_parameter=1)
    return "takes no keyword arguments" in str(raised.value)


@pytest.fixture
def modules(panelgraft):
    return {"Didired": Didired, "Panelgraft": panelgraft}


@pytest.mark.parametrize("module, node", OPERATIONS, ids=[f"{m}.{n.name}" for m, n in OPERATIONS])
def test_signature_is_the_statements_def(modules, module, node):
    function = getattr(modules[module], node.name)
    expected = statement_signature(node)
    if refuses_keywords(function):
        expected = expected.replace(parameters=[p.replace(kind=p.POSITIONAL_ONLY) for p in expected.parameters.values()])
    assert inspect.signature(function) == expected
    assert function.__doc__ is None
    assert pydoc.plain(pydoc.render_doc(function)).splitlines()[2] == f"{node.name}{expected}"


def test_every_operation_of_the_modules_is_in_the_statement(modules):
    stated = {(module, node.name) for module, node in OPERATIONS}
    built = {(name, operation) for name, module in modules.items() for operation, value in vars(module).items()
             if inspect.isbuiltin(value) and value.__self__ is module}
    assert built == stated
