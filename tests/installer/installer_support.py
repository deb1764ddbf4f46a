"""Helpers of the page installer's tests: the built module, the sample host
page, and child interpreters that import a copy of the module.

Importing Panelgraft runs its install run on the index.html and scripts.js
beside the module's file (or in sys._MEIPASS). Tests of that run therefore
start a child interpreter on a copy of the module placed beside copies of
the sample host page."""

import importlib.util
import json
import os
import pathlib
import shutil
import subprocess
import sys
import textwrap

import pytest

SAMPLE_PAGE = pathlib.Path(__file__).resolve().parents[2] / "installer" / "sample_page"
PAGE_FILES = ("index.html", "scripts.js", "styles.css")


def module_file():
    spec = importlib.util.find_spec("Panelgraft")
    if spec is None or not spec.origin:
        pytest.fail("the built module Panelgraft is not on the import path; run ./tools/build")
    return pathlib.Path(spec.origin)


def copy_sample_page(folder):
    folder.mkdir(parents=True, exist_ok=True)
    for name in PAGE_FILES:
        shutil.copyfile(SAMPLE_PAGE / name, folder / name)
    return folder


def run_host(folder, code="import Panelgraft", before=""):
    """Starts a child interpreter in `folder` that runs `before`, puts `folder`
    first on the import path and runs `code` (by default the import of the
    module); returns the finished process. The child then checks that the
    module it loaded, if any, is the copy in `folder`."""
    script = textwrap.dedent(before) + "\n" + textwrap.dedent(f"""
        import sys
        sys.path.insert(0, {str(folder)!r})
        """) + textwrap.dedent(code) + textwrap.dedent(f"""
        import os as _os
        _loaded = sys.modules.get("Panelgraft")
        if _loaded is not None:
            assert _os.path.dirname(_loaded.__file__) == {str(folder)!r}, _loaded.__file__
        """)
    return subprocess.run([sys.executable, "-c", script], cwd=folder, capture_output=True, text=True,
                          env=dict(os.environ), timeout=300)


def run_host_ok(folder, code="import Panelgraft", before=""):
    finished = run_host(folder, code, before)
    assert finished.returncode == 0, finished.stderr
    return finished


def read_page(folder):
    return {name: (folder / name).read_text() for name in ("index.html", "scripts.js") if (folder / name).exists()}


def sample_page():
    return {name: (SAMPLE_PAGE / name).read_text() for name in ("index.html", "scripts.js")}


def child_json(finished):
    """The JSON that a child printed on its last line of output."""
    return json.loads(finished.stdout.strip().splitlines()[-1])
