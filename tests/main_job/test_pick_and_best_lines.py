"""What the chip table says when the strategy's pick is not the exact best,
and the miss streak the progress bar shows while waiting."""

import random
import types

import pytest

from didired_job import progress
from didired_job.estimates import ChipRow, ChipTable, table_lines
from didired_job.game import COVERED, WHEEL_SIZE

NOISE = "their estimates are within each other's noise"


def row(chip, estimate, won):
    return ChipRow(chip, estimate, True, None, None, {"Won": won}, None)


# At 10,000 runs a 95 % interval is about one point either side of 50 %.
@pytest.mark.parametrize("picked, best, within_noise", [
    (50.0, 49.5, True),   # half a point apart: the intervals overlap
    (50.0, 48.5, True),
    (50.0, 47.0, False),  # three points apart: they do not
    (50.0, 40.0, False),
])
def test_the_pick_and_the_exact_best_are_said_within_noise_when_their_intervals_overlap(picked, best, within_noise):
    table = ChipTable([row(1, picked, 0.3), row(2, best, 0.4)], pick=0, exact_best=1,
                      progression="Martingale", table_limit=500)
    low_pick, high_pick = table.rows[0].interval
    low_best, high_best = table.rows[1].interval
    assert (high_best >= low_pick and high_pick >= low_best) == within_noise  # the table's premise
    said = [line for line in table_lines(table, "EUR") if "is not the exact best" in line]
    assert len(said) == 1 and (NOISE in said[0]) == within_noise


def spins(results):
    return [types.SimpleNamespace(result=r, balance=100.0, time=60.0 * (i + 1)) for i, r in enumerate(results)]


@pytest.mark.parametrize("seed", range(6))
def test_the_bar_counts_the_misses_since_the_latest_covered_result(monkeypatch, seed):
    monkeypatch.setattr(progress, "on_terminal", lambda: True)
    draw = random.Random(seed)
    results = [draw.randrange(WHEEL_SIZE) for _ in range(60)]
    shown = progress.SpinProgress("EUR", wait=5)
    table = types.SimpleNamespace(betting_seconds=30, spinning_seconds=30)
    try:
        for index, spin in enumerate(spins(results)):
            shown(table, spin)
            streak = 0
            for result in reversed(results[:index + 1]):
                if result in COVERED:
                    break
                streak += 1
            assert f"misses in a row {streak} of 5" in shown.bar.postfix
    finally:
        shown.close()
