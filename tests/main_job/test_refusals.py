"""The whole job refuses before anything is played, in one line and a
non-zero status; what it does play shows the settings' texts as they are."""

import html
import re

import pytest


@pytest.mark.parametrize("options, words", [
    (["--report", "{data}/records.csv"], "the host's file records.csv"),
    (["--report", "{data}/balances.csv"], "the host's file balances.csv"),
    (["--report", "/proc/x/report.html"], "cannot be written"),
    (["--wait", "2000"], "would never end"),
    (["--balance", "1e9", "--goal", "1e9", "--max-loss", "1e9"], "cannot be computed"),
    (["--base-unit", "0.3"], "not a chip of the table"),
])
def test_the_job_refuses_in_one_line_with_status_2_and_writes_nothing(run_main, tmp_path, options, words):
    data = tmp_path / "host-data"
    data.mkdir()
    (data / "records.csv").write_text("earlier runs\n")
    (data / "balances.csv").write_text("earlier balances\n")
    done = run_main(*(option.format(data=data) for option in options), timeout=120)
    assert done.returncode == 2 and done.stdout == ""
    assert len(done.stderr.splitlines()) == 1 and done.stderr.startswith("tools/main: error: ")
    assert words in done.stderr
    assert sorted(path.name for path in data.iterdir()) == ["balances.csv", "records.csv"]
    assert (data / "records.csv").read_text() == "earlier runs\n"


def test_the_excluded_casino_is_a_refusal(run_main, tmp_path):
    import didired_odds

    key, name = didired_odds.EXCLUDED_SITE_KEY, didired_odds.EXCLUDED_SITE_NAME
    done = run_main("--casino", key, timeout=120)
    assert done.returncode == 2 and done.stdout == ""
    assert done.stderr.startswith(f"tools/main: error: --casino {key} is {name}, which Didired does not serve")
    assert len(done.stderr.splitlines()) == 1
    assert not (tmp_path / "host-data" / "records.csv").exists()


@pytest.mark.parametrize("currency", ["$\\foo$", "$x^2$", "_hidden", "<b>&amp;</b>"])
def test_texts_from_the_settings_are_shown_as_they_are_charts_included(run_main, tmp_path, currency):
    done = run_main("--no-window", "--seed", "3", "--currency", currency, "--casino", "$a$ casino", timeout=300)
    assert done.returncode == 0, done.stderr
    assert done.stderr == ""
    assert f"balance 100 {currency}" in done.stdout
    page = (tmp_path / "host-data" / "report.html").read_text(encoding="utf-8")
    charts = re.findall(r"<svg.*?</svg>", page, re.DOTALL)
    assert len(charts) >= 3
    shown = html.escape(currency, quote=False)
    # Axis labels: "... (CURRENCY)" in every chart that names the currency.
    assert sum(f"({shown})" in chart or f"({html.escape(currency)})" in chart for chart in charts) >= 3
    assert html.escape("$a$ casino") in page
