"""Where the project's pieces are; puts the built modules and the stand-in
host on the import path (the build first, as the tests do)."""

import os
import pathlib
import sys

ROOT = pathlib.Path(__file__).resolve().parents[2]
BUILD_DIR = pathlib.Path(os.environ.get("DIDIRED_BUILD_DIR", ROOT / "build"))
STANDIN_DIR = ROOT / "standin"


def use_project_modules():
    for path in (str(STANDIN_DIR), str(BUILD_DIR)):
        if path not in sys.path:
            sys.path.insert(0, path)


use_project_modules()
