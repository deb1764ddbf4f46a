"""Where the project's pieces are, for the tests and the child interpreters
they start: the stand-in's one path module (standin_host.project_paths)."""

import pathlib
import sys

_STANDIN = pathlib.Path(__file__).resolve().parent.parent / "standin"
if str(_STANDIN) not in sys.path:
    sys.path.insert(0, str(_STANDIN))

from standin_host.project_paths import BUILD_DIR, JOB_DIR, ROOT, STANDIN_DIR, TESTS_DIR  # noqa: E402,F401
