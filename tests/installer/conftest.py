"""Fixtures of the page installer's tests. The module is imported into this
process only with sys._MEIPASS pointing at an empty folder, where its install
run finds nothing to edit (the fixture `panelgraft`, tests/conftest.py);
every test of the install run itself starts a child interpreter
(installer_support.run_host)."""

import shutil

import pytest

from installer_support import copy_sample_page, module_file


@pytest.fixture
def host(tmp_path):
    """A host folder: a copy of the module beside a copy of the sample page."""
    folder = copy_sample_page(tmp_path / "host")
    shutil.copy2(module_file(), folder / module_file().name)
    return folder


@pytest.fixture
def bare_host(tmp_path):
    """A host folder with the module and no page files."""
    folder = tmp_path / "bare"
    folder.mkdir()
    shutil.copy2(module_file(), folder / module_file().name)
    return folder
