"""Playing live runs of the strategy at the stand-in host's simulated table.

A run is Didired_Strategy itself at a PlayedTable installed as the host's
table, on the table's virtual clock (the strategy's `time` and `datetime`
are pointed at it for the run and put back after), or on the real clock.
"""

import contextlib
import dataclasses
import random
import signal
import time

from . import paths  # noqa: F401  (the built modules on the import path)

import Didired
import Live_Graph
import Rotaplay
from .game import PROGRESSIONS
from .interrupts import STOP_SIGNALS
from standin_host.host_records import FileMemory
from standin_host.money import to_cents
from standin_host.played_table import PlayedTable
from standin_host.virtual_clock import VirtualClock, clock_datetime

# A run waiting for a long streak plays millions of spins: the table keeps
# only the latest of them (the totals stay whole).
KEPT_SPINS = 10_000


@dataclasses.dataclass(frozen=True)
class RunSettings:
    """What one live run is played with."""

    base_unit: object
    balance: object
    goal: object
    max_loss: object
    progression: str = PROGRESSIONS[0]
    wait: int = 0
    casino: str = "stand-in casino"
    table: str = "roulette 1"
    currency: str = "EUR"
    table_limit: object = 500
    to: str = "player@example.com"
    mail: bool = True  # False: the host's report e-mail is not written (the runs of --runs without --mail)

    @property
    def goal_line(self):
        return self.balance + self.goal

    @property
    def loss_floor(self):
        return self.balance - self.max_loss


@dataclasses.dataclass
class LiveRun:
    """What a live run did, from the host's records and the table's ledger.
    `outcome` is None for a run that was interrupted."""

    settings: RunSettings
    seed: int
    outcome: str | None
    start_balance: object
    end_balance: object  # the run's own balance (the table's, when interrupted)
    spins: list  # the statistics the run handed to the host (spin numbers, balances)
    balances: list
    table_spins: int  # spins the table settled while the run was at it
    staked_cents: int
    paid_cents: int
    table_change_cents: int
    total_time: str | None  # the run's duration as the host formatted it
    table_seconds: float  # on the table's clock
    real_seconds: float
    email: object = None
    records: object = None  # the host's HostRecords the run wrote through
    unsettled_cents: int = 0  # stake on the table, not settled, when the run was interrupted

    @property
    def interrupted(self):
        return self.outcome is None

    @property
    def bets(self):
        return max(len(self.spins) - 1, 0)

    @property
    def run_change_cents(self):
        return to_cents(self.end_balance) - to_cents(self.start_balance)

    @property
    def run_number(self):
        return None if self.records is None or self.interrupted else self.records.last_run

    @property
    def ledger_agrees(self):
        return self.table_change_cents == self.run_change_cents


class Interrupted(Exception):
    """Ctrl-C during a run; `run` holds what it had done: outcome None when
    it was stopped before it recorded its end, else the whole run (the
    interrupt came while it recorded its end, or after)."""

    def __init__(self, run):
        super().__init__("interrupted")
        self.run, self.runs = run, []


class InterruptGate:
    """The job's handler of Ctrl-C, SIGTERM and SIGHUP: raises
    KeyboardInterrupt, except while a run records its end (from its first
    list of statistics to its e-mail, the job's account of the run
    included), when the interrupt waits until the record is whole: the
    host's files, the outbox and the job's summary then hold every run or
    none of it. `reason` is what stopped the job: the signal's number, or
    OUTPUT_CLOSED (stop())."""

    def __init__(self):
        self.depth = 0
        self.pending = False
        self.reason = None

    def handler(self, signum, frame):
        self.stop(signum)

    def stop(self, reason):
        """Ends the job as Ctrl-C does, at once or once the record is whole."""
        if self.reason is None:
            self.reason = reason
        if self.depth:
            self.pending = True
            return
        raise KeyboardInterrupt

    def install(self):
        self.depth, self.pending, self.reason = 0, False, None
        for number in STOP_SIGNALS:
            signal.signal(number, self.handler)

    @property
    def installed(self):
        try:
            return signal.getsignal(signal.SIGINT) == self.handler
        except ValueError:  # not in the main thread
            return False

    def enter(self):
        if self.installed:
            self.depth += 1
            return True
        return False

    def leave(self):
        self.depth -= 1
        if not self.depth and self.pending:
            self.pending = False
            raise KeyboardInterrupt


