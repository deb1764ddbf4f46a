"""Simulated runs of the run played, where its exact spread is beyond the
bounds: the live run's own rules in cents, checked against the exact odds
where the module answers (every share within its 95 % interval), the same
figures from the same seed, and the main job showing them, labelled, for
the settings the README plays."""

import os
import re
import subprocess
import sys

from hypothesis import assume, given, settings, strategies as st

import pytest

from didired_job.simulated_runs import simulate, simulated_figures

didired_odds = pytest.importorskip("didired_odds", reason="the exact-odds module is not built")

# Settings the module answers exactly, each with outcomes that the run's
# tests decide: the loss floor, the table limit, the Fibonacci's cycles,
# sub-euro chips, a goal line and a floor that are no sum of whole floats.
ANSWERED = [
    (1, 100, 10, 50, "Martingale", 500),
    (1, 100, 10, 50, "Martingale", 2),
    (1, 100, 10, 50, "Martingale", 2.12),  # a unit stake of 2.125, which the run rounds to 2.12
    (0.1, 1000, 100, 500, "Martingale", 500),
    (0.5, 100, 10, 50, "Fibonacci", 500),
    (1, 100, 10, 50, "Fibonacci", 2),
    (0.2, 100.3, 10.1, 49.7, "Fibonacci", 3),
    (0.1, 0.3, 0.6, 0.3, "Martingale", None),
    (2, 1000, 100, 500, "Fibonacci", 500),
]


@pytest.mark.parametrize("settings", ANSWERED, ids=str)
def test_simulated_runs_play_the_exact_odds_run(settings):
    # Many runs, and a wide bound: a rule that moves a chance by a tenth of
    # a percent shows, the draws' own noise (fixed by the seed) does not.
    from didired_job.intervals import mean_interval, wilson

    odds = didired_odds.odds(*settings)
    runs = min(200_000, int(20_000_000 / max(odds["bets"], 1)))
    _, bets, staked, outcome = simulate(*settings, runs, 11, 100_000)
    for index, name in enumerate(didired_odds.OUTCOMES):
        low, high = wilson(int((outcome == index).sum()), runs, z=4.5)
        assert low <= odds[name] <= high, (name, odds[name], low, high)
    mean, low, high = mean_interval(bets.tolist(), z=4.5)
    assert low <= odds["bets"] <= high
    mean, low, high = mean_interval((staked / 100).tolist(), z=4.5)
    assert low <= odds["staked"] <= high


def test_the_figures_hold_the_exact_odds_within_their_95_intervals():
    settings = (0.1, 1000, 100, 500, "Fibonacci", 500)  # the README's amounts, the smallest chip
    odds = didired_odds.odds(*settings)
    figures = simulated_figures(*settings, seed=1, expected_bets=odds["bets"])
    assert figures["runs"] >= 1_000
    for name in didired_odds.OUTCOMES:
        low, high = figures["outcomes"][name]["interval"]
        assert low <= odds[name] <= high, (name, odds[name], low, high)
    for key in ("bets", "staked", "net"):
        low, high = figures[key]["interval"]
        assert low <= odds[key] <= high, (key, odds[key], low, high)


@pytest.mark.parametrize("settings", [(1, 100, 10, 50, "Martingale", 500), (0.5, 100, 10, 50, "Fibonacci", 5)],
                         ids=str)
def test_the_spread_holds_the_exact_distribution(settings):
    spread = didired_odds.distribution(*settings)
    figures = simulated_figures(*settings, seed=3, expected_bets=didired_odds.odds(*settings)["bets"])
    for key in ("net_sd", "bets_sd"):
        low, high = figures[key]["interval"]
        assert low <= spread[key] <= high, key
    # Every final balance a simulated run ends at is one the exact distribution holds.
    assert {value for value, _ in figures["final_balances"]} <= set(spread["final_balances"])


def test_the_same_seed_gives_the_same_runs_and_another_seed_others():
    settings = (0.5, 100, 10, 50, "Fibonacci", 500)
    first = simulate(*settings, 2_000, 7, 10_000)
    again = simulate(*settings, 2_000, 7, 10_000)
    other = simulate(*settings, 2_000, 8, 10_000)
    assert all((a == b).all() for a, b in zip(first, again))
    assert not (first[0] == other[0]).all()


