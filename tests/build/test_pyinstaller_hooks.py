"""The packager's hooks name every standard module that a module binds while loading, and none of the host's."""

import inspect
import runpy
import sys

import pytest

import Didired
from standin_host.project_paths import BUILD_DIR

HOST_MODULES = {"Rotaplay", "Live_Graph"}


def hidden_imports(module):
    return runpy.run_path(str(BUILD_DIR / "generated" / f"hook-{module}.py"))["hiddenimports"]


def bound_modules(module):
    """The modules whose objects the module's namespace holds: each bound
    module, and the module of each bound class (datetime.datetime)."""
    found = set()
    for value in vars(module).values():
        if inspect.ismodule(value):
            found.add(value.__name__)
        elif inspect.isclass(value):
            found.add(value.__module__)
    return found


@pytest.fixture
def modules(panelgraft):
    return {"Didired": Didired, "Panelgraft": panelgraft}


@pytest.mark.parametrize("name", ["Didired", "Panelgraft"])
def test_hook_names_the_standard_modules_bound_at_load(modules, name):
    bound = bound_modules(modules[name])
    hidden = hidden_imports(name)
    assert len(hidden) == len(set(hidden))
    assert bound - HOST_MODULES <= set(hidden)
    assert all(module.split(".")[0] in sys.stdlib_module_names for module in hidden), hidden


def test_the_hosts_own_modules_are_left_to_the_host():
    assert HOST_MODULES <= bound_modules(Didired)
    assert not HOST_MODULES & set(hidden_imports("Didired"))
