"""The main job, in order: check the options, the table of chip values, the
exact odds of the run to be played, the live run (or many), the records and
the report. Exit status 0, 2 for bad options, 130 after Ctrl-C (with a
summary of what was done), 1 when a file cannot be written."""

import dataclasses
import inspect
import os
import random
import secrets
import signal
import sys

from . import paths  # noqa: F401  (the built modules on the import path)
from .estimates import chip_table, estimate_chips, table_lines
from .intervals import mean_interval, wilson
from .live_run import Interrupted, RunSettings, excluded_site, play_live_run, play_runs
from .odds_summary import OUTCOMES, duration_text, goal_curve, plural, run_odds_lines
from .options import PROG, parse_options, shown
from .progress import RunsProgress, SpinProgress, bar
from .records import record_lines
from .report import ReportData, write_report

import Didired
from standin_host.money import to_cents
from standin_host.simulated_table import DEFAULT_CHIPS, SimulatedTable

# One spin of the simulated table: its betting window and the wheel's turn.
_TABLE_DEFAULTS = inspect.signature(SimulatedTable).parameters
SPIN_SECONDS = _TABLE_DEFAULTS["betting_seconds"].default + _TABLE_DEFAULTS["spinning_seconds"].default


def main(argv=None):
    sys.stdout.reconfigure(line_buffering=True)  # lines appear as they are made, also in a pipe
    args = parse_options(argv)
    if args.page:
        from . import page  # only here: the page pulls in its own server

        return page.run_page(args)
    job = Job(args)
    try:
        return job.run()
    except KeyboardInterrupt:
        # A second Ctrl-C while the summary is written ends the job at once.
        signal.signal(signal.SIGINT, lambda *_: os._exit(130))
        job.interrupted()
        return 130
    except OSError as error:
        print(f"{PROG}: {error}", file=sys.stderr)
        return 1


def screen_available():
    return os.name == "nt" or bool(os.environ.get("DISPLAY"))


@dataclasses.dataclass
class Job:
    args: object
    seed: int = None
    chips: list = None
    estimates: list = dataclasses.field(default_factory=list)
    table: object = None
    settings: RunSettings = None
    odds: dict = None
    odds_reason: str = None
    runs: list = dataclasses.field(default_factory=list)
    partial: object = None  # the run under way at Ctrl-C
    phase: str = "starting"

    def run(self):
        args = self.args
        self.seed = args.seed if args.seed is not None else secrets.randbits(32)
        self.chips = list(DEFAULT_CHIPS)
        print(f"simulated table {args.casino}, {args.table}: chips {', '.join(map(str, self.chips))} "
              f"{args.currency}, table limit {args.table_limit} per number, seed {self.seed}"
              + ("" if args.seed is not None else f" (--seed {self.seed} plays this again)"))
        print(f"balance {args.balance} {args.currency}, goal {args.goal} (goal line {args.balance + args.goal}), "
              f"loss limit {args.max_loss} (loss floor {args.balance - args.max_loss})")
        key, name = excluded_site()
        if args.casino == key:
            return self.refused(name)

        self.phase = "estimating"
        random.seed(self.seed)
        with bar(total=len(self.chips), unit=" chip values", desc="estimates") as progress:
            self.estimates = estimate_chips(self.chips, args, on_chip=lambda _: progress.update(1))
        self.table = chip_table(self.chips, self.estimates, args)
        base_unit = args.base_unit if args.base_unit is not None else self.table.picked.chip
        print()
        for line in table_lines(self.table, args.currency, played=base_unit):
            print(line)

        self.settings = RunSettings(base_unit=base_unit, balance=args.balance, goal=args.goal,
                                    max_loss=args.max_loss, progression=args.progression, wait=args.wait,
                                    casino=args.casino, table=args.table, currency=args.currency,
                                    table_limit=args.table_limit, to=args.to)
        [row] = [row for row in self.table.rows if row.chip == base_unit]
        self.odds, self.odds_reason = row.exact, row.exact_reason
        print()
        if self.odds is not None:
            for line in run_odds_lines(self.odds, base_unit=base_unit, currency=args.currency,
                                       progression=args.progression, table_limit=args.table_limit, wait=args.wait,
                                       spin_seconds=SPIN_SECONDS):
                print(line)
        else:
            print(f"exact odds unavailable for the run: {self.odds_reason}")

        self.phase = "playing"
        print()
        if args.runs == 1:
            self.play_one()
        else:
            self.play_many()
        self.phase = "done"
        self.finish()
        return 0

    def refused(self, name):
        print(f"{self.args.casino} is {name}, which Didired does not serve: it refuses the run in a message box "
              f"and ends the process")
        if not screen_available():
            print("no screen to show the refusal on: nothing is played")
            return 0
        # The strategy's own refusal: the box, then the process ends (status 0).
        Didired.Didired_Strategy(self.args.casino, self.args.table, self.args.currency, self.chips[0],
                                 self.args.balance, self.args.goal, self.args.max_loss,
                                 [self.args.progression, self.args.wait], self.args.to, "stand-in host", False)
        return 0

    def describe(self, count=1):
        wait = f"waiting for {plural(self.args.wait, 'miss')} in a row before each bet" if self.args.wait else \
            "no wait"
        runs = "live run" if count == 1 else f"{count:,} live runs"
        return (f"{runs} at {self.args.casino}, {self.args.table}: {self.args.progression}, base unit "
                f"{self.settings.base_unit} {self.args.currency}, {wait}")

    def play_one(self):
        args = self.args
        window = not args.no_window and screen_available()
        clock = "the real clock" if args.real_time else "the table's clock"
        print(f"playing the {self.describe()}, on {clock} (Ctrl-C stops)")
        if window:
            print("the statistics window shows the run; close it to finish")
        progress = SpinProgress(args.currency, args.wait)
        try:
            run = play_live_run(self.settings, seed=self.seed, data_dir=args.data_dir, window=window,
                                real_time=args.real_time, observer=progress)
        except Interrupted as interrupted:
            self.partial = interrupted.run
            raise KeyboardInterrupt from None
        finally:
            progress.close()
        self.runs.append(run)

    def play_many(self):
        args = self.args
        print(f"playing {self.describe(args.runs)}, on the table's clock (Ctrl-C stops)")
        progress = RunsProgress(args.runs)
        try:
            play_runs(self.settings, args.runs, seed=self.seed, data_dir=args.data_dir,
                      on_run=lambda run: (self.runs.append(run), progress(run)))
        except Interrupted as interrupted:
            self.partial = interrupted.run
            raise KeyboardInterrupt from None
        finally:
            progress.close()

    def finish(self):
        if len(self.runs) == 1:
            for line in single_run_lines(self.runs[0], self.describe(), self.args.currency, self.args.real_time):
                print(line)
        elif self.runs:
            for line in many_runs_lines(self.runs, self.odds, self.describe(len(self.runs)), self.args.currency):
                print(line)
        if self.runs:
            for line in record_lines(self.runs):
                print(line)
        self.write_report()

    def interrupted(self):
        print()
        if self.phase == "estimating":
            print("interrupted while the chip values were estimated: nothing was played")
        elif self.phase == "playing" or self.partial is not None:
            if self.partial is not None:
                for line in partial_run_lines(self.partial, self.args.currency, self.args.wait):
                    print(line)
            if self.args.runs > 1:
                print(f"interrupted after {plural(len(self.runs), 'finished run')} of {self.args.runs:,}")
            if self.runs:
                self.finish()
                return
        else:
            print("interrupted")
        if self.table is not None:
            self.write_report()

    def write_report(self):
        args = self.args
        curve = []
        if self.settings is not None and self.odds is not None:
            curve = goal_curve(self.settings.base_unit, args.balance, args.goal, args.max_loss, args.progression,
                               args.table_limit)
        data = ReportData(args=args, seed=self.seed, table=self.table, settings=self.settings, odds=self.odds,
                          odds_reason=self.odds_reason, goal_curve=curve, runs=self.runs,
                          complete=self.phase == "done")
        path = write_report(args.report, data)
        print(f"report: {shown(path)}")


