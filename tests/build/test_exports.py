"""Each built extension module exports its PyInit_ function and nothing else of ours."""

import importlib.machinery
import shutil
import subprocess

import pytest

from standin_host.project_paths import BUILD_DIR

# Symbols the linker defines in every shared object.
LINKER_SYMBOLS = {"_init", "_fini", "_edata", "_end", "__bss_start"}


def extension_modules():
    suffixes = tuple(importlib.machinery.EXTENSION_SUFFIXES)
    if not BUILD_DIR.is_dir():
        return []
    return sorted(path for path in BUILD_DIR.iterdir() if path.name.endswith(suffixes))


def test_both_modules_are_built():
    names = {path.name.split(".")[0] for path in extension_modules()}
    assert {"Didired", "Panelgraft"} <= names


@pytest.mark.parametrize("module", extension_modules(), ids=lambda path: path.name.split(".")[0])
def test_exports_only_its_init_function(module):
    nm = shutil.which("nm")
    if nm is None:
        pytest.skip("nm is not installed")
    listing = subprocess.run([nm, "-D", "--defined-only", str(module)], capture_output=True, text=True, check=True)
    exported = {line.split()[-1] for line in listing.stdout.splitlines() if line.strip()}
    assert exported - LINKER_SYMBOLS == {"PyInit_" + module.name.split(".")[0]}
