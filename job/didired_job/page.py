"""`--page`: the stand-in host's page in a browser, where Start plays
Didired at the simulated table through the saved form data. The stand-in
host serves the page, saves the form and starts the strategy; the main job
drives it: its rule set decides what the page may play (as on the command
line), and its hooks (PageHooks, in each run's process) add the streak of
misses of the strategy's bet, the exact odds of the run and its report,
served at /report."""

import argparse
import pathlib

from . import PROG
from . import paths  # noqa: F401  (the stand-in host on the import path)
from standin_host.page_run import RunHooks

# The streak of misses the page shows is counted up to this.
STREAK_SHOWN = 100


def run_page(args):
    """Serves the page until Ctrl-C; the exit status (0 after Ctrl-C, 1
    when the page cannot be served, 2 for a port out of range or taken). Errors are
    one line each, "<prog>: error: ..."."""
    from standin_host import page_server

    from .play_rules import refusals

    return page_server.serve(port=args.port, open_browser=not args.no_browser,
                             data_dir=getattr(args, "data_dir", None), seed=getattr(args, "seed", None),
                             hooks=PageHooks(args), report_path=getattr(args, "report", None),
                             stake_limit=getattr(args, "table_limit", None), rules=refusals, prog=PROG)


class PageHooks(RunHooks):
    """The main job's part of every page run (standin_host.page_run.RunHooks).
    Only plain values of the options travel to the run's process."""

    busy = "computing the exact odds ..."

    def __init__(self, args):
        self.options = argparse.Namespace(**{name: value for name, value in vars(args).items()
                                             if value is None or isinstance(value, (bool, int, float, str,
                                                                                    pathlib.Path))})

    @property
    def report_path(self):
        report = getattr(self.options, "report", None)
        return None if report is None else pathlib.Path(report)

    def figures(self, table):
        from .game import COVERED

        streak = 0
        for result in table.recent_results:
            if result in COVERED or streak >= STREAK_SHOWN:
                break
            streak += 1
        return {"streak": streak}

    def problems(self, host):
        """The report's place, checked before the run is started, by the
        folder rule of the job's own files."""
        from standin_host import folder_rules

        report = self.report_path
        if report is None:
            return []
        problem = folder_rules.output_file_problem(f"the report {report}", report, host.data_dir)
        return [problem] if problem else []

    def finished(self, table, played):
        """The exact odds of the run's settings, and its report."""
        from standin_host import page_run

        from .odds_summary import odds_or_reason

        limit = table.max_bets(page_run.CASINO, page_run.TABLE)[0]
        odds, reason = odds_or_reason(played["base_unit"], played["balance"], played["goal"], played["max_loss"],
                                      played["option"], limit)
        figures = {"odds": None if odds is None else {key: float(value) for key, value in odds.items()},
                   "odds_note": None if reason is None else f"exact odds unavailable: {reason}"}
        if self.report_path is None:
            return dict(figures, report="no report")
        try:
            write_page_report(self.options, table, dict(played, odds=odds, odds_reason=reason, table_limit=limit))
        except Exception as error:  # noqa: BLE001 - the run itself is over and recorded
            return dict(figures, message=f"the report could not be written: {type(error).__name__}: {error}")
        return dict(figures, report="the run's report")


def write_page_report(args, table, played):
    """Writes the report of the page run at `table` to args.report (made
    whole in a temporary file beside it, then moved into place: never
    through a link) and returns its path."""
    from standin_host import page_run

    from .live_run import RunSettings, summary_of
    from .odds_summary import figures_or_reason
    from .report import ReportData, write_report
    from standin_host.simulated_table import SPIN_SECONDS

    limit = played["table_limit"]
    settings = RunSettings(base_unit=played["base_unit"], balance=played["balance"], goal=played["goal"],
                           max_loss=played["max_loss"], progression=played["option"], wait=played["wait"],
                           casino=page_run.CASINO, table=page_run.TABLE, currency=page_run.CURRENCY,
                           table_limit=limit, to=page_run.TO_ADDR)
    run = summary_of(table, settings, played["started"], played["table_started"], finished=True)
    shown = argparse.Namespace(**{**vars(args), "casino": settings.casino, "table": settings.table,
                                  "currency": settings.currency, "balance": settings.balance,
                                  "goal": settings.goal, "max_loss": settings.max_loss,
                                  "progression": settings.progression, "wait": settings.wait,
                                  "table_limit": limit})
    figures = None
    if played["odds"] is not None:
        figures, _ = figures_or_reason(settings.base_unit, settings.balance, settings.goal, settings.max_loss,
                                       settings.progression, limit, settings.wait, SPIN_SECONDS)
    data = ReportData(args=shown, seed=played["seed"], table=None, settings=settings, odds=played["odds"],
                      odds_reason=played["odds_reason"], goal_curve=[], runs=[run], complete=True, figures=figures,
                      spin_seconds=SPIN_SECONDS)
    return write_report(args.report, data)