def money_text(cents, sign=False):
    text = f"{abs(cents) // 100:,}.{abs(cents) % 100:02d}"
    return ("-" if cents < 0 else "+" if sign else "") + text


def single_run_lines(run, described, currency, real_time):
    clock = "real" if real_time else "table's"
    agreement = "agrees with" if run.ledger_agrees else "DIFFERS from"
    return [
        "",
        described,
        f"  outcome {run.outcome}: balance {run.start_balance} -> {run.end_balance} {currency}; "
        f"{plural(run.bets, 'bet')} in {plural(run.table_spins, 'spin')} of the table; {run.total_time} on the "
        f"{clock} clock",
        f"  table's ledger: staked {money_text(run.staked_cents)}, paid out {money_text(run.paid_cents)}, net "
        f"{money_text(run.paid_cents - run.staked_cents, sign=True)}, which {agreement} the run's balance change "
        f"{money_text(run.run_change_cents, sign=True)}",
        f"  played in {run.real_seconds:.1f} seconds of real time",
    ]


def partial_run_lines(run, currency, wait):
    line = (f"interrupted: the run had seen {plural(run.table_spins, 'spin')} of the table, staked "
            f"{money_text(run.staked_cents)} and been paid {money_text(run.paid_cents)}; balance at the table "
            f"{money_text(to_cents(run.start_balance))} -> {money_text(to_cents(run.end_balance))} {currency}, "
            f"{duration_text(run.table_seconds)} on the table's clock")
    return [line] + ([f"  (it was waiting for {plural(wait, 'miss')} in a row before a bet)"] if wait else [])


def many_runs_lines(runs, odds, described, currency):
    """Observed shares and means against the exact odds."""
    count = len(runs)
    lines = ["", described]
    lines.append(f"  {'outcome':<13} {'observed':>9} {'(95 %)':<15} {'exact':>8}")
    for name in OUTCOMES:
        seen = sum(run.outcome == name for run in runs)
        low, high = wilson(seen, count)
        exact = "" if odds is None else f"{100 * odds[name]:7.2f} %"
        verdict = "" if odds is None else ("  within" if low <= odds[name] <= high else "  OUTSIDE the interval")
        lines.append(f"  {name:<13} {100 * seen / count:7.2f} % ({100 * low:5.2f}-{100 * high:5.2f}) "
                     f"{exact:>9}{verdict}")
    measures = [("bets", "spins", [run.bets for run in runs], ""),
                ("staked", "staked", [run.staked_cents / 100 for run in runs], f" {currency}"),
                ("net", "net", [run.run_change_cents / 100 for run in runs], f" {currency}")]
    for label, key, values, unit in measures:
        mean, low, high = mean_interval(values)
        exact = "" if odds is None else f", exact {odds[key]:,.2f}{unit}"
        lines.append(f"  {label} per run: {mean:,.2f}{unit} ({low:,.2f} to {high:,.2f}){exact}")
    mean, low, high = mean_interval([run.table_spins for run in runs])
    lines.append(f"  spins of the table per run: {mean:,.2f} ({low:,.2f} to {high:,.2f})")
    differ = sum(not run.ledger_agrees for run in runs)
    lines.append("  the table's ledger agrees with the run's balance change in every run" if not differ else
                 f"  the table's ledger DIFFERS from the run's balance change in {plural(differ, 'run')}")
    return lines


if __name__ == "__main__":
    sys.exit(main())
