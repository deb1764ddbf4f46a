"""--json PATH: every figure of the table of chip values and of the run's
exact odds, as JSON for scripts. Its path is checked with the report's
before any work (standin_host.folder_rules.output_file_problem: no folder,
no file of the host's, no link or hard link, nothing read-only); it is
written as the report is, whole in a new file beside it, then moved into
place, its missing folders made as the report's are.

With --runs it is written after the runs (after what was finished, when
interrupted), holding under "observed" their outcomes and means with 95 %
intervals beside the exact ones. A figure taken from simulated runs (where
the exact one is beyond the bounds) is named, with its interval, under its
figures' "simulated".

Numbers are JSON numbers; a figure that is not finite (a run that waits
for ever) is null; chances are fractions from 0 to 1; quantiles are keyed
by their level as text ("0.5")."""

import json
import math
import pathlib

from . import paths  # noqa: F401  (the stand-in host on the import path)
from .estimates import REPETITIONS
from .game import ESTIMATE_PROGRESSION, ESTIMATE_TABLE_LIMIT, OUTCOMES
from .intervals import mean_interval, wilson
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


def observed_outcomes(runs, odds, requested):
    """What the live runs of --runs did, beside the exact odds: each
    outcome's count and share with its 95 % interval and the exact chance,
    the means per run with theirs."""
    count = len(runs)
    outcomes = {}
    for name in OUTCOMES:
        seen = sum(run.outcome == name for run in runs)
        outcomes[name] = {"count": seen, "share": seen / count if count else None,
                          "interval": list(wilson(seen, count)) if count else None,
                          "exact": None if odds is None else odds[name]}
    means = {}
    for key, values in (("bets", [run.bets for run in runs]), ("staked", [run.staked_cents / 100 for run in runs]),
                        ("net", [run.run_change_cents / 100 for run in runs])):
        mean, low, high = mean_interval(values)
        means[key] = {"mean": mean, "interval": [low, high], "exact": None if odds is None else odds[key]}
    return {"runs": count, "requested": requested, "complete": count == requested, "outcomes": outcomes,
            "per_run": means}


def job_figures(args, seed, table, settings, odds, odds_reason, figures, both, targets, runs=None):
    """The JSON document of the job's figures; with `runs` (the finished
    runs of --runs) what they did."""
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
        "estimates": {"runs": REPETITIONS, "progression": ESTIMATE_PROGRESSION, "table_limit": ESTIMATE_TABLE_LIMIT},
        "chips": [] if table is None else [chip_entry(i, row, table) for i, row in enumerate(table.rows)],
        "target": None if targets is None else {"chance": args.target, "chips": targets},
    }
    if runs is not None:
        document["observed"] = observed_outcomes(runs, odds, args.runs)
    return plain(document)


def write_json(path, document):
    """Writes the document to `path` (new file beside it, then replace; a
    link in its place is replaced, never written through) and returns it."""
    text = json.dumps(document, indent=1, allow_nan=False) + "\n"
    path = pathlib.Path(path)
    path.parent.mkdir(parents=True, exist_ok=True)
    return safe_files.write_file(path, text.encode("utf-8"), mode=0o644)
