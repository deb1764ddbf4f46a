"""`tools/main --page`: the stand-in host's page in a browser, where Start
plays Didired at the simulated table through the saved form data, and the
main job's report of each finished run is served at /report."""

import argparse

from .paths import use_project_modules


def run_page(args):
    """Serves the page until Ctrl-C; the exit status (0 after Ctrl-C, 1
    when the page cannot be served, 2 for a port out of range)."""
    use_project_modules()
    from standin_host import page_server

    return page_server.serve(port=args.port, open_browser=not args.no_browser,
                             data_dir=getattr(args, "data_dir", None), seed=getattr(args, "seed", None),
                             report_writer=report_writer(args), report_path=getattr(args, "report", None),
                             stake_limit=getattr(args, "table_limit", None))


def report_writer(args):
    """The report of a page run, as the main job writes its own: the
    settings are the page's, not the command line's."""
    from standin_host import page_server

    def write(table, played):
        # Here, not at the start: a report that cannot be written is a
        # message on the page, after the run.
        from .live_run import RunSettings, summary_of
        from .report import ReportData, write_report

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
        return write_report(args.report, data)

    return write if getattr(args, "report", None) is not None else None
