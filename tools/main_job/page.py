"""`tools/main --page`: the stand-in host's page in a browser, where Start
plays Didired at the simulated table through the saved form data, and the
main job's report of each finished run is served at /report. What the page
may play is decided by the main job's own rule set, as on the command
line."""

import argparse
import functools
import pathlib

from .paths import use_project_modules

PROG = "tools/main"


def run_page(args):
    """Serves the page until Ctrl-C; the exit status (0 after Ctrl-C, 1
    when the page cannot be served, 2 for a port out of range). Errors are
    one line each, "tools/main: error: ..."."""
    use_project_modules()
    from standin_host import page_server

    return page_server.serve(port=args.port, open_browser=not args.no_browser,
                             data_dir=getattr(args, "data_dir", None), seed=getattr(args, "seed", None),
                             report_writer=report_writer(args), report_path=getattr(args, "report", None),
                             stake_limit=getattr(args, "table_limit", None), rules=play_rules(), prog=PROG)


def play_rules():
    """The main job's rule set (refusals(*, base_unit, balance, goal,
    max_loss, progression, wait, table_limit, chips) -> [reasons])."""
    try:
        from .play_rules import refusals
    except ImportError:  # a tree from before the rule set: the stand-in host's own bounds
        return None
    return refusals


def report_writer(args):
    """The report of a page run, as the main job writes its own, in the
    run's process: a picklable callable (the settings are the page's, not
    the command line's)."""
    if getattr(args, "report", None) is None:
        return None
    # Only plain values travel to the run's process.
    options = argparse.Namespace(**{name: value for name, value in vars(args).items()
                                    if value is None or isinstance(value, (bool, int, float, str, pathlib.Path))})
    return functools.partial(write_page_report, options)


def write_page_report(args, table, played):
    """Writes the report of the page run at `table` to args.report (made
    whole in a temporary file beside it, then moved into place: never
    through a link) and returns its path."""
    from standin_host import page_server, safe_files

    from .live_run import RunSettings, summary_of
    from .report import ReportData, render

    limit = table.max_bets(page_server.CASINO, page_server.TABLE)[0]
    settings = RunSettings(base_unit=played["base_unit"], balance=played["balance"], goal=played["goal"],
                           max_loss=played["max_loss"], progression=played["option"], wait=played["wait"],
                           casino=page_server.CASINO, table=page_server.TABLE, currency=page_server.CURRENCY,
                           table_limit=limit, to=page_server.TO_ADDR)
    run = summary_of(table, settings, played["started"], played["table_started"], finished=True)
    shown = argparse.Namespace(**{**vars(args), "casino": settings.casino, "table": settings.table,
                                  "currency": settings.currency, "balance": settings.balance,
                                  "goal": settings.goal, "max_loss": settings.max_loss,
                                  "progression": settings.progression, "wait": settings.wait,
                                  "table_limit": limit})
    note = played["odds_note"]
    data = ReportData(args=shown, seed=played["seed"], table=None, settings=settings, odds=played["odds"],
                      odds_reason=note.removeprefix("exact odds unavailable: ") if note else None,
                      goal_curve=[], runs=[run], complete=True)
    path = pathlib.Path(args.report)
    safe_files.make_private_folder(path.parent)
    return safe_files.write_file(path, render(data).encode("utf-8"), mode=0o644)
