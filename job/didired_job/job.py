"""The main job once its options are checked: the table of chip values, the
exact odds of the run to be played, the live run (or many), the records,
the JSON figures and the report (didired_job.cli runs it)."""

import dataclasses
import random
import secrets
import sys

from . import paths  # noqa: F401  (the built modules on the import path)
from .estimates import chip_table, estimate_chips, table_lines
from .intervals import mean_interval, wilson
from .game import PROGRESSIONS
from .live_run import Interrupted, RunSettings, play_live_run, play_runs
from .figures_file import job_figures, write_json
from .odds_summary import (OUTCOMES, duration_text, figures_or_reason, goal_curve, headline_of_run, loss_limit_curve,
                           plural, run_odds_lines, side_by_side_lines, target_lines, target_rows)
from .options import EXIT_REFUSED, PROG, pick_problem, shown
from .progress import RunsProgress, SpinProgress, bar
from .records import record_lines
from .report import ReportData, write_report  # light: the chart library loads when a chart is drawn
from .window import window_shown
from standin_host.money import to_cents
from standin_host.simulated_table import DEFAULT_CHIPS, SPIN_SECONDS


def opening_lines(args, seed, chips):
    """The table and the run's settings, the job's first lines."""
    return [f"simulated table {args.casino}, {args.table}: chips {', '.join(map(str, chips))} {args.currency}, "
            f"table limit {args.table_limit} per number, seed {seed}"
            + ("" if args.seed is not None else f" (--seed {seed} plays this again)"),
            f"balance {args.balance} {args.currency}, goal {args.goal} (goal line {args.balance + args.goal}), "
            f"loss limit {args.max_loss} (loss floor {args.balance - args.max_loss})"]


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
    figures: dict = None  # odds_summary.run_figures of the run played
    both: dict = None  # {progression: run_figures or the reason there are none}
    targets: list = None  # odds_summary.target_rows for --target
    phase: str = "starting"
    chart_workers: object = None  # chart_workers.ChartWorkers: they import the chart library while the job works

    def run(self):
        args = self.args
        if self.seed is None:
            self.seed = args.seed if args.seed is not None else secrets.randbits(32)
        self.chips = list(DEFAULT_CHIPS)

        self.phase = "estimating"
        random.seed(self.seed)
        with bar(total=len(self.chips), unit=" chip values", desc="estimates") as progress:
            self.estimates = estimate_chips(self.chips, args, on_chip=lambda _: progress.update(1))
        self.table = chip_table(self.chips, self.estimates, args)
        base_unit = args.base_unit if args.base_unit is not None else self.table.picked.chip
        if args.base_unit is None:
            problem = pick_problem(args, base_unit, self.chips)
            if problem:  # a refusal, in its one line (it names the chips that can be played)
                self.table = None  # nothing to report: refused
                print(f"{PROG}: error: {problem}", file=sys.stderr)
                return EXIT_REFUSED
        # The first lines once the run is known to be played.
        for line in opening_lines(args, self.seed, self.chips):
            print(line)

        self.settings = RunSettings(base_unit=base_unit, balance=args.balance, goal=args.goal,
                                    max_loss=args.max_loss, progression=args.progression, wait=args.wait,
                                    casino=args.casino, table=args.table, currency=args.currency,
                                    table_limit=args.table_limit, to=args.to, mail=args.runs == 1 or args.mail)
        [row] = [row for row in self.table.rows if row.chip == base_unit]
        self.odds, self.odds_reason = row.exact, row.exact_reason
        print()
        if self.odds is not None:
            # The first figure: the exact chance of the run that will be played.
            print(headline_of_run(self.odds, base_unit=base_unit, currency=args.currency,
                                  progression=args.progression, table_limit=args.table_limit))
            self.figures, missing = figures_or_reason(base_unit, args.balance, args.goal, args.max_loss,
                                                      args.progression, args.table_limit, args.wait, SPIN_SECONDS,
                                                      seed=self.seed)
            for line in run_odds_lines(self.odds, base_unit=base_unit, currency=args.currency,
                                       progression=args.progression, table_limit=args.table_limit, wait=args.wait,
                                       spin_seconds=SPIN_SECONDS, figures=self.figures):
                print(line)
            if missing:
                print(f"  the spread and the length's quantiles: {missing}")
            self.both = {}
            for option in PROGRESSIONS:
                figures, reason = figures_or_reason(base_unit, args.balance, args.goal, args.max_loss, option,
                                                    args.table_limit, args.wait, SPIN_SECONDS, seed=self.seed)
                self.both[option] = figures if figures is not None else reason
            print()
            for line in side_by_side_lines(self.both, args.currency):
                print(line)
        else:
            print(f"exact odds unavailable for the run: {self.odds_reason}")
        print()
        for line in table_lines(self.table, args.currency, played=base_unit):
            print(line)
        if args.target is not None:
            self.targets = target_rows(self.chips, args.target, args.balance, args.goal, args.progression,
                                       args.table_limit, args.wait, SPIN_SECONDS)
            print()
            for line in target_lines(self.targets, args.target, args.currency, args.progression, args.table_limit):
                print(line)
        if args.json is not None and args.runs == 1:  # those of many runs hold what the runs did, after them
            self.write_figures()

        self.phase = "playing"
        print()
        if args.runs == 1:
            self.play_one()
        else:
            self.play_many()
        self.phase = "report"
        self.finish()
        self.phase = "done"
        return 0

    def end_workers(self):
        if self.chart_workers is not None:
            self.chart_workers.close()

    def json_figures(self):
        return job_figures(self.args, self.seed, self.table, self.settings, self.odds, self.odds_reason, self.figures,
                           self.both, self.targets, runs=self.runs if self.args.runs > 1 else None)

    def write_figures(self):
        print(f"figures: {shown(write_json(self.args.json, self.json_figures()))}")

    def describe(self, count=1):
        wait = f"waiting for {plural(self.args.wait, 'miss')} in a row before each bet" if self.args.wait else \
            "no wait"
        runs = "live run" if count == 1 else f"{count:,} live runs"
        return (f"{runs} at {self.args.casino}, {self.args.table}: {self.args.progression}, base unit "
                f"{self.settings.base_unit} {self.args.currency}, {wait}")

    def play_one(self):
        args = self.args
        window = window_shown(args)
        clock = "the real clock" if args.real_time else "the table's clock"
        print(f"playing the {self.describe()}, on {clock} (Ctrl-C stops)")
        if window:
            print("the statistics window shows the run; close it to finish (closed during the run, it stops "
                  "the run as Ctrl-C does)")
        progress = SpinProgress(args.currency, args.wait)
        try:
            play_live_run(self.settings, seed=self.seed, data_dir=args.data_dir, window=window,
                          real_time=args.real_time, observer=progress, on_recorded=self.runs.append)
        except Interrupted as interrupted:
            self.take_interrupted(interrupted.run)
            raise KeyboardInterrupt from None
        finally:
            progress.close()

    def take_interrupted(self, run):
        """The run under way at the interrupt: partial, or finished (and
        then counted as its record came in)."""
        if run.interrupted:
            self.partial = run
        elif not any(taken is run for taken in self.runs):
            self.runs.append(run)

    def play_many(self):
        args = self.args
        # A closed standard output ends the job after the run that found it
        # (closed_output.GuardedOutput): the runs write nothing to it meanwhile.
        output_gone = getattr(sys.stdout, "check", lambda: None)
        print(f"playing {self.describe(args.runs)}, on the table's clock (Ctrl-C stops)")
        progress = RunsProgress(args.runs)
        try:
            play_runs(self.settings, args.runs, seed=self.seed, data_dir=args.data_dir,
                      on_run=lambda run: (self.runs.append(run), progress(run), output_gone()))
        except Interrupted as interrupted:
            self.take_interrupted(interrupted.run)
            raise KeyboardInterrupt from None
        finally:
            progress.close()

    def summary_lines(self, count):
        if len(self.runs) == 1 and count == 1:
            return single_run_lines(self.runs[0], self.describe(), self.args.currency, self.args.real_time)
        if self.runs:
            return many_runs_lines(self.runs, self.odds, self.describe(len(self.runs)), self.args.currency)
        return []

    def finish(self):
        for line in self.summary_lines(self.args.runs):
            print(line)
        if self.runs:
            for line in record_lines(self.runs):
                print(line)
        if self.args.json is not None and self.args.runs > 1:
            self.write_figures()
        self.write_report(charts=True)

    def interrupted(self, signal_name=None, quiet=False):
        """After Ctrl-C (or SIGTERM, SIGHUP: `signal_name`): what was done,
        on standard output; one line on standard error (none when `quiet`:
        the standard output was closed); the report (without charts: they
        take seconds) of what was done, unless the interrupt came while the
        report was written."""
        print()
        args = self.args
        if self.phase in ("starting", "estimating"):
            said = "nothing was played"
            print(f"interrupted before the run was played: {said}")
        elif self.phase == "report":
            said = "the report was not written"
            print(f"interrupted while the report was written: {said} (the runs and their records are as above)")
        else:
            if self.partial is not None:
                for line in partial_run_lines(self.partial, args.currency, args.wait):
                    print(line)
            if args.runs > 1:
                print(f"interrupted after {plural(len(self.runs), 'finished run')} of {args.runs:,}")
                for line in self.summary_lines(args.runs):
                    print(line)
            elif self.runs:
                for line in self.summary_lines(1):
                    print(line)
            if self.runs:
                for line in record_lines(self.runs):
                    print(line)
            recorded = (f"{plural(len(self.runs), 'run')} finished and recorded" if self.runs
                        else "no run finished")
            unrecorded = "; the run under way was stopped and not recorded" if self.partial is not None else ""
            said = recorded + unrecorded
        if self.phase == "playing" and args.json is not None and args.runs > 1:
            self.write_figures()  # the runs finished so far
        if self.phase != "report" and self.table is not None:
            self.write_report(charts=False)
            said += f"; report without charts: {shown(args.report)}"
        if not quiet:
            by = f" by {signal_name}" if signal_name and signal_name != "SIGINT" else ""
            print(f"{PROG}: interrupted{by}: {said}", file=sys.stderr)

    def failed(self, error):
        """After an error during the work (a host file that could not be
        written): what was done, the runs before the error counted as the
        records hold them, then the error's one line."""
        args = self.args
        if self.phase == "playing":
            print()
            if args.runs > 1:
                print(f"stopped by an error after {plural(len(self.runs), 'finished run')} of {args.runs:,}")
            lines = self.summary_lines(args.runs if args.runs > 1 else 1)
            for line in lines:
                print(line)
            if self.runs:
                for line in record_lines(self.runs):
                    print(line)
        print(f"{PROG}: error: {error}", file=sys.stderr)

    def write_report(self, charts=True):
        args = self.args
        curve, loss_curves = None, {}
        if charts and self.settings is not None and self.odds is not None:
            # The setting played at the run's own chance, as printed.
            curve = goal_curve(self.settings.base_unit, args.balance, args.goal, args.max_loss, args.progression,
                               args.table_limit, played_chance=self.odds["Won"])
            loss_curves = {option: loss_limit_curve(self.settings.base_unit, args.balance, args.goal, args.max_loss,
                                                    option, args.table_limit,
                                                    played_chance=self.odds["Won"] if option == args.progression
                                                    else None) for option in PROGRESSIONS}
        data = ReportData(args=args, seed=self.seed, table=self.table, settings=self.settings, odds=self.odds,
                          odds_reason=self.odds_reason, goal_curve=curve, runs=self.runs,
                          complete=self.phase in ("report", "done"), partial=self.partial, figures=self.figures,
                          both=self.both, loss_curves=loss_curves, targets=self.targets, spin_seconds=SPIN_SECONDS)
        path = write_report(args.report, data, charts=charts, workers=self.chart_workers)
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
    """A run stopped before its end: what the table saw. The balance change
    adds up: paid out, less every stake, the one still on the table (placed
    for a spin that had not come in) included."""
    staked = run.staked_cents + run.unsettled_cents
    on_table = (f" ({money_text(run.unsettled_cents)} of it on the table for a spin not yet settled)"
                if run.unsettled_cents else "")
    line = (f"interrupted: the run had seen {plural(run.table_spins, 'spin')} of the table, staked "
            f"{money_text(staked)}{on_table} and been paid {money_text(run.paid_cents)}, net "
            f"{money_text(run.paid_cents - staked, sign=True)}; balance at the table "
            f"{money_text(to_cents(run.start_balance))} -> {money_text(to_cents(run.end_balance))} {currency} "
            f"({money_text(run.table_change_cents, sign=True)}), {duration_text(run.table_seconds)} on the "
            f"table's clock; not recorded (the host records a run at its end)")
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
    measures = [("bets", "bets", [run.bets for run in runs], ""),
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