GATE = InterruptGate()


class JobTable(PlayedTable):
    """The played table of the main job: from the run's first list of
    statistics to its e-mail, an interrupt waits (InterruptGate). Once the
    run's record is in, its LiveRun is `finished` and on_recorded(run) is
    told at once, still behind the gate: the job counts exactly the runs
    the records hold. With `mail` False the run's report e-mail is not
    written (its records are)."""

    def __init__(self, *, mail=True, run_settings=None, on_recorded=None, **settings):
        self.mail = mail
        self.run_settings, self.on_recorded = run_settings, on_recorded
        self.finished = None
        self.started = self.table_started = None  # set as the run starts (play_live_run)
        super().__init__(**settings)
        self.records.mail_due = mail

    def save_balance(self, values):
        if not self.saved_lists:
            self._gated = GATE.enter()
        super().save_balance(values)

    def save_data(self, record):
        super().save_data(record)
        if self.run_settings is not None and self.started is not None:
            self.finished = summary_of(self, self.run_settings, self.started, self.table_started, finished=True)
            if self.on_recorded is not None:
                self.on_recorded(self.finished)

    def send_email(self, *report, from_addr):
        try:
            email = super().send_email(*report, from_addr=from_addr) if self.mail else None
            if self.finished is not None:
                self.finished.email = email
            return email
        finally:
            if getattr(self, "_gated", False):
                self._gated = False
                GATE.leave()

    def close_gate(self):
        """Leaves the gate after a failure between the run's first list and
        its e-mail (the interrupt, if any, is then dropped: the failure is
        what is told)."""
        if getattr(self, "_gated", False):
            self._gated = False
            GATE.depth -= 1
            GATE.pending = GATE.pending and GATE.depth > 0


class RealClock:
    """The table's clock in real time: its waits really wait, in slices of
    at most SLICE seconds with `between()` after each (the statistics
    window's events: closed during a 30 s spin, it stops the run at once)."""

    SLICE = 0.05

    def __init__(self, between=None):
        self.between = between

    def time(self):
        return time.time()

    def sleep(self, seconds):
        self.advance_to(time.time() + seconds)

    def advance(self, seconds):
        self.advance_to(time.time() + seconds)

    def advance_to(self, moment):
        while True:
            left = moment - time.time()
            if left <= 0:
                return
            time.sleep(min(left, self.SLICE) if self.between is not None else left)
            if self.between is not None:
                self.between()


@contextlib.contextmanager
def strategy_clock(clock):
    """The strategy's pauses and dates on `clock` for the block."""
    saved = Didired.time, Didired.datetime
    Didired.time, Didired.datetime = clock, clock_datetime(clock)
    try:
        yield
    finally:
        Didired.time, Didired.datetime = saved


def make_table(settings, *, seed=None, clock=None, data_dir=None, observer=None, records_memory=None,
               on_recorded=None):
    return JobTable(seed=seed, balance=settings.balance, casino=settings.casino, table=settings.table,
                    currency=settings.currency, stake_limit=settings.table_limit, data_dir=data_dir,
                    clock=clock, goal_line=settings.goal_line, loss_floor=settings.loss_floor, observer=observer,
                    keep_spins=KEPT_SPINS, mail=settings.mail, records_memory=records_memory,
                    run_settings=settings, on_recorded=on_recorded)


