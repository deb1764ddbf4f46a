import sys

from main_job.interrupts import interrupt_early

interrupt_early()  # before the heavy imports

from main_job.cli import main  # noqa: E402

sys.exit(main())
