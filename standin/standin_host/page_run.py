"""One run started from the stand-in host's page, played in a child process
of its own: Didired_Strategy with `number` 0 at the simulated table, on the
table's virtual clock. The page server stays free to answer while the run
plays, and a run that hangs or crashes ends only its own process.

The server starts `launch(job)`; the child reads on its standard input one
line of JSON (the server's import path), a line with the length of the job,
and the job itself (a pickle: the settings, the seed, the data folder, the
table limit and the report writer, a picklable callable). Then every line
on its standard input is an order: "stop" ends the run at its next call to
the host, and the end of the input (the server is gone) does too.

The child tells the run's figures as JSON lines on its standard output:
{"figures": {...}} as the run goes (at most about twenty a second) and once
more at its end, whose "state" is "finished", "stopped" or "failed". The
strategy's own prints go to standard error, never into those lines.
"""

import json
import os
import pickle
import signal
import subprocess
import sys
import threading
import time

from . import roulette_layout
from .played_table import PlayedTable
from .simulated_table import TableError
from .virtual_clock import clock_datetime

CASINO, TABLE, CURRENCY = "stand-in casino", "roulette 1", "EUR"
TO_ADDR = "player@example.com"
VERSION = "stand-in host"

COVERED = frozenset((3, 7, 19, 30, 34, 36, *roulette_layout.six_line_numbers(4),
                     *roulette_layout.six_line_numbers(8)))
# The streak of misses the page shows is counted up to this.
STREAK_SHOWN = 100
# The table keeps about this many of the latest spins: a run of millions of
# spins stays small.
KEPT_SPINS = 10_000
# Seconds between two reports of the figures while the run goes.
REPORT_EVERY = 0.05
# After the server has gone, seconds the run has to stop by itself.
ORPHAN_GRACE = 5.0

_BOOT = ("import sys\nsys.path.insert(0, sys.argv[1])\n"
         "from standin_host.page_run import main\nsys.exit(main())\n")


class RunStopped(TableError):
    """Raised by the table at the run's next host call (and by its clock at
    the next pause) once the run is asked to stop: the strategy catches
    nothing, so the run ends there."""


# -- the server's side ---------------------------------------------------------

def launch(job, env=None):
    """Starts the child that plays `job` and hands it the job; the Popen,
    whose stdout gives the figures and whose stdin takes "stop"."""
    standin = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    separate = (dict(start_new_session=True) if os.name == "posix"
                else dict(creationflags=getattr(subprocess, "CREATE_NEW_PROCESS_GROUP", 0)))
    # Its own session: a Ctrl-C at the terminal reaches the server, which
    # stops the run, not the run in the middle of a bet.
    child = subprocess.Popen([sys.executable, "-c", _BOOT, standin], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                             stderr=subprocess.PIPE, env=env, **separate)
    data = pickle.dumps(job)
    try:
        child.stdin.write(json.dumps({"sys_path": sys.path}).encode("utf-8") + b"\n")
        child.stdin.write(b"%d\n" % len(data) + data)
        child.stdin.flush()
    except OSError:
        pass  # the child ended at once: its exit status tells
    return child


def parse_line(line):
    """The figures of one line from the child; None for anything else."""
    try:
        message = json.loads(line)
    except (ValueError, RecursionError):
        return None
    figures = message.get("figures") if isinstance(message, dict) else None
    return figures if isinstance(figures, dict) else None


# -- the child's side ------------------------------------------------------------

class Watch:
    """The run's figures in the child: updated by the table as the strategy
    calls it, written to the server at most every REPORT_EVERY seconds (and
    at once when the state changes)."""

    def __init__(self, channel, balance):
        self._channel = channel
        self.stop_requested = threading.Event()
        self._lock = threading.Lock()
        self.figures = dict(state="running", balance=balance, spins=0, bets=0, waited=0, streak=0, waiting=False,
                            outcome=None, record=None, odds=None, odds_note=None, report=None, message=None)
        self._sent = 0.0

    def update(self, now=False, **figures):
        self.figures.update(figures)
        moment = time.monotonic()
        if now or "state" in figures or moment - self._sent >= REPORT_EVERY:
            self._sent = moment
            self.send()

    def send(self):
        line = json.dumps({"figures": self.figures}) + "\n"
        with self._lock:
            try:
                self._channel.write(line)
                self._channel.flush()
            except (OSError, ValueError):
                self.stop_requested.set()  # the server is gone


class PageTable(PlayedTable):
    """The simulated table of one page run: it tells the run's figures to
    `watch` as the strategy calls it, and stops the run when asked."""

    def __init__(self, watch, **settings):
        self._watch = watch
        self.bets = self.waited = 0
        super().__init__(keep_spins=KEPT_SPINS, **settings)

    def _check(self, casino, table, currency=None):
        if self._watch.stop_requested.is_set():
            raise RunStopped("the stand-in host stopped the run")
        super()._check(casino, table, currency)
        self._report()

    def _settle(self, moment):
        super()._settle(moment)
        if self._ledger[-1].staked_cents:
            self.bets += 1
        else:
            self.waited += 1

    def save_last_results(self, casino, table):
        self._watch.update(waiting=True)
        super().save_last_results(casino, table)

    def click_on_number(self, casino, table, number):
        self._watch.update(waiting=False)
        super().click_on_number(casino, table, number)

    def click_on_six(self, casino, table, six):
        self._watch.update(waiting=False)
        super().click_on_six(casino, table, six)

    def click_at_repeat(self, casino, table, initial_balance, version):
        self._watch.update(waiting=False)
        super().click_at_repeat(casino, table, initial_balance, version)

    def _report(self):
        # After the table has caught up with its clock.
        streak = 0
        for result in reversed(self._history):
            if result in COVERED or streak >= STREAK_SHOWN:
                break
            streak += 1
        self._watch.update(balance=self._balance / 100, spins=self.spins_settled, streak=streak, bets=self.bets,
                           waited=self.waited)