def test_a_run_beyond_its_bound_of_bets_is_refused_not_cut_short():
    from didired_job.simulated_runs import SimulationRefused

    with pytest.raises(SimulationRefused, match="beyond 3 bets"):
        simulate(0.1, 1000, 100, 500, "Fibonacci", 500, 100, 1, 3)


@pytest.mark.parametrize("chip", ["0.1", "0.2", "0.5", "1", "2", "5", "10", "25"])
def test_the_job_shows_both_progressions_at_every_chip_for_the_readme_s_settings(run_main, tmp_path, chip):
    done = run_main("--no-window", "--seed", "5", "--balance", "1000", "--goal", "100", "--max-loss", "500",
                    "--base-unit", chip, "--progression", "Fibonacci", timeout=300)
    assert done.returncode == 0, done.stderr
    out = done.stdout
    assert "unavailable" not in out
    side = out[out.index("both progressions, the same settings"):out.index("(amounts in EUR)")]
    rows = [line for line in side.splitlines() if line.startswith("  ") and "(chance)" in line]
    assert len(rows) == 4 and all(" - " not in row + " " for row in rows)
    simulated = re.findall(r"^  (\w+) \*: simulated, ([\d,]+) runs of the same run \(seed 5\)", side, re.MULTILINE)
    for name, runs in simulated:
        assert int(runs.replace(",", "")) >= 1_000
        assert f"{name} *" in (tmp_path / "host-data" / "report.html").read_text(encoding="utf-8")
    # The played progression's distribution is shown, exact or simulated, and its charts say which.
    assert re.search(r"^  spread: final balance 1 % ", out, re.MULTILINE)
    page = (tmp_path / "host-data" / "report.html").read_text(encoding="utf-8")
    for chart in ("final-balances", "session-length"):
        svg = re.search(rf"id='{chart}'>(<svg.*?</svg>)", page, re.DOTALL).group(1)
        assert ("simulated, " in svg) == ("Fibonacci" in dict(simulated)), chart


@settings(max_examples=40, deadline=None)
@given(chip=st.sampled_from([0.1, 0.2, 0.5, 1, 2]), balance=st.integers(20, 300), goal=st.integers(1, 60),
       loss_share=st.floats(0.05, 1.0), cents=st.integers(0, 99), option=st.sampled_from(["Martingale", "Fibonacci"]),
       table_limit=st.sampled_from([None, 1, 2, 2.12, 4.25, 5, 500]))
def test_simulated_runs_play_the_exact_odds_run_on_arbitrary_settings(chip, balance, goal, loss_share, cents,
                                                                      option, table_limit):
    from didired_job.intervals import wilson
    from didired_job.play_rules import places_no_bet

    max_loss = round(max(0.01, balance * loss_share - cents / 100), 2)  # any cent, the whole balance at most
    settings_ = (chip, balance, goal, max_loss, option, table_limit)
    assume(not places_no_bet(chip, max_loss, table_limit))
    assume(didired_odds.cost(*settings_)["seconds"] < 0.05)
    odds = didired_odds.odds(*settings_)
    assume(odds["bets"] < 200)
    runs = 20_000
    _, _, _, outcome = simulate(*settings_, runs, balance, 100_000)
    for index, name in enumerate(didired_odds.OUTCOMES):
        low, high = wilson(int((outcome == index).sum()), runs, z=4.5)
        assert low <= odds[name] <= high, (name, odds[name], low, high)


def test_a_progression_the_simulated_runs_do_not_follow_is_refused_at_import(tmp_path):
    """A progression the module gains is not played by another's rules: the
    simulated runs' import says which progressions they follow."""
    from standin_host.project_paths import JOB_DIR

    script = ("import didired_job.game as game\n"
              "game.PROGRESSIONS = game.PROGRESSIONS + ('Labouchere',)\n"
              "import didired_job.simulated_runs\n")
    done = subprocess.run([sys.executable, "-c", script], cwd=tmp_path, capture_output=True, text=True, timeout=120,
                          env={**os.environ, "PYTHONPATH": str(JOB_DIR)})
    assert done.returncode != 0
    assert "ImportError: the simulated runs follow ('Martingale', 'Fibonacci')" in done.stderr
    assert "'Labouchere'" in done.stderr.splitlines()[-1]
