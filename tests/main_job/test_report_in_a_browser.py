"""The report opens in headless Chromium (Debian's package, driven by
Playwright) with no console errors and every chart present and drawn."""

import re
import shutil

import pytest

from headless_chromium import launched_chromium

CHROMIUM = shutil.which("chromium")
if CHROMIUM is None:
    pytest.skip("chromium is not installed (Debian package chromium)", allow_module_level=True)
pytest.importorskip("playwright.sync_api", reason="Playwright for Python is not installed")
pytest.importorskip("didired_odds", reason="the exact-odds module is not built")

ONE_RUN = ["chance-by-chip", "outcomes-by-chip", "chance-by-goal", "chance-by-loss-limit", "final-balances",
           "session-length", "balance-curve"]
MANY_RUNS = ONE_RUN + ["observed-shares"]


@pytest.fixture(scope="module")
def browser():
    with launched_chromium() as launched:
        yield launched


def open_report(browser, path):
    context = browser.new_context()
    page = context.new_page()
    errors = []
    page.on("console", lambda message: message.type == "error" and errors.append(message.text))
    page.on("pageerror", lambda error: errors.append(str(error)))
    page.on("requestfailed", lambda request: errors.append(f"request {request.url} failed"))
    page.goto(path.as_uri())
    page.wait_for_load_state("load")
    return context, page, errors


def drawing_of(page, chart):
    """(width, height, paths with data) of a chart's SVG as the browser laid it out."""
    return page.eval_on_selector(
        f"figure#{chart} svg",
        """svg => {
            const box = svg.getBoundingClientRect();
            const drawn = [...svg.querySelectorAll('path')].filter(p => (p.getAttribute('d') || '').trim().length > 0
                && p.getTotalLength() > 0);
            return [box.width, box.height, drawn.length];
        }""")


@pytest.mark.parametrize("options, charts", [
    (["--seed", "7"], ONE_RUN),
    (["--seed", "7", "--progression", "Fibonacci", "--runs", "60"], MANY_RUNS),
])
def test_the_report_shows_every_chart(run_main, tmp_path, browser, options, charts):
    report = tmp_path / "the report.html"
    done = run_main("--no-window", "--report", str(report), *options)
    assert done.returncode == 0, done.stderr
    assert re.search(r"^report: .*the report\.html$", done.stdout, re.MULTILINE)
    text = report.read_text(encoding="utf-8")
    assert "<script" not in text and "src=" not in text  # self-contained
    context, page, errors = open_report(browser, report)
    try:
        found = page.eval_on_selector_all("figure.chart", "figures => figures.map(f => f.id)")
        assert found == charts and len(found) >= 6
        for chart in charts:
            width, height, paths = drawing_of(page, chart)
            assert width > 200 and height > 100, chart
            assert paths >= 5, chart
            # Every text, the legend's included, whole inside its chart.
            outside = page.eval_on_selector(f"figure#{chart} svg", """svg => {
                const box = svg.getBoundingClientRect();
                return [...svg.querySelectorAll('text')].filter(t => {
                    const r = t.getBoundingClientRect();
                    return r.width > 0 && (r.left < box.left - 0.5 || r.right > box.right + 0.5
                                           || r.top < box.top - 0.5 || r.bottom > box.bottom + 0.5);
                }).map(t => t.textContent);
            }""")
            assert outside == [], chart
        # The chips that cannot bet say so in the charts by chip value.
        for chart in ("chance-by-chip", "outcomes-by-chip"):
            notes = page.eval_on_selector_all(f"figure#{chart} svg text", "ts => ts.map(t => t.textContent)")
            assert notes.count("no bet") == 3, chart
        assert page.title() == "Didired report"
        headings = page.eval_on_selector_all("h2", "hs => hs.map(h => h.textContent)")
        assert "Exact odds of the run played" in headings
        assert "Both progressions, the same settings" in headings
        if "--runs" in options:  # the terminal's table of means: observed against exact
            head = page.eval_on_selector_all("table th", "ths => ths.map(t => t.textContent)")
            assert "observed in 60 runs (95 %)" in head and "exact" in head
    finally:
        context.close()
    assert errors == []
