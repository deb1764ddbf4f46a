"""The report's charts drawn in worker processes. matplotlib takes longer to
import than the job takes to play its run, so the workers start with the
job, import it while the job works, and then draw the charts side by side.

Each worker draws once: it is handed its share of the charts, answers their
SVG and ends. Whatever a worker cannot answer (no second core, a start that
failed, a worker lost or a chart that raised there) is drawn here, in the
job's own process, so the report is the same either way (a chart's SVG
depends only on its data and its name). The workers are daemons: they end
with the job, also when it is refused or interrupted; Ctrl-C is the job's to
handle, and they ignore it."""

import multiprocessing
import os
import signal
import sys
import threading


def worker_count():
    """A worker for each core beside the job's own, up to four (two charts
    each: a report has seven or eight); none on one core."""
    try:
        cores = len(os.sched_getaffinity(0))
    except (AttributeError, OSError):
        cores = os.cpu_count() or 1
    return max(0, min(4, cores - 1))


def _serve(connection):
    signal.signal(signal.SIGINT, signal.SIG_IGN)
    if hasattr(signal, "pthread_sigmask"):  # blocked where _start could not ignore it
        signal.pthread_sigmask(signal.SIG_UNBLOCK, {signal.SIGINT})
    from .charts import load_library

    load_library()
    try:
        share = connection.recv()
    except (EOFError, OSError):  # the job ended without a report
        return
    answers = []
    for chart, name, title in share:
        try:
            answers.append(chart.svg(name, title))
        except Exception:  # drawn again in the job, where the error is the job's
            answers.append(None)
    try:
        connection.send(answers)
    except OSError:
        pass
    connection.close()
    # Done: the interpreter's teardown (the chart library's modules) is
    # skipped, as nothing is left to write.
    sys.stderr.flush()
    os._exit(0)


class ChartWorkers:
    """Worker processes started now; draw() hands them the charts."""

    def __init__(self, count=None):
        self._workers = []
        context = multiprocessing.get_context("spawn")  # as on Windows: a fresh interpreter, no inherited state
        for _ in range(worker_count() if count is None else count):
            mine, theirs = context.Pipe()
            process = context.Process(target=_serve, args=(theirs,), name="didired-charts", daemon=True)
            try:
                _start(process)
            except OSError:
                mine.close()
                break
            finally:
                theirs.close()
            self._workers.append((process, mine))

    def draw(self, items):
        """The SVG of each (chart, name, title), in order."""
        items = list(items)
        workers, self._workers = self._workers, []
        shares = [list(range(k, len(items), len(workers))) for k in range(len(workers))]
        sent = []
        for (process, connection), share in zip(workers, shares):
            try:
                connection.send([items[i] for i in share])
                sent.append((process, connection, share))
            except OSError:
                _end(process, connection)
        answers = [None] * len(items)
        for process, connection, share in sent:
            try:
                drawn = connection.recv()
            except (EOFError, OSError):
                drawn = []
            for i, svg in zip(share, drawn):
                answers[i] = svg
            _end(process, connection, wait=0.2)
        return [svg if svg is not None else chart.svg(name, title)
                for svg, (chart, name, title) in zip(answers, items)]

    def close(self):
        """Ends the workers at once (a job that draws no chart)."""
        workers, self._workers = self._workers, []
        for process, connection in workers:
            _end(process, connection)


def _start(process):
    """Starts the worker with Ctrl-C ignored, as it is until its first line
    ignores it too: a Ctrl-C while its interpreter starts is not a
    traceback. (A spawned interpreter keeps an ignored signal. A block alone
    is not enough: the first start in a process also starts the
    interpreter's resource tracker, which unblocks SIGINT after it. A
    Ctrl-C meanwhile here, held by the block, is taken as the block ends.)"""
    if not hasattr(signal, "pthread_sigmask") or threading.current_thread() is not threading.main_thread():
        process.start()
        return
    blocked = signal.pthread_sigmask(signal.SIG_BLOCK, {signal.SIGINT})
    try:
        held = signal.SIGINT in signal.sigpending()  # ignoring it would discard it
        previous = signal.signal(signal.SIGINT, signal.SIG_IGN)
        try:
            process.start()
        finally:
            signal.signal(signal.SIGINT, previous)
        if held:
            signal.raise_signal(signal.SIGINT)  # pending again, for the handler the block lets it reach
    finally:
        signal.pthread_sigmask(signal.SIG_SETMASK, blocked)


def _end(process, connection, wait=0.0):
    """Closes the worker's pipe and ends it: at once, or after `wait` seconds
    for one that has answered and is on its way out."""
    connection.close()
    process.join(wait)
    if process.is_alive():
        process.terminate()
        process.join(5)
