"""The report: one self-contained HTML file with the run's figures and its
charts, drawn by matplotlib as SVG and embedded in the page (no scripts, no
files beside it)."""

import dataclasses
import datetime
import html
import io
import pathlib

import matplotlib

matplotlib.use("Agg")  # no screen needed; the figures are only saved
from matplotlib.figure import Figure  # noqa: E402
from matplotlib.ticker import MaxNLocator  # noqa: E402

from . import PROG  # noqa: E402
from . import paths  # noqa: E402,F401  (the stand-in host on the import path)
from .estimates import REPETITIONS  # noqa: E402
from .intervals import wilson  # noqa: E402
from .odds_summary import OUTCOMES  # noqa: E402
from standin_host import safe_files  # noqa: E402

COLOURS = {"Won": "#2e7d32", "Lost": "#c62828", "Table Limit": "#ef6c00", "Tied": "#757575"}
EXACT, ESTIMATE, CURVE = "#1565c0", "#ef6c00", "#d81b60"


@dataclasses.dataclass
class ReportData:
    args: object  # the checked options
    seed: int
    table: object  # estimates.ChipTable, or None when the job stopped before it
    settings: object  # live_run.RunSettings, or None
    odds: dict | None  # of the run played
    odds_reason: str | None
    goal_curve: list  # [(goal, chance)]
    runs: list  # finished live_run.LiveRun
    complete: bool = True
    partial: object = None  # the live_run.LiveRun stopped before its end, if any


# Texts from the settings (the currency, the casino) are shown as they are:
# never read as mathematics ("$...$") nor handed to TeX. Text objects take
# the setting when they are made, so it holds while a chart is made and
# drawn.
LITERAL_TEXT = {"text.parse_math": False, "text.usetex": False}


def svg_of(figure, name):
    """The figure as SVG text for inline use. Its ids are salted with the
    chart's name so that charts in one page never share one."""
    buffer = io.StringIO()
    with matplotlib.rc_context({"svg.hashsalt": name, "svg.fonttype": "none", **LITERAL_TEXT}):
        figure.savefig(buffer, format="svg", bbox_inches="tight", metadata={"Date": None})
    text = buffer.getvalue()
    return text[text.index("<svg"):]


def new_figure(width=7.5, height=3.6):
    figure = Figure(figsize=(width, height), layout="constrained")
    return figure, figure.add_subplot()


def chance_by_chip(table, currency):
    figure, axes = new_figure()
    positions = range(len(table.rows))
    labels = [str(row.chip) for row in table.rows]
    exact = [row.exact_won if row.exact is not None else 0.0 for row in table.rows]
    axes.bar(positions, exact, color=EXACT, alpha=0.75, label=f"exact ({table.progression}, table limit)")
    estimated = [(i, row) for i, row in enumerate(table.rows) if row.estimated]
    if estimated:
        xs = [i for i, _ in estimated]
        ys = [row.estimate for _, row in estimated]
        below = [max(0.0, row.estimate - row.interval[0]) for _, row in estimated]
        above = [max(0.0, row.interval[1] - row.estimate) for _, row in estimated]
        axes.errorbar(xs, ys, yerr=[below, above], fmt="o", color=ESTIMATE, capsize=4,
                      label=f"estimate, {REPETITIONS:,} runs of Martingale (95 %)")
    axes.set_xticks(list(positions), labels)
    axes.set_xlabel(f"chip value used as base unit ({currency})")
    axes.set_ylabel("chance of the goal (%)")
    axes.set_ylim(0, 100)
    axes.grid(axis="y", alpha=0.3)
    axes.legend(loc="upper right", fontsize="small")
    return figure


def outcomes_by_chip(table, currency):
    figure, axes = new_figure()
    rows = [row for row in table.rows if row.exact is not None]
    positions = list(range(len(rows)))
    bottom = [0.0] * len(rows)
    for name in OUTCOMES:
        shares = [100 * row.exact[name] for row in rows]
        axes.bar(positions, shares, bottom=bottom, color=COLOURS[name], label=name)
        bottom = [b + s for b, s in zip(bottom, shares)]
    axes.set_xticks(positions, [str(row.chip) for row in rows])
    axes.set_xlabel(f"chip value used as base unit ({currency})")
    axes.set_ylabel("exact chance (%)")
    axes.set_ylim(0, 100)
    axes.legend(loc="upper left", bbox_to_anchor=(1.0, 1.0), fontsize="small")
    return figure


