"""Where the host's records of the runs went, as printed lines."""

from .odds_summary import plural
from .options import shown


def record_lines(runs):
    """Lines for finished LiveRuns (at least one)."""
    records = runs[0].records
    lines = []
    for run in runs:
        for path, aside in run.records.set_aside:
            lines.append(f"  {shown(path)} was in another format (or its last line was cut): set aside as {shown(aside)}")
    first, last = runs[0].run_number, runs[-1].run_number
    numbers = f"run {first}" if len(runs) == 1 else f"runs {first} to {last}"
    lines.append(f"  records ({numbers}): {shown(records.records_file)} and {shown(records.balances_file)} "
                 f"(run, spin, balance)")
    emails = [run.email for run in runs if run.email is not None]
    if len(emails) == 1:
        lines.append(f"  report e-mail to {runs[0].settings.to}: {shown(emails[0])}")
    elif emails:
        lines.append(f"  {plural(len(emails), 'report e-mail')} to {runs[0].settings.to} in {shown(records.outbox)}")
    return lines
