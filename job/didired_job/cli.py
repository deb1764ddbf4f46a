"""The main job, in order: check the options (settings and paths), the
table of chip values, the exact odds of the run to be played, the live run
(or many), the records and the report.

The job is the data folder's one writer: it takes the folder's lock
(standin_host.writer_lock) before any work, and a second writer (another
job, a page server) is refused in one line.

Exit status 0 when the job was done; 2 when it is refused before anything
is played (a setting, a path, a permission, the casino the strategy does not
serve, a data folder in use by another writer); 130 after Ctrl-C or the
statistics window closed during the run, 143 after SIGTERM and 129 after
SIGHUP (one line on standard error, a summary of what was done on standard
output); 141, quietly, once the standard output is closed; 1 for a failure
during the work (a file that could not be written although the checks
passed: the summary counts the runs recorded before it)."""

import os
import secrets
import signal
import sys

from .closed_output import EXIT_OUTPUT_CLOSED, GuardedOutput
from .interrupts import OUTPUT_CLOSED, STOP_SIGNALS
from .options import EXIT_FAILED, EXIT_INTERRUPTED, EXIT_REFUSED, PROG, parse_options
from .window import window_shown
from standin_host import safe_files
from standin_host.host_records import unmailed_run
from standin_host.writer_lock import FolderTaken, WriterLock, refusal


def holder(args):
    """What the job is, as the folder's lock tells a second writer."""
    runs = f" --runs {args.runs}" if args.runs > 1 else ""
    return f"the main job ({PROG}{runs})"


def take_data_folder(args):
    """The data folder's lock, taken before any work; None after the one
    line that refuses the job (another writer holds it, or the lock cannot
    be made). A run recorded without its e-mail by an earlier job is told."""
    lock = WriterLock(args.data_dir, holder(args))
    try:
        safe_files.make_private_folder(args.data_dir)
        lock.acquire()
    except FolderTaken as taken:
        print(f"{PROG}: error: {refusal(taken)}", file=sys.stderr)
        return None
    except OSError as error:
        print(f"{PROG}: error: the data folder {args.data_dir} cannot be used: {error.strerror or error}"
              f"{': ' + str(error.filename) if error.filename else ''}", file=sys.stderr)
        return None
    run = unmailed_run(args.data_dir)
    if run is not None:
        print(f"{PROG}: run {run} has no report e-mail (the job that played it ended between its record and its "
              f"e-mail)", file=sys.stderr)
    return lock


def stop_at_once():
    """A second stop while the summary is written ends the job at once."""
    for number in STOP_SIGNALS:
        signal.signal(number, lambda number, frame: os._exit(128 + number))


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

    lock = take_data_folder(args)
    if lock is None:
        return EXIT_REFUSED
    watched = args.real_time or (args.runs == 1 and window_shown(args))
    workers = ChartWorkers() if not watched else None
    # Only now the strategy, the table and the charts' helpers: --help and
    # the refusals never load them.
    from .job import Job
    from .live_run import GATE

    job = Job(args, seed=seed, chart_workers=workers)
    handlers = {number: signal.getsignal(number) for number in STOP_SIGNALS}  # put back for a caller in-process
    GATE.install()
    output = sys.stdout = GuardedOutput(sys.stdout, lambda: GATE.stop(OUTPUT_CLOSED))
    try:
        return job.run()
    except KeyboardInterrupt:
        stop_at_once()
        reason = GATE.reason if GATE.reason is not None else signal.SIGINT
        if reason == OUTPUT_CLOSED or output.closed_pipe:
            job.interrupted(quiet=True)
            return EXIT_OUTPUT_CLOSED
        job.interrupted(signal.Signals(reason).name)
        return 128 + reason
    except OSError as error:
        stop_at_once()
        job.failed(error)
        return EXIT_OUTPUT_CLOSED if output.closed_pipe else EXIT_FAILED
    finally:
        job.end_workers()
        sys.stdout.flush()
        sys.stdout = output.stream
        if lock is not None:
            lock.release()
        for number, handler in handlers.items():
            if number != signal.SIGINT and handler is not None:
                signal.signal(number, handler)