def chance_by_goal(curve, goal, base_unit, currency):
    figure, axes = new_figure()
    goals = [aim for aim, _ in curve]
    chances = [100 * chance for _, chance in curve]
    axes.plot(goals, chances, color=EXACT, marker=".", label=f"exact, base unit {base_unit}")
    marked = [100 * chance for aim, chance in curve if aim == goal]
    if marked:
        axes.plot([goal], marked, "o", color=CURVE, markersize=8, label=f"the goal played, {goal} {currency}")
    axes.set_xlabel(f"goal ({currency})")
    axes.set_ylabel("chance of the goal (%)")
    axes.set_ylim(0, 100)
    axes.grid(alpha=0.3)
    axes.legend(loc="upper right", fontsize="small")
    return figure


def balance_curve(run, currency):
    figure, axes = new_figure()
    settings = run.settings
    axes.plot(run.spins, run.balances, color=CURVE, linewidth=1.8, marker="." if len(run.spins) < 60 else None,
              label="balance")
    axes.axhline(settings.goal_line, color=COLOURS["Won"], linestyle="--", label=f"goal line {settings.goal_line}")
    axes.axhline(settings.loss_floor, color=COLOURS["Lost"], linestyle="--",
                 label=f"loss floor {settings.loss_floor}")
    axes.axhline(settings.balance, color="#9e9e9e", linestyle=":", label=f"start {settings.balance}")
    axes.xaxis.set_major_locator(MaxNLocator(integer=True))
    axes.set_xlabel("spin")
    axes.set_ylabel(f"balance ({currency})")
    axes.grid(alpha=0.3)
    axes.legend(loc="upper left", bbox_to_anchor=(1.0, 1.0), fontsize="small")
    return figure


def final_balances(runs, currency):
    figure, axes = new_figure()
    finals = [run.end_balance for run in runs]
    distinct = sorted(set(finals))
    if len(distinct) <= 40:
        counts = [finals.count(value) for value in distinct]
        axes.bar(distinct, counts, width=max((distinct[-1] - distinct[0]) / 80, 0.01) if len(distinct) > 1 else 0.5,
                 color=EXACT)
    else:
        axes.hist(finals, bins=40, color=EXACT)
    settings = runs[0].settings
    axes.axvline(settings.goal_line, color=COLOURS["Won"], linestyle="--", label=f"goal line {settings.goal_line}")
    axes.axvline(settings.loss_floor, color=COLOURS["Lost"], linestyle="--",
                 label=f"loss floor {settings.loss_floor}")
    axes.set_xlabel(f"final balance ({currency})")
    axes.set_ylabel("runs")
    axes.legend(loc="upper left", fontsize="small")
    return figure


def observed_against_exact(runs, odds):
    figure, axes = new_figure()
    count = len(runs)
    positions = list(range(len(OUTCOMES)))
    observed = [100 * sum(run.outcome == name for run in runs) / count for name in OUTCOMES]
    intervals = [wilson(sum(run.outcome == name for run in runs), count) for name in OUTCOMES]
    below = [max(0.0, o - 100 * low) for o, (low, _) in zip(observed, intervals)]
    above = [max(0.0, 100 * high - o) for o, (_, high) in zip(observed, intervals)]
    axes.bar([p - 0.2 for p in positions], observed, width=0.4, yerr=[below, above], capsize=4, color=ESTIMATE,
             label=f"observed in {count:,} runs (95 %)")
    if odds is not None:
        axes.bar([p + 0.2 for p in positions], [100 * odds[name] for name in OUTCOMES], width=0.4, color=EXACT,
                 label="exact")
    axes.set_xticks(positions, OUTCOMES)
    axes.set_ylabel("share of runs (%)")
    axes.set_ylim(0, 100)
    axes.grid(axis="y", alpha=0.3)
    axes.legend(loc="upper right", fontsize="small")
    return figure


