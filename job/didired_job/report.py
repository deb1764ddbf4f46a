"""The report: one self-contained HTML file with the run's figures and its
charts, drawn by matplotlib as SVG (charts.py) and embedded in the page (no
scripts, no files beside it). matplotlib is loaded only when a chart is
drawn."""

import dataclasses
import datetime
import html
import pathlib

from . import PROG
from . import paths  # noqa: F401  (the stand-in host on the import path)
from .chart_workers import ChartWorkers
from .estimates import REPETITIONS
from .game import ESTIMATES_PLAY, EVERY_PROGRESSION
from .intervals import mean_interval, wilson
from .odds_summary import OUTCOME_MEANINGS, OUTCOMES, duration_text, simulated_lines
from standin_host import safe_files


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
    goal_curve: object  # odds_summary.StepCurve against the goal (or empty)
    runs: list  # finished live_run.LiveRun
    complete: bool = True
    partial: object = None  # the live_run.LiveRun stopped before its end, if any
    figures: dict = None  # odds_summary.run_figures of the run played
    both: dict = None  # {progression: run_figures, or the reason there are none}
    loss_curves: dict = None  # {progression: odds_summary.StepCurve against the loss limit}
    targets: list = None  # odds_summary.target_rows of --target
    spin_seconds: float = 30.0  # a spin of the table


def chart(*args, **keywords):
    from .charts import Chart  # matplotlib loads with the first chart drawn

    return Chart(*args, **keywords)


def no_bet_notes(drawn, rows):
    """"no bet" written over the chip values whose run ends before its first bet."""
    for position, row in enumerate(rows):
        if row.no_bet_reason:
            drawn.note(position, 50, "no bet", vertical=True)


def chance_by_chip(table, currency):
    drawn = chart(f"chip value used as base unit ({currency})", "chance of the goal (%)", ylim=(0, 100),
                  categories=[str(row.chip) for row in table.rows])
    positions = list(range(len(table.rows)))
    exact = [row.exact_won if row.exact is not None and not row.no_bet_reason else 0.0 for row in table.rows]
    drawn.bars(positions, exact, colour=EXACT, opacity=0.75, label=f"exact ({table.progression})")
    no_bet_notes(drawn, table.rows)
    estimated = [(i, row) for i, row in enumerate(table.rows) if row.estimated]
    if estimated:
        drawn.error_bars([i for i, _ in estimated], [row.estimate for _, row in estimated],
                         [row.interval[0] for _, row in estimated], [row.interval[1] for _, row in estimated],
                         colour=ESTIMATE, label=f"estimate, {REPETITIONS:,} runs (95 %)")
    return drawn


def outcomes_by_chip(table, currency):
    rows = [row for row in table.rows if row.exact is not None or row.no_bet_reason]
    drawn = chart(f"chip value used as base unit ({currency})", "exact chance (%)", ylim=(0, 100),
                  categories=[str(row.chip) for row in rows])
    positions = list(range(len(rows)))
    bottom = [0.0] * len(rows)
    for name in OUTCOMES:
        shares = [0.0 if row.no_bet_reason else 100 * row.exact[name] for row in rows]
        drawn.bars(positions, shares, bottom=bottom, colour=COLOURS[name], label=name)
        bottom = [b + s for b, s in zip(bottom, shares)]
    no_bet_notes(drawn, rows)
    return drawn


PLAYED_MARK = "played-setting"  # the gid of the marker at the setting played, in the SVG


def mark_played(drawn, curve, what):
    """The marker at the setting played: the run's own printed chance."""
    if curve.played is not None:
        amount, chance = curve.played
        drawn.points([amount], [100 * chance], colour=CURVE, size=7, gid=PLAYED_MARK,
                     label=f"{what} played, {amount}: {100 * chance:.2f} %")


def chance_by_goal(curve, base_unit, currency):
    drawn = chart(f"goal ({currency})", "chance of reaching the goal (%)", ylim=(0, 100))
    drawn.steps([(aim, 100 * chance) for aim, chance in curve.points], curve.settled, colour=EXACT,
                label=f"exact, base unit {base_unit}", unsettled_label="its steps lie in the shade")
    mark_played(drawn, curve, "the goal")
    return drawn


def balance_curve(run, currency):
    settings = run.settings
    drawn = chart("bets placed", f"balance ({currency})", integer_x=True)
    drawn.line(run.spins, run.balances, colour=CURVE, marker=len(run.spins) < 60, label="balance")
    drawn.hline(settings.goal_line, colour=COLOURS["Won"], label=f"goal line {settings.goal_line}")
    drawn.hline(settings.loss_floor, colour=COLOURS["Lost"], label=f"loss floor {settings.loss_floor}")
    drawn.hline(settings.balance, colour="#9e9e9e", dash=":", label=f"start {settings.balance}")
    return drawn


