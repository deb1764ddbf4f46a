"""The main job from the source tree (tools/main runs it, after the build):
the package job/didired_job, named tools/main in its messages."""

import pathlib
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "job"))

import didired_job  # noqa: E402  (light: nothing else is imported yet)

didired_job.PROG = "tools/main"

from didired_job.__main__ import main  # noqa: E402

if __name__ == "__main__":
    sys.exit(main())
