"""Where the project's pieces are: the one path module of the stand-in host,
the main job and the tests.

In a source tree (this file at <root>/standin/standin_host/) the root is
the project's folder: the built modules are in DIDIRED_BUILD_DIR (default
<root>/build), the sample host page in <root>/installer/sample_page, and
the stand-in's data under <root>/var/host-data. Installed from the wheel
(the stand-in inside the package didired_job), there is no root: the
modules are installed beside it, the sample page travels inside
standin_host, and the data go to the user's data folder."""

import os
import pathlib

STANDIN_HOST_DIR = pathlib.Path(__file__).resolve().parent
STANDIN_DIR = STANDIN_HOST_DIR.parent  # holds Rotaplay, Live_Graph and standin_host

_root = STANDIN_DIR.parent
IN_TREE = (_root / "CMakeLists.txt").is_file() and (_root / "installer" / "sample_page").is_dir()
ROOT = _root if IN_TREE else None
# The folder of the built modules, for a source tree only (None when installed).
BUILD_DIR = pathlib.Path(os.environ.get("DIDIRED_BUILD_DIR", _root / "build")) if IN_TREE else None
SAMPLE_PAGE = _root / "installer" / "sample_page" if IN_TREE else STANDIN_HOST_DIR / "sample_page"
JOB_DIR = _root / "job" if IN_TREE else None  # holds the package didired_job
TESTS_DIR = _root / "tests" if IN_TREE else None


def user_data_dir():
    """The data folder of an installed stand-in: %LOCALAPPDATA%\\didired on
    Windows, else $XDG_DATA_HOME/didired (default ~/.local/share/didired)."""
    if os.name == "nt" and os.environ.get("LOCALAPPDATA"):
        return pathlib.Path(os.environ["LOCALAPPDATA"]) / "didired" / "host-data"
    base = os.environ.get("XDG_DATA_HOME") or pathlib.Path.home() / ".local" / "share"
    return pathlib.Path(base) / "didired" / "host-data"


def default_data_dir():
    """Where the stand-in host writes: DIDIRED_STANDIN_DATA when set, else
    <root>/var/host-data in a source tree (ignored by git), else the user's
    data folder."""
    configured = os.environ.get("DIDIRED_STANDIN_DATA")
    if configured:
        return pathlib.Path(configured)
    return ROOT / "var" / "host-data" if IN_TREE else user_data_dir()