def chance_by_loss_limit(curves, played, base_unit, currency):
    drawn = chart(f"loss limit ({currency}), base unit {base_unit}", "chance of reaching the goal (%)",
                  ylim=(0, 100))
    colours = [EXACT, CURVE, ESTIMATE]
    for index, (option, curve) in enumerate(curves.items()):
        if curve:
            drawn.steps([(limit, 100 * chance) for limit, chance in curve.points], curve.settled,
                        colour=colours[index % 3], dash=["-", "--", ":"][index % 3], label=f"{option}, exact",
                        unsettled_label=f"{option}: its steps lie in the shade")
    if curves.get(played):
        mark_played(drawn, curves[played], f"the loss limit ({played})")
    return drawn


def shares_of(values):
    counts = {}
    for value in values:
        counts[value] = counts.get(value, 0) + 1
    return {value: n / len(values) for value, n in counts.items()}


def binned(masses, low, high, bins=40):
    """{value: chance} summed into `bins` equal bins over [low, high]: (centres, shares)."""
    width = (high - low) / bins or 1.0
    sums = [0.0] * bins
    for value, chance in masses.items():
        sums[min(bins - 1, max(0, int((value - low) / width)))] += chance
    return [low + (i + 0.5) * width for i in range(bins)], sums, width


def final_balances(figures, runs, settings, currency):
    """The exact distribution of final balances; beside it the observed one
    of the live runs (more than one)."""
    drawn = chart(f"final balance ({currency})", "share of runs (%)")
    exact = dict(figures["final_balances"]) if figures is not None else {}
    source = source_of(figures)
    observed = shares_of([float(run.end_balance) for run in runs]) if len(runs) > 1 else {}
    values = sorted(set(exact) | set(observed) | {float(settings.goal_line), float(settings.loss_floor)})
    low, high = values[0], values[-1]
    if len(set(exact) | set(observed)) <= 60:
        width = max((high - low) / 90, 0.01)
        shift = width / 2 if observed else 0.0
        if exact:
            drawn.bars([v - shift for v in exact], [100 * p for p in exact.values()], width=width, colour=EXACT,
                       label=source)
        if observed:
            drawn.bars([v + shift for v in observed], [100 * p for p in observed.values()], width=width,
                       colour=ESTIMATE, label=f"observed, {len(runs):,} runs")
    else:
        if exact:
            centres, sums, width = binned(exact, low, high)
            drawn.bars(centres, [100 * p for p in sums], width=width * 0.9, colour=EXACT, opacity=0.7,
                       label=source)
        if observed:
            centres, sums, width = binned(observed, low, high)
            drawn.line([c - width / 2 for c in centres] + [centres[-1] + width / 2],
                       [100 * p for p in sums] + [100 * sums[-1]], colour=ESTIMATE, step=True,
                       label=f"observed, {len(runs):,} runs")
    drawn.vline(settings.goal_line, colour=COLOURS["Won"], label=f"goal line {settings.goal_line}")
    drawn.vline(settings.loss_floor, colour=COLOURS["Lost"], label=f"loss floor {settings.loss_floor}")
    return drawn


def source_of(figures):
    """Where a run's spread comes from, as its charts name it."""
    simulated = figures.get("simulated") if figures is not None else None
    return "exact" if not simulated else f"simulated, {simulated['runs']:,} runs of this run"


