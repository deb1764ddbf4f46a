"""Puts the built modules and the stand-in host on the import path, for the
tests and for the child interpreters they start."""

import os
import pathlib
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
BUILD_DIR = pathlib.Path(os.environ.get("DIDIRED_BUILD_DIR", ROOT / "build"))
STANDIN_DIR = ROOT / "standin"
TESTS_DIR = ROOT / "tests"

_paths = [str(BUILD_DIR), str(STANDIN_DIR), str(TESTS_DIR)]
for _path in reversed(_paths):
    if _path not in sys.path:
        sys.path.insert(0, _path)
os.environ["PYTHONPATH"] = os.pathsep.join(_paths + [p for p in os.environ.get("PYTHONPATH", "").split(os.pathsep) if p])
