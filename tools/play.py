"""The main job (tools/main runs it): the strategy at the stand-in host's
simulated table. The job itself is the package tools/main_job."""

import pathlib
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))

from main_job.interrupts import interrupt_early  # noqa: E402  (light: before the heavy imports)

interrupt_early()

from main_job.cli import main  # noqa: E402

if __name__ == "__main__":
    sys.exit(main())
