"""One run started from the stand-in host's page, played in a child process
of its own: Didired_Strategy with `number` 0 at the simulated table, on the
table's virtual clock. The page server stays free to answer while the run
plays, and a run that hangs or crashes ends only its own process.

The server starts `launch(job)`; the child reads on its standard input one
line of JSON (the server's import path), a line with the length of the job,
and the job itself (a pickle: the settings, the seed, the data folder, the
table limit and the hooks of whoever drives the host, see RunHooks). Then every line
on its standard input is an order: "stop" ends the run at its next call to
the host, and the end of the input (the server is gone) does too.

The child tells the run's figures as JSON lines on its standard output:
{"figures": {...}} as the run goes (at most about twenty a second) and once
more at its end, whose "state" is "finished", "stopped" or "failed". The
strategy's own prints go to standard error, never into those lines.

The stand-in host plays the run and tells the host's figures (balance,
spins, bets, the outcome and the record); whatever else the page shows is
the hooks' (the main job's: the streak of misses of the strategy's bet, the
exact odds, the report). The strategy's `time` and `datetime`, pointed at
the table's clock for the run, and the host's installed table are put back
after it.
"""

import json
import os
import pickle
import signal
import subprocess
import sys
import threading
import time

from .played_table import PlayedTable
from .simulated_table import TableError
from .virtual_clock import clock_datetime

CASINO, TABLE, CURRENCY = "stand-in casino", "roulette 1", "EUR"
TO_ADDR = "player@example.com"
VERSION = "stand-in host"

# The table keeps about this many of the latest spins: a run of millions of
# spins stays small.
KEPT_SPINS = 10_000
# Seconds between two reports of the figures while the run goes.
REPORT_EVERY = 0.05
# After the server has gone, seconds the run has to stop by itself.
ORPHAN_GRACE = 5.0

_BOOT = ("import sys\nsys.path.insert(0, sys.argv[1])\n"
         "from standin_host.page_run import main\nsys.exit(main())\n")


class RunHooks:
    """What the driver of the stand-in host adds to a page run (the main
    job passes its own; the stand-in alone plays with these, which add
    nothing). A subclass must be picklable: it travels to the run's
    process, and its methods run there.

      figures(table)          figures to show while the run goes, after
                              every host call (a dict; the page shows
                              "streak")
      finished(table, played) after the run has recorded its end: figures
                              to show ("odds", "odds_note", "report",
                              "message"); `played` holds the run's settings
                              (validate's), the wheel's "seed", and when it
                              started ("started" on time.perf_counter,
                              "table_started" on the table's clock). The
                              page is told first {"odds_note": busy} when
                              `busy` is a text, while finished works.
      problems(host)          why a run cannot be started (checked before
                              the form is saved; [] when it can)."""

    busy = None

    def figures(self, table):
        return {}

    def finished(self, table, played):
        return {}

    def problems(self, host):
        return []


class RunStopped(TableError):
    """Raised by the table at the run's next host call (and by its clock at
    the next pause) once the run is asked to stop: the strategy catches
    nothing, so the run ends there."""


# -- the server's side ---------------------------------------------------------

def launch(job, env=None, locks=()):
    """Starts the child that plays `job` and hands it the job; the Popen,
    whose stdout gives the figures and whose stdin takes "stop". The child
    inherits the descriptors `locks` (the folders' writer locks of the
    server): it holds them with the server, and alone once the server is
    gone, for as long as it may write."""
    standin = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    separate = (dict(start_new_session=True) if os.name == "posix"
                else dict(creationflags=getattr(subprocess, "CREATE_NEW_PROCESS_GROUP", 0)))
    # Its own session: a Ctrl-C at the terminal reaches the server, which
    # stops the run, not the run in the middle of a bet.
    inherited = dict(pass_fds=tuple(locks)) if locks and os.name == "posix" else {}
    child = subprocess.Popen([sys.executable, "-c", _BOOT, standin], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                             stderr=subprocess.PIPE, env=env, **separate, **inherited)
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
        self.figures = dict(state="running", balance=balance, spins=0, bets=0, waited=0, streak=None, waiting=False,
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

    def __init__(self, watch, hooks=None, **settings):
        self._watch = watch
        self._hooks = hooks if hooks is not None else RunHooks()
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
        self._watch.update(balance=self._balance / 100, spins=self.spins_settled, bets=self.bets,
                           waited=self.waited, **self._hooks.figures(self))

    @property
    def recent_results(self):
        """The results the table keeps, latest first."""
        return reversed(self._history)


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


def play(job, watch):
    """Plays the run to its end and tells `watch` how it went. A failed run
    is a state of the page: everything is caught. The strategy's clock and
    the host's table are put back after the run."""
    import Didired
    import Rotaplay

    settings = job["settings"]
    hooks = job.get("hooks") or RunHooks()
    saved = Didired.time, Didired.datetime
    previous = None
    try:
        limit = {} if job.get("stake_limit") is None else {"stake_limit": job["stake_limit"]}
        table = PageTable(watch, hooks, seed=job["seed"], balance=settings["balance"], casino=CASINO, table=TABLE,
                          currency=CURRENCY, data_dir=job["data_dir"], **limit)
        previous = Rotaplay.install(table)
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
    finally:
        Didired.time, Didired.datetime = saved
        if previous is not None:
            Rotaplay.install(previous)
    record = table.record
    watch.update(now=True, waiting=False, balance=table.balance_cents / 100, spins=table.spins_settled,
                 bets=table.bets, waited=table.waited, outcome=None if record is None else record.result,
                 record=None if record is None else [_plain(value) for value in record],
                 **({"odds_note": hooks.busy} if hooks.busy else {}))
    try:
        figures = hooks.finished(table, dict(settings, seed=table.seed, started=started,
                                             table_started=table_started))
    except Exception as error:  # noqa: BLE001 - the run itself is over and recorded
        figures = {"message": f"the run's end could not be told: {type(error).__name__}: {error}"}
    watch.update(state="finished", **{key: value for key, value in (figures or {}).items() if key != "state"})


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