def charts(data):
    """[(id, title, caption, figure)] of everything the data has."""
    currency = data.args.currency
    found = []
    if data.table is not None:
        found.append(("chance-by-chip", "Chance of the goal by chip value",
                      "Bars: the exact chance of the run that would be played with each chip value. Dots: the "
                      f"strategy's own estimates ({REPETITIONS:,} simulated runs of Martingale without a table "
                      "limit) with their 95 % intervals.", chance_by_chip(data.table, currency)))
        if any(row.exact is not None for row in data.table.rows):
            found.append(("outcomes-by-chip", "How runs end, by chip value",
                          "The exact chances of the four outcomes.", outcomes_by_chip(data.table, currency)))
    if data.goal_curve:
        found.append(("chance-by-goal", "Chance of the goal against the goal",
                      "Exact, for the base unit played: aiming lower wins more often.",
                      chance_by_goal(data.goal_curve, data.args.goal, data.settings.base_unit, currency)))
    if data.runs:
        found.append(("balance-curve", "The live run's balance" if len(data.runs) == 1 else "The first run's balance",
                      "The balance at every bet, with the goal line and the loss floor.",
                      balance_curve(data.runs[0], currency)))
    if len(data.runs) > 1:
        found.append(("final-balances", "Final balances", f"Where {len(data.runs):,} live runs ended.",
                      final_balances(data.runs, currency)))
        found.append(("observed-shares", "Observed against exact",
                      "The share of each outcome in the live runs, with its 95 % interval, beside the exact chance.",
                      observed_against_exact(data.runs, data.odds)))
    return found


STYLE = """
body { font-family: system-ui, sans-serif; margin: 2rem auto; max-width: 60rem; padding: 0 1rem; color: #212121; }
h1 { font-size: 1.6rem; } h2 { font-size: 1.2rem; margin-top: 2rem; }
table { border-collapse: collapse; font-variant-numeric: tabular-nums; }
th, td { padding: 0.2rem 0.7rem; border-bottom: 1px solid #e0e0e0; text-align: right; }
th:first-child, td:first-child, .text { text-align: left; }
figure { margin: 1rem 0; } figure svg { max-width: 100%; height: auto; }
figcaption { color: #616161; font-size: 0.9rem; }
.note { color: #b71c1c; }
"""


def settings_table(data):
    args = data.args
    rows = [("casino, table", f"{args.casino}, {args.table}"), ("currency", args.currency),
            ("balance", args.balance), ("goal", f"{args.goal} (goal line {args.balance + args.goal})"),
            ("loss limit", f"{args.max_loss} (loss floor {args.balance - args.max_loss})"),
            ("progression", args.progression), ("wait before each bet", f"{args.wait} misses in a row"),
            ("table limit", f"{args.table_limit} per number"), ("seed", data.seed)]
    if data.settings is not None:
        rows.insert(5, ("base unit played", data.settings.base_unit))
    body = "".join(f"<tr><th>{html.escape(str(k))}</th><td class='text'>{html.escape(str(v))}</td></tr>"
                   for k, v in rows)
    return f"<table>{body}</table>"


def chips_table(table):
    head = "<tr><th>chip</th><th>estimate</th><th>95 % interval</th><th>exact</th><th class='text'>notes</th></tr>"
    body = []
    for index, row in enumerate(table.rows):
        interval = "not simulated" if row.interval is None else f"{row.interval[0]:.2f}–{row.interval[1]:.2f} %"
        exact = "–" if row.exact is None else f"{row.exact_won:.2f} %"
        notes = [text for flag, text in ((index == table.pick, "the strategy's pick"),
                                         (index == table.exact_best, "exact best")) if flag]
        notes += [f"no bet: {row.no_bet_reason}"] if row.no_bet_reason else []
        notes += [f"not estimated: {row.skip_reason}"] if row.skip_reason and not row.no_bet_reason else []
        body.append(f"<tr><td>{html.escape(str(row.chip))}</td><td>{row.estimate:.2f} %</td><td>{interval}</td>"
                    f"<td>{exact}</td><td class='text'>{html.escape('; '.join(notes))}</td></tr>")
    return f"<table>{head}{''.join(body)}</table>"


