"""The main job, in order: check the options (settings and paths), the
table of chip values, the exact odds of the run to be played, the live run
(or many), the records and the report.

Exit status 0 when the job was done; 2 when it is refused before anything
is played (a setting, a path, a permission, the casino the strategy does not
serve); 130 after Ctrl-C or the statistics window closed during the run
(one line on standard error, a summary of what was done on standard
output); 1 for a failure during the work (a file that could not be written
although the checks passed)."""

import os
import secrets
import signal
import sys

from .options import EXIT_FAILED, EXIT_INTERRUPTED, PROG, parse_options


def screen_available():
    return os.name == "nt" or bool(os.environ.get("DISPLAY"))


def window_shown(args):
    """Whether a single run plays in its statistics window."""
    return not args.no_window and screen_available()


def opening_lines(args, seed, chips):
    """The table and the run's settings, the job's first lines."""
    return [f"simulated table {args.casino}, {args.table}: chips {', '.join(map(str, chips))} {args.currency}, "
            f"table limit {args.table_limit} per number, seed {seed}"
            + ("" if args.seed is not None else f" (--seed {seed} plays this again)"),
            f"balance {args.balance} {args.currency}, goal {args.goal} (goal line {args.balance + args.goal}), "
            f"loss limit {args.max_loss} (loss floor {args.balance - args.max_loss})"]


def main(argv=None):
    sys.stdout.reconfigure(line_buffering=True)  # lines appear as they are made, also in a pipe
    try:
        args = parse_options(argv)
    except KeyboardInterrupt:  # called without __main__'s early handler
        print(f"{PROG}: interrupted before anything was played", file=sys.stderr)
        return EXIT_INTERRUPTED
    if args.page:
        from . import page  # only here: the page pulls in its own server

        signal.signal(signal.SIGINT, signal.default_int_handler)  # the server stops on KeyboardInterrupt
        return page.run_page(args)
    seed = args.seed if args.seed is not None else secrets.randbits(32)
    # The report's charts are drawn by workers that start now, to import the
    # chart library while the job works; not for a run that is watched (in
    # its window or in real time), which leaves the time to draw them after.
    from .chart_workers import ChartWorkers

    watched = args.real_time or (args.runs == 1 and window_shown(args))
    workers = ChartWorkers() if not watched else None
    # Only now the strategy, the table and the charts' helpers: --help and
    # the refusals never load them.
    from .job import GATE, Job

    job = Job(args, seed=seed, chart_workers=workers)
    GATE.install()
    try:
        return job.run()
    except KeyboardInterrupt:
        # A second Ctrl-C while the summary is written ends the job at once.
        signal.signal(signal.SIGINT, lambda *_: os._exit(EXIT_INTERRUPTED))
        job.interrupted()
        return EXIT_INTERRUPTED
    except OSError as error:
        signal.signal(signal.SIGINT, lambda *_: os._exit(EXIT_INTERRUPTED))
        print(f"{PROG}: error: {error}", file=sys.stderr)
        return EXIT_FAILED
    finally:
        job.end_workers()