def play_live_run(settings, *, seed=None, clock=None, data_dir=None, window=False, real_time=False, observer=None,
                  table=None, records_memory=None, on_recorded=None):
    """Plays one whole live run and returns its LiveRun; Ctrl-C raises
    Interrupted with the run so far. `clock`: a VirtualClock to play on
    (default a new one; ignored with real_time); `observer(table, spin)`
    after every settled spin; `table`: a PlayedTable made by make_table;
    `records_memory`: the host_records.FileMemory of the runs before;
    `on_recorded(run)` as soon as the run's record is in (JobTable)."""
    if table is None:
        if real_time:
            clock = RealClock(between=Live_Graph.handle_events if window else None)
        elif clock is None:
            clock = VirtualClock()
        table = make_table(settings, seed=seed, clock=clock, data_dir=data_dir, observer=observer,
                           records_memory=records_memory, on_recorded=on_recorded)
    started, table_started = time.perf_counter(), table.clock.time()
    table.started, table.table_started = started, table_started
    previous = Rotaplay.install(table)
    try:
        with contextlib.ExitStack() as stack:
            if not real_time or isinstance(table.clock, RealClock):  # its pauses answer the window too
                stack.enter_context(strategy_clock(table.clock))
            Didired.Didired_Strategy(settings.casino, settings.table, settings.currency, settings.base_unit,
                                     settings.balance, settings.goal, settings.max_loss,
                                     [settings.progression, settings.wait], settings.to, "stand-in host",
                                     bool(window))
    except KeyboardInterrupt:
        # The run's end is recorded whole or not at all (JobTable).
        finished = getattr(table, "finished", None)
        if finished is None:
            finished = summary_of(table, settings, started, table_started, finished=table.record is not None)
        raise Interrupted(finished) from None
    finally:
        if isinstance(table, JobTable):
            table.close_gate()
        Rotaplay.install(previous)
    finished = getattr(table, "finished", None)
    return finished if finished is not None else summary_of(table, settings, started, table_started, finished=True)


def unsettled_cents(table):
    """The stake on the table that no spin has settled yet."""
    return sum(to_cents(amount) for amount in table.on_table.values())


def summary_of(table, settings, started, table_started, finished):
    table.ledger  # settles what the clock has passed
    if finished:
        spins, balances = table.saved_lists[-2:]
        record = table.record
        outcome, end_balance, total_time = record.result, record.balance, record.total_time
    else:
        spins, balances, outcome, total_time = [], [], None, None
        end_balance = table.balance
    return LiveRun(settings=settings, seed=table.seed, outcome=outcome, start_balance=settings.balance,
                   end_balance=end_balance, spins=list(spins), balances=list(balances), table_spins=table.spins_settled,
                   staked_cents=table.staked_cents, paid_cents=table.paid_cents,
                   table_change_cents=table.balance_cents - to_cents(settings.balance), total_time=total_time,
                   table_seconds=table.clock.time() - table_started, real_seconds=time.perf_counter() - started,
                   email=table.email, records=table.records,
                   unsettled_cents=0 if finished else unsettled_cents(table))


def run_seeds(seed, count):
    """The wheel seeds of `count` runs: the first is `seed` itself (so one run
    plays as before), the others drawn from a generator of its own."""
    draw = random.Random(seed)
    return [seed] + [draw.getrandbits(64) for _ in range(count - 1)]


def play_runs(settings, count, *, seed, data_dir=None, on_run=None, observer=None):
    """Plays `count` live runs one after another on one virtual clock,
    without the statistics window; `on_run(run)` as soon as each run's
    record is in. Ctrl-C raises Interrupted whose .runs are the finished
    runs and .run the last one (partial, or finished when the interrupt
    came after its record)."""
    clock, runs = VirtualClock(), []
    memory = FileMemory()  # what the runs wrote, so that the next one need not read it back

    def recorded(run):
        runs.append(run)
        if on_run is not None:
            on_run(run)

    for run_seed in run_seeds(seed, count):
        try:
            play_live_run(settings, seed=run_seed, clock=clock, data_dir=data_dir, observer=observer,
                          records_memory=memory, on_recorded=recorded)
        except Interrupted as interrupted:
            interrupted.runs = runs
            raise
    return runs
