"""The report's charts: well-formed SVG whatever text they carry (a
currency, a casino's name), every text shown as given and never read as
markup or mathematics, the same for the same data."""

import xml.etree.ElementTree as ElementTree

from hypothesis import given, settings, strategies as st

from didired_job.charts import Chart

SVG = "{http://www.w3.org/2000/svg}"
# Text a setting may hold (options.plain_text: no control or format characters).
PLAIN = st.text(st.characters(blacklist_categories=("Cc", "Cf", "Zl", "Zp", "Cs")), min_size=1, max_size=40)


def drawn(label, values):
    chart = Chart(f"final balance ({label})", "share of runs (%)")
    chart.bars(list(range(len(values))), values, colour="#1565c0", label=label)
    chart.line(list(range(len(values))), values, colour="#d81b60", dash="--", marker=True, label="exact")
    chart.error_bars([0], [values[0]], [values[0] - 1], [values[0] + 1], colour="#ef6c00", label="estimate")
    chart.vline(1, colour="#2e7d32", label=f"goal line {label}")
    chart.note(0, 1, label, vertical=True)
    return chart.svg("final-balances", f"Final balances {label}")


def texts_of(svg):
    root = ElementTree.fromstring(svg)
    assert root.tag == f"{SVG}svg"
    return root, ["".join(element.itertext()) for element in root.iter(f"{SVG}text")]


@settings(max_examples=25, deadline=None)
@given(label=PLAIN, values=st.lists(st.floats(0, 100), min_size=1, max_size=6))
def test_a_chart_is_well_formed_svg_whatever_its_text(label, values):
    svg = drawn(label, values)
    root, texts = texts_of(svg)
    # matplotlib writes each text as one <text> element: the settings' text as given.
    assert f"final balance ({label})" in texts
    assert label in texts
    assert root.get("aria-label") == f"Final balances {label}"
    assert drawn(label, values) == svg


def test_mathematics_is_never_read_into_a_setting():
    _, texts = texts_of(drawn(r"$\foo$", [10, 20]))
    assert r"final balance ($\foo$)" in texts


def test_a_legend_label_that_begins_with_an_underscore_is_shown():
    _, texts = texts_of(drawn("_EUR", [10, 20]))
    assert any(text.strip() == "goal line _EUR" for text in texts)
