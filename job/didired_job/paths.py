"""Puts the stand-in host (and, in a source tree, the built modules) on the
import path, the build first as the tests do: imported for that alone. The
project's paths are the stand-in's one path module, standin_host.project_paths;
this module knows only where the stand-in lies, to import it.

The stand-in lies beside the package in a source tree (<root>/standin) and
inside it once installed (didired_job/standin): never at the top of
site-packages, where its Rotaplay and Live_Graph would stand in for a real
host's own modules."""

import pathlib
import sys

_HERE = pathlib.Path(__file__).resolve().parent
_STANDIN_DIR = _HERE / "standin" if (_HERE / "standin").is_dir() else _HERE.parents[1] / "standin"


def use_project_modules():
    if str(_STANDIN_DIR) not in sys.path:
        sys.path.insert(0, str(_STANDIN_DIR))
    from standin_host.project_paths import BUILD_DIR

    if BUILD_DIR is not None and str(BUILD_DIR) not in sys.path:
        sys.path.insert(0, str(BUILD_DIR))


use_project_modules()
