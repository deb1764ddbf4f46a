"""`didired` and `python -m didired_job`: the main job. Ctrl-C is taken
first of all, then what the job needs is checked (one line for what is
missing), then the job runs."""

import importlib.util
import sys

from didired_job.interrupts import interrupt_early

# The packages of the extra [job] (pip install 'didired[job]').
NEEDED = ("matplotlib", "tqdm")


def missing_packages():
    return [name for name in NEEDED if importlib.util.find_spec(name) is None]


def main(argv=None):
    interrupt_early()  # before the heavy imports
    from didired_job import PROG

    missing = missing_packages()
    if missing:
        print(f"{PROG}: error: the main job needs {' and '.join(missing)}: install them with "
              f"pip install 'didired[job]' (or ./tools/main in a source tree)", file=sys.stderr)
        return 2
    from didired_job.cli import main as job

    return job(argv)


if __name__ == "__main__":
    sys.exit(main())
