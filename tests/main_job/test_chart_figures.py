"""The charts say what the printed figures say: the chance of the goal
against the goal and against the loss limit is a step function of whole
cents, drawn as steps at the cents where it changes, and the marker at the
setting played stands at the run's printed chance."""

import os
import random
import re
import xml.etree.ElementTree as ElementTree

import pytest

from didired_job.odds_summary import SAME_STEP, goal_curve, loss_limit_curve

didired_odds = pytest.importorskip("didired_odds", reason="the exact-odds module is not built")

SVG = "{http://www.w3.org/2000/svg}"
# A curve's time budget is on the clock: several times wider under the
# sanitizers (tools/test --sanitize), where every solve is slower.
SLOWER = 5 if os.environ.get("DIDIRED_PRELOAD") else 1


def box_of(root):
    """(top, bottom) of the plot area in the SVG's units (its path: M x0 y0 L x1 y0 L x1 y1 L x0 y1 z)."""
    [area] = [group for group in root.iter(f"{SVG}g") if group.get("id") == "plot-area"]
    numbers = [float(n) for n in re.findall(r"-?\d+(?:\.\d+)?", area.find(f"{SVG}path").get("d"))]
    ys = numbers[1::2]
    return min(ys), max(ys)


def marked_percent(svg):
    """The played marker's height on the chart's 0 to 100 % axis."""
    root = ElementTree.fromstring(svg)
    [marker] = [group for group in root.iter(f"{SVG}g") if group.get("id") == "played-setting"]
    [use] = list(marker.iter(f"{SVG}use"))
    top, bottom = box_of(root)
    return 100 * (bottom - float(use.get("y"))) / (bottom - top)


@pytest.mark.parametrize("options, option, limit", [
    (["--seed", "7"], "Martingale", 500),
    (["--seed", "7", "--progression", "Fibonacci", "--base-unit", "0.5"], "Fibonacci", 500),
    (["--seed", "2", "--balance", "200", "--goal", "25", "--max-loss", "120", "--table-limit", "20"],
     "Martingale", 20),
    # A run whose own solve is priced beyond the curve's time: the marker is the printed chance all the same.
    (["--seed", "7", "--balance", "1000", "--goal", "100", "--max-loss", "500", "--progression", "Fibonacci",
      "--base-unit", "0.1"], "Fibonacci", 500),
])
def test_the_marker_stands_at_the_printed_chance(run_main, tmp_path, options, option, limit):
    done = run_main("--no-window", *options)
    assert done.returncode == 0, done.stderr
    printed = re.search(r"^the run played: exact chance of the goal ([\d.]+) % \(\w+, base unit ([\d.]+) ",
                        done.stdout, re.MULTILINE)
    chance = float(printed.group(1))
    page = (tmp_path / "host-data" / "report.html").read_text(encoding="utf-8")
    for chart in ("chance-by-goal", "chance-by-loss-limit"):
        svg = re.search(rf"id='{chart}'>(<svg.*?</svg>)", page, re.DOTALL).group(1)
        assert marked_percent(svg) == pytest.approx(chance, abs=0.006), chart  # the printed figure, to its digits
        assert "played, " in svg and f"{chance:.2f} %" in svg  # and in its legend


@pytest.mark.parametrize("curve_of, settings_of", [
    (lambda: goal_curve(1, 100, 10, 50, "Martingale", 500),
     lambda cents: (1, 100, cents / 100, 50, "Martingale", 500)),
    (lambda: goal_curve(0.5, 100, 10, 50, "Fibonacci", 20),
     lambda cents: (0.5, 100, cents / 100, 50, "Fibonacci", 20)),
    (lambda: loss_limit_curve(1, 100, 10, 50, "Martingale", 500),
     lambda cents: (1, 100, 10, cents / 100, "Martingale", 500)),
    (lambda: loss_limit_curve(0.2, 100, 10, 50, "Fibonacci", 500),
     lambda cents: (0.2, 100, 10, cents / 100, "Fibonacci", 500)),
    (lambda: loss_limit_curve(0.1, 1000, 100, 500, "Martingale", 500, budget_seconds=0.2 * SLOWER),
     lambda cents: (0.1, 1000, 100, cents / 100, "Martingale", 500)),
])
def test_every_drawn_step_is_exact_to_the_cent(curve_of, settings_of):
    curve = curve_of()
    # A curve cut short by its budget (the last case, on a loaded machine)
    # has fewer points; every point it has is checked all the same.
    assert len(curve.points) >= 3 and any(curve.settled)
    draw = random.Random(5)
    cents = [round(100 * amount) for amount, _ in curve.points]
    for index, settled in enumerate(curve.settled):
        left, right = cents[index], cents[index + 1]
        chance = curve.points[index][1]
        if not settled:  # the steps not located lie in the box the chart shades
            low, high = sorted((chance, curve.points[index + 1][1]))
            probe = didired_odds.odds(*settings_of(draw.randrange(left, right)))["Won"]
            assert low - SAME_STEP <= probe <= high + SAME_STEP, (index, probe)
            continue
        # Held from its cent up to the next point's, where it steps (or holds on).
        for probe in {left, right - 1, draw.randrange(left, right)}:
            assert abs(didired_odds.odds(*settings_of(probe))["Won"] - chance) <= SAME_STEP, (index, probe)
        assert curve.points[index + 1][1] == didired_odds.odds(*settings_of(right))["Won"]
