"""Where the project's pieces are, for the tests and the child interpreters they start."""

import os
import pathlib

ROOT = pathlib.Path(__file__).resolve().parent.parent
BUILD_DIR = pathlib.Path(os.environ.get("DIDIRED_BUILD_DIR", ROOT / "build"))
STANDIN_DIR = ROOT / "standin"
TESTS_DIR = ROOT / "tests"