def odds_table(odds, currency):
    cells = "".join(f"<tr><th>{name}</th><td>{100 * odds[name]:.2f} %</td></tr>" for name in OUTCOMES)
    cells += (f"<tr><th>bets per run</th><td>{odds['bets']:,.2f}</td></tr>"
              f"<tr><th>staked per run</th><td>{odds['staked']:,.2f} {html.escape(currency)}</td></tr>"
              f"<tr><th>result per run</th><td>{odds['net']:+,.2f} {html.escape(currency)}</td></tr>")
    return f"<table>{cells}</table>"


def render(data, with_charts=True):
    interrupted = ("" if data.complete else " <span class='note'>Interrupted: the figures cover what was done"
                   + ("" if with_charts else "; no charts are drawn for an interrupted job") + ".</span>")
    parts = ["<h1>Didired at the simulated table</h1>",
             f"<p>Made {datetime.datetime.now():%d/%m/%Y %H:%M} by {html.escape(PROG)}.{interrupted}</p>",
             "<h2>Settings</h2>", settings_table(data)]
    if data.table is not None:
        parts += ["<h2>Chip values</h2>", chips_table(data.table)]
    if data.odds is not None:
        parts += ["<h2>Exact odds of the run played</h2>", odds_table(data.odds, data.args.currency)]
    elif data.odds_reason:
        parts += ["<h2>Exact odds of the run played</h2>",
                  f"<p class='note'>Unavailable: {html.escape(data.odds_reason)}</p>"]
    if data.runs:
        run = data.runs[0]
        if len(data.runs) == 1:
            parts += ["<h2>The live run</h2>",
                      f"<p>Outcome <strong>{html.escape(str(run.outcome))}</strong>: balance {run.start_balance} → "
                      f"{run.end_balance} {html.escape(data.args.currency)} after {run.bets} bets in "
                      f"{run.table_spins} spins of the table ({html.escape(str(run.total_time))}).</p>"]
        else:
            parts += ["<h2>The live runs</h2>", f"<p>{len(data.runs):,} runs played.</p>"]
    if data.partial is not None:
        run = data.partial
        staked = run.staked_cents + run.unsettled_cents
        parts += ["<h2>The run stopped before its end</h2>",
                  f"<p>{run.table_spins} spins of the table, staked {staked / 100:,.2f}, paid out "
                  f"{run.paid_cents / 100:,.2f}: balance {run.start_balance} → {run.end_balance} "
                  f"{html.escape(data.args.currency)}; not recorded by the host.</p>"]
    if with_charts:
        with matplotlib.rc_context(LITERAL_TEXT):
            for chart_id, title, caption, figure in charts(data):
                parts.append(f"<h2>{html.escape(title)}</h2><figure class='chart' id='{chart_id}'>"
                             f"{svg_of(figure, chart_id)}<figcaption>{html.escape(caption)}</figcaption></figure>")
    return ("<!DOCTYPE html>\n<html lang='en'><head><meta charset='utf-8'>"
            "<meta name='viewport' content='width=device-width, initial-scale=1'>"
            "<link rel='icon' href='data:,'><title>Didired report</title>"
            f"<style>{STYLE}</style></head><body>{''.join(parts)}</body></html>\n")


def write_report(path, data, charts=True):
    """Writes the report to `path` and returns the path: made whole in a
    new file of its own beside it (never through a link, never over
    another file), then moved into place. Interrupted, it leaves nothing
    behind. `charts`: False leaves out the charts (they take seconds)."""
    path = pathlib.Path(path)
    path.parent.mkdir(parents=True, exist_ok=True)
    text = render(data, charts)
    # A page for anyone to read, as a new file would be (safe_files.write_file:
    # a temporary file opened O_CREAT|O_EXCL|O_NOFOLLOW beside it, then
    # os.replace; removed when interrupted).
    return safe_files.write_file(path, text.encode("utf-8"), mode=0o644)