def session_length(figures, runs):
    """The chance that a run is over within n bets: the exact quantiles and
    mean, and the live runs' own curve."""
    drawn = chart("bets in the run", "share of runs ended within that many bets (%)", ylim=(0, 100),
                  integer_x=True)
    if figures is not None:
        # Three exact points of the curve; what lies between them is not known here, so nothing joins them.
        quantiles = sorted(figures["bets_quantiles"].items())
        drawn.points([n for _, n in quantiles], [100 * q for q, _ in quantiles], colour=EXACT,
                     label=f"{source_of(figures)}: median, 90 %, 99 %")
        drawn.vline(figures["bets"], colour=EXACT, dash=":", label=f"exact mean {figures['bets']:,.2f}")
    if runs:
        bets = sorted(run.bets for run in runs)
        xs = sorted(set(bets))
        shares = [100 * sum(b <= x for b in bets) / len(bets) for x in xs] if len(xs) < 400 else None
        if shares is None:
            step = max(1, len(bets) // 200)
            xs = bets[::step] + [bets[-1]]
            shares = [100 * (i * step + 1) / len(bets) for i in range(len(xs) - 1)] + [100.0]
        drawn.line([0] + xs, [0.0] + shares, colour=ESTIMATE, step=True,
                   label="the live run" if len(runs) == 1 else f"observed, {len(runs):,} runs")
    return drawn


def observed_against_exact(runs, odds):
    count = len(runs)
    drawn = chart("outcome", "share of runs (%)", ylim=(0, 100), categories=list(OUTCOMES))
    positions = list(range(len(OUTCOMES)))
    seen = [sum(run.outcome == name for run in runs) for name in OUTCOMES]
    intervals = [wilson(n, count) for n in seen]
    drawn.bars([p - 0.2 for p in positions], [100 * n / count for n in seen], width=0.4, colour=ESTIMATE,
               label=f"observed, {count:,} runs (95 %)")
    drawn.error_bars([p - 0.2 for p in positions], [100 * n / count for n in seen],
                     [100 * low for low, _ in intervals], [100 * high for _, high in intervals], colour="#424242")
    if odds is not None:
        drawn.bars([p + 0.2 for p in positions], [100 * odds[name] for name in OUTCOMES], width=0.4, colour=EXACT,
                   label="exact")
    return drawn


def charts(data):
    """[(id, title, caption, chart)] of everything the data has."""
    currency = data.args.currency
    found = []
    if data.table is not None:
        found.append(("chance-by-chip", "Chance of the goal by chip value",
                      "Bars: the exact chance of the run that would be played with each chip value (\"no bet\": "
                      "the run would end before its first bet, and is not played). Dots: the strategy's own "
                      f"estimates ({REPETITIONS:,} simulated runs of {ESTIMATES_PLAY}) with their "
                      "95 % intervals.", chance_by_chip(data.table, currency)))
        if any(row.exact is not None for row in data.table.rows):
            found.append(("outcomes-by-chip", "How runs end, by chip value",
                          "The exact chances of the four outcomes (\"no bet\": not played).",
                          outcomes_by_chip(data.table, currency)))
    if data.goal_curve:
        found.append(("chance-by-goal", "Chance of the goal against the goal",
                      "Exact, for the base unit played: aiming lower wins more often. The chance moves only where "
                      "a cent more changes a run: each step is drawn at its cent (a shaded box: the job's time for "
                      "the curve ran out before the steps within it were located; the curve lies in it). The dot: the goal played, at the run's own "
                      "chance.", chance_by_goal(data.goal_curve, data.settings.base_unit, currency)))
    if data.loss_curves and any(data.loss_curves.values()):
        found.append(("chance-by-loss-limit", "Chance of the goal against the loss limit",
                      f"Exact, for the base unit played, {EVERY_PROGRESSION}: a looser loss limit never lowers the "
                      "chance. Each step is drawn at its cent (a shaded box: steps not located within the job's time "
                      "for the curve; the curve lies in it). The dot: the loss limit played, at the run's own chance.",
                      chance_by_loss_limit(data.loss_curves, data.args.progression, data.settings.base_unit,
                                           currency)))
    if data.figures is not None or len(data.runs) > 1:
        observed = f", beside where {len(data.runs):,} live runs ended" if len(data.runs) > 1 else ""
        found.append(("final-balances", "Final balances",
                      f"The {'exact' if source_of(data.figures) == 'exact' else 'simulated'} distribution of the "
                      f"run's final balance{observed}.",
                      final_balances(data.figures, data.runs, data.settings, currency)))
    if data.figures is not None or data.runs:
        found.append(("session-length", "The session's length",
                      "How many bets a run takes: the exact quantiles and mean, with the live run(s).",
                      session_length(data.figures, data.runs)))
    if data.runs:
        found.append(("balance-curve", "The live run's balance" if len(data.runs) == 1 else "The first run's balance",
                      "The balance after every bet, with the goal line and the loss floor.",
                      balance_curve(data.runs[0], currency)))
    if len(data.runs) > 1:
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
        exact = "no bet" if row.no_bet_reason else "–" if row.exact is None else f"{row.exact_won:.2f} %"
        notes = [text for flag, text in ((index == table.pick, "the strategy's pick"),
                                         (index == table.exact_best, "exact best")) if flag]
        notes += [f"no bet: {row.no_bet_reason}"] if row.no_bet_reason else []
        notes += [f"not estimated: {row.skip_reason}"] if row.skip_reason and not row.no_bet_reason else []
        body.append(f"<tr><td>{html.escape(str(row.chip))}</td><td>{row.estimate:.2f} %</td><td>{interval}</td>"
                    f"<td>{exact}</td><td class='text'>{html.escape('; '.join(notes))}</td></tr>")
    return f"<table>{head}{''.join(body)}</table>"


def table_of(head, rows, text_columns=()):
    """An HTML table; the columns in `text_columns` are read as text (left-aligned)."""
    cells = "".join(f"<th{' class=text' if i in text_columns else ''}>{html.escape(str(h))}</th>"
                    for i, h in enumerate(head))
    body = "".join("<tr>" + "".join(f"<td{' class=text' if i in text_columns else ''}>{html.escape(str(v))}</td>"
                                    for i, v in enumerate(row)) + "</tr>" for row in rows)
    return f"<table><tr>{cells}</tr>{body}</table>"


def odds_table(odds, currency, figures=None):
    outcomes = [[name, f"{100 * odds[name]:.2f} %",
                 "–" if figures is None or figures["outcomes"][name]["mean_net"] is None
                 else f"{figures['outcomes'][name]['mean_net']:+,.2f} {currency}", OUTCOME_MEANINGS[name]]
                for name in OUTCOMES]
    parts = [table_of(["outcome", "exact chance", "mean net", "what it means"], outcomes, text_columns=(3,))]
    means = [["bets per run", f"{odds['bets']:,.2f}"], ["staked per run", f"{odds['staked']:,.2f} {currency}"],
             ["result per run", f"{odds['net']:+,.2f} {currency}"]]
    if figures is not None:
        means += [["standard deviation of the net", f"{figures['net_sd']:,.2f} {currency}"],
                  ["standard deviation of the bets", f"{figures['bets_sd']:,.2f}"],
                  ["ended at the loss floor (to the cent)", f"{100 * figures['at_loss_floor']:.2f} %"]]
        means += [[f"final balance, {100 * q:g} % quantile", f"{value:,.2f} {currency}"]
                  for q, value in figures["final_balance_quantiles"].items()]
        means += [[f"bets, {100 * q:g} % quantile", f"{n:,} (at the table {duration_text(figures['table_seconds'][q])})"]
                  for q, n in figures["bets_quantiles"].items()]
        means += [["time at the table per run", duration_text(figures["table_seconds"]["mean"])]]
    parts.append(table_of(["measure", "exact" if figures is None or not figures.get("simulated")
                           else "exact (the spread, the quantiles and the mean nets simulated)"], means))
    if figures is not None:
        parts += [f"<p class='note'>{html.escape(line.strip())}</p>"
                  for line in simulated_lines(figures["progression"], figures, currency)]
    return "".join(parts)


def both_table(both, currency):
    names = list(both)
    rows = []

    def row(label, cell):
        rows.append([label] + ["–" if isinstance(both[n], str) else cell(both[n]) for n in names])

    for outcome in OUTCOMES:
        row(outcome, lambda f, o=outcome: f"{100 * f['outcomes'][o]['chance']:.2f} %")
    row("net per run", lambda f: f"{f['net']:+,.2f} {currency}")
    row("standard deviation, net", lambda f: f"{f['net_sd']:,.2f} {currency}")
    row("staked per run", lambda f: f"{f['staked']:,.2f} {currency}")
    row("bets per run", lambda f: f"{f['bets']:,.2f}")
    row("bets, median / 90 % / 99 %", lambda f: " / ".join(f"{n:,}" for n in f["bets_quantiles"].values()))
    row("ended at the loss floor", lambda f: f"{100 * f['at_loss_floor']:.2f} %")
    notes = [line.strip() for name in names if not isinstance(both[name], str)
             for line in simulated_lines(name, both[name], currency)]
    return table_of([""] + [f"{n} *" if not isinstance(both[n], str) and both[n].get("simulated") else n
                             for n in names], rows) + "".join(f"<p class='note'>{html.escape(note)}</p>"
                                                               for note in notes)


def targets_table(targets, currency):
    rows = [[row["chip"], "none" if row["loss_limit"] is None else f"{row['loss_limit']:,.2f} {currency}",
             "–" if row["chance"] is None else f"{100 * row['chance']:.2f} %",
             "–" if row["net"] is None else f"{row['net']:+,.2f} {currency}",
             "–" if row["bets"] is None else f"{row['bets']:,.2f}",
             row["reason"] or duration_text(row["table_seconds"])] for row in targets]
    return table_of(["chip", "smallest loss limit", "exact chance", "net per run", "bets per run",
                     "at the table"], rows, text_columns=(5,))


def means_table(runs, odds, currency):
    """The terminal's table of many runs: observed (95 %) against exact."""
    count, rows = len(runs), []
    for name in OUTCOMES:
        seen = sum(run.outcome == name for run in runs)
        low, high = wilson(seen, count)
        rows.append([name, f"{100 * seen / count:.2f} % ({100 * low:.2f}–{100 * high:.2f})",
                     "–" if odds is None else f"{100 * odds[name]:.2f} %"])
    for label, key, values, unit in (("bets per run", "bets", [run.bets for run in runs], ""),
                                     ("staked per run", "staked", [run.staked_cents / 100 for run in runs],
                                      f" {currency}"),
                                     ("net per run", "net", [run.run_change_cents / 100 for run in runs],
                                      f" {currency}")):
        mean, low, high = mean_interval(values)
        rows.append([label, f"{mean:,.2f}{unit} ({low:,.2f} to {high:,.2f})",
                     "–" if odds is None else f"{odds[key]:,.2f}{unit}"])
    return table_of(["", f"observed in {count:,} runs (95 %)", "exact"], rows)


def render(data, with_charts=True, workers=None):
    interrupted = ("" if data.complete else " <span class='note'>Interrupted: the figures cover what was done"
                   + ("" if with_charts else "; no charts are drawn for an interrupted job") + ".</span>")
    parts = ["<h1>Didired at the simulated table</h1>",
             f"<p>Made {datetime.datetime.now():%d/%m/%Y %H:%M} by {html.escape(PROG)}.{interrupted}</p>",
             "<h2>Settings</h2>", settings_table(data)]
    if data.table is not None:
        parts += ["<h2>Chip values</h2>", f"<p>The strategy's estimates: {REPETITIONS:,} simulated runs of "
                  f"{ESTIMATES_PLAY} for each chip value (its search's own, not the run played); "
                  "exact: the run that would be played with the chip.</p>", chips_table(data.table)]
    if data.targets:
        parts += [f"<h2>The smallest loss limit for a {100 * data.args.target:g} % chance</h2>",
                  targets_table(data.targets, data.args.currency)]
    if data.odds is not None:
        parts += ["<h2>Exact odds of the run played</h2>",
                  f"<p>Chance of the goal <strong>{100 * data.odds['Won']:.2f} %</strong> ({html.escape(str(data.args.progression))}, "
                  f"base unit {html.escape(str(data.settings.base_unit))}, table limit "
                  f"{html.escape(str(data.args.table_limit))} per number).</p>",
                  odds_table(data.odds, data.args.currency, data.figures)]
        if data.both:
            parts += ["<h2>Both progressions, the same settings</h2>", both_table(data.both, data.args.currency)]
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
            parts += ["<h2>The live runs</h2>", f"<p>{len(data.runs):,} runs played.</p>",
                      means_table(data.runs, data.odds, data.args.currency)]
    if data.partial is not None:
        run = data.partial
        staked = run.staked_cents + run.unsettled_cents
        parts += ["<h2>The run stopped before its end</h2>",
                  f"<p>{run.table_spins} spins of the table, staked {staked / 100:,.2f}, paid out "
                  f"{run.paid_cents / 100:,.2f}: balance {run.start_balance} → {run.end_balance} "
                  f"{html.escape(data.args.currency)}; not recorded by the host.</p>"]
    if with_charts:
        found = charts(data)
        drawing = workers if workers is not None else ChartWorkers(count=0)
        svgs = drawing.draw([(drawn, chart_id, title) for chart_id, title, _, drawn in found])
        for (chart_id, title, caption, _), svg in zip(found, svgs):
            parts.append(f"<h2>{html.escape(title)}</h2><figure class='chart' id='{chart_id}'>"
                         f"{svg}<figcaption>{html.escape(caption)}</figcaption></figure>")
    return ("<!DOCTYPE html>\n<html lang='en'><head><meta charset='utf-8'>"
            "<meta name='viewport' content='width=device-width, initial-scale=1'>"
            "<link rel='icon' href='data:,'><title>Didired report</title>"
            f"<style>{STYLE}</style></head><body>{''.join(parts)}</body></html>\n")


def write_report(path, data, charts=True, workers=None):
    """Writes the report to `path` and returns the path: made whole in a
    new file of its own beside it (never through a link, never over
    another file), then moved into place. Interrupted, it leaves nothing
    behind. `charts`: False leaves out the charts (they take seconds);
    `workers`: the ChartWorkers that draw them (else this process does)."""
    path = pathlib.Path(path)
    path.parent.mkdir(parents=True, exist_ok=True)
    text = render(data, charts, workers)
    # A page for anyone to read, as a new file would be (safe_files.write_file:
    # a temporary file opened O_CREAT|O_EXCL|O_NOFOLLOW beside it, then
    # os.replace; removed when interrupted).
    return safe_files.write_file(path, text.encode("utf-8"), mode=0o644)
