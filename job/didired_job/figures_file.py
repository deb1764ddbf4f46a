"""--json PATH: every figure of the table of chip values and of the run's
exact odds, as JSON for scripts. Its path is checked with the report's
before any work (standin_host.folder_rules.output_file_problem: no folder,
no file of the host's, no link or hard link, nothing read-only); it is
written as the report is, whole in a new file beside it, then moved into
place, its missing folders made as the report's are.

Numbers are JSON numbers; a figure that is not finite (a run that waits
for ever) is null; chances are fractions from 0 to 1; quantiles are keyed
by their level as text ("0.5")."""

import json
import math
import pathlib

from . import paths  # noqa: F401  (the stand-in host on the import path)
from .estimates import REPETITIONS
from standin_host import safe_files

FORMAT = 1  # the layout's version, raised when a key changes meaning


def plain(value):
    """JSON-ready: dict keys as text, tuples as lists, non-finite floats null."""
    if isinstance(value, dict):
        return {str(key): plain(item) for key, item in value.items()}
    if isinstance(value, (list, tuple)):
        return [plain(item) for item in value]
    if isinstance(value, float) and not math.isfinite(value):
        return None
    return value


def chip_entry(index, row, table):
    return {
        "chip": row.chip,
        "estimate": row.estimate / 100,
        "estimate_interval": None if row.interval is None else [row.interval[0] / 100, row.interval[1] / 100],
        "estimated": row.estimated,
        "not_estimated": row.skip_reason,
        "no_bet": row.no_bet_reason,
        "exact": None if row.exact is None or row.no_bet_reason else dict(row.exact),
        "exact_reason": row.exact_reason,
        "strategy_pick": index == table.pick,
        "exact_best": index == table.exact_best,
    }


def job_figures(args, seed, table, settings, odds, odds_reason, figures, both, targets):
    """The JSON document of the job's figures."""
    document = {
        "format": FORMAT,
        "settings": {
            "casino": args.casino, "table": args.table, "currency": args.currency, "balance": args.balance,
            "goal": args.goal, "max_loss": args.max_loss, "goal_line": round(args.balance + args.goal, 2),
            "loss_floor": round(args.balance - args.max_loss, 2), "progression": args.progression, "wait": args.wait,
            "table_limit": args.table_limit, "base_unit": None if settings is None else settings.base_unit,
            "seed": seed, "runs": args.runs,
        },
        "run": {"odds": None if odds is None else dict(odds), "odds_reason": odds_reason, "figures": figures},
        "progressions": {name: (value if isinstance(value, dict) else {"reason": value})
                         for name, value in (both or {}).items()},
        "estimates": {"runs": REPETITIONS, "progression": "Martingale", "table_limit": None},
        "chips": [] if table is None else [chip_entry(i, row, table) for i, row in enumerate(table.rows)],
        "target": None if targets is None else {"chance": args.target, "chips": targets},
    }
    return plain(document)


def write_json(path, document):
    """Writes the document to `path` (new file beside it, then replace; a
    link in its place is replaced, never written through) and returns it."""
    text = json.dumps(document, indent=1, allow_nan=False) + "\n"
    path = pathlib.Path(path)
    path.parent.mkdir(parents=True, exist_ok=True)
    return safe_files.write_file(path, text.encode("utf-8"), mode=0o644)
