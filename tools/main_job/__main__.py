import sys

from main_job.cli import main

sys.exit(main())