class StoppableClock:
    """The table's clock as the strategy's `time`: a pause once the run is
    asked to stop ends the run, also while it waits for the saved form."""

    def __init__(self, clock, watch):
        self._clock, self._watch = clock, watch

    def time(self):
        return self._clock.time()

    def sleep(self, seconds):
        if self._watch.stop_requested.is_set():
            raise RunStopped("the stand-in host stopped the run")
        self._clock.sleep(seconds)


def exact_odds(settings, table_limit):
    """The exact chances of the run's outcomes, or (None, why not)."""
    try:
        import didired_odds
    except ImportError:
        return None, "exact odds unavailable: the module didired_odds is not built"
    try:
        odds = didired_odds.odds(settings["base_unit"], settings["balance"], settings["goal"], settings["max_loss"],
                                 option=settings["option"], table_limit=table_limit)
    except (ValueError, TypeError, MemoryError, OverflowError) as error:
        return None, f"exact odds unavailable: {error}"
    return {key: float(value) for key, value in odds.items()}, None


def play(job, watch):
    """Plays the run to its end and tells `watch` how it went. A failed run
    is a state of the page: everything is caught."""
    import Didired
    import Rotaplay

    settings = job["settings"]
    try:
        limit = {} if job.get("stake_limit") is None else {"stake_limit": job["stake_limit"]}
        table = PageTable(watch, seed=job["seed"], balance=settings["balance"], casino=CASINO, table=TABLE,
                          currency=CURRENCY, data_dir=job["data_dir"], **limit)
        Rotaplay.install(table)
        # The run's pauses and dates are the table's: a run of many spins
        # ends in seconds.
        Didired.time = StoppableClock(table.clock, watch)
        Didired.datetime = clock_datetime(table.clock)
        started, table_started = time.perf_counter(), table.clock.time()
        Didired.Didired_Strategy(CASINO, TABLE, CURRENCY, settings["base_unit"], settings["balance"],
                                 settings["goal"], settings["max_loss"], 0, TO_ADDR, VERSION, False)
    except RunStopped as error:
        watch.update(state="stopped", waiting=False, message=str(error))
        return
    except BaseException as error:  # noqa: BLE001 - the page shows it
        watch.update(state="failed", waiting=False, message=f"the run failed: {type(error).__name__}: {error}")
        return
    record = table.record or []
    watch.update(now=True, waiting=False, balance=table.balance_cents / 100, spins=table.spins_settled,
                 bets=table.bets, waited=table.waited, outcome=record[7] if len(record) > 7 else None,
                 record=[_plain(value) for value in record], odds_note="computing the exact odds ...")
    odds, note = exact_odds(settings, table.max_bets(CASINO, TABLE)[0])
    watch.update(now=True, odds=odds, odds_note=note)
    report = job.get("no_report", "no report")
    writer = job.get("report_writer")
    if writer is not None:
        try:
            writer(table, dict(settings, odds=odds, odds_note=note, seed=table.seed, started=started,
                               table_started=table_started))
            report = "the run's report"
        except Exception as error:  # noqa: BLE001 - the run itself is over and recorded
            watch.update(now=True, message=f"the report could not be written: {type(error).__name__}: {error}")
    watch.update(state="finished", report=report)


def _plain(value):
    return value if isinstance(value, (int, float, str)) or value is None else str(value)


class _Input:
    """The standard input read straight from its descriptor: a thread
    blocked in a read holds no lock that the interpreter's exit needs."""

    def __init__(self, fd):
        self._fd, self._pending = fd, b""

    def _more(self):
        chunk = os.read(self._fd, 65536)
        if not chunk:
            raise EOFError("the input ended")
        self._pending += chunk

    def line(self):
        while b"\n" not in self._pending:
            self._more()
        line, self._pending = self._pending.split(b"\n", 1)
        return line

    def exactly(self, size):
        while len(self._pending) < size:
            self._more()
        data, self._pending = self._pending[:size], self._pending[size:]
        return data


def _listen(orders, watch):
    """Orders from the server: "stop", or the end of the input once the
    server is gone (then the run has ORPHAN_GRACE seconds to stop)."""
    try:
        while True:
            if orders.line().strip() == b"stop":
                watch.stop_requested.set()
    except (OSError, EOFError):
        pass
    watch.stop_requested.set()
    time.sleep(ORPHAN_GRACE)
    os._exit(1)


def main():
    # The figures go to the server on a descriptor of their own; whatever
    # the strategy prints goes to standard error.
    channel = os.fdopen(os.dup(sys.stdout.fileno()), "w", encoding="utf-8")
    sys.stdout.flush()
    os.dup2(sys.stderr.fileno(), sys.stdout.fileno())
    if os.name == "posix":
        signal.signal(signal.SIGINT, signal.SIG_IGN)  # the server stops the run
    orders = _Input(sys.stdin.fileno())
    try:
        header = json.loads(orders.line())
        sys.path[:] = [path for path in header["sys_path"] if isinstance(path, str)]
        job = pickle.loads(orders.exactly(int(orders.line())))
    except Exception as error:  # noqa: BLE001 - one line for the server
        print(f"the run got no job: {type(error).__name__}: {error}", file=sys.stderr)
        return 2
    watch = Watch(channel, job["settings"]["balance"])
    threading.Thread(target=_listen, args=(orders, watch), daemon=True).start()
    watch.send()
    play(job, watch)
    try:
        channel.close()
    except OSError:
        return 1  # the server is gone
    return 0
