"""The report's own SVG charts: well-formed whatever text they carry (a
currency, a casino's name), the same for the same data, their ticks
covering the data."""

import math
import xml.etree.ElementTree as ElementTree

from hypothesis import given, settings, strategies as st

from didired_job.svg_charts import Chart, nice_ticks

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


@settings(max_examples=60, deadline=None)
@given(label=PLAIN, values=st.lists(st.floats(0, 100), min_size=1, max_size=12))
def test_a_chart_is_well_formed_svg_whatever_its_text(label, values):
    root = ElementTree.fromstring(drawn(label, values))
    assert root.tag == f"{SVG}svg"
    texts = [element.text for element in root.iter(f"{SVG}text")]
    assert f"final balance ({label})" in texts and label in texts  # the text as given, never read as markup
    assert root.get("aria-label") == f"Final balances {label}"
    assert drawn(label, values) == drawn(label, values)


@settings(max_examples=200, deadline=None)
@given(low=st.floats(-1e6, 1e6), span=st.floats(1e-3, 1e7))
def test_the_ticks_cover_the_range_in_round_steps(low, span):
    high = low + span
    ticks = nice_ticks(low, high)
    assert ticks == sorted(ticks) and len(ticks) >= 2
    step = ticks[1] - ticks[0]
    # Within the range (to a millionth of a step), and no step left uncovered at either end.
    assert low - 1e-6 * step <= ticks[0] < low + step * (1 + 1e-6)
    assert ticks[-1] <= high + 1e-6 * step and high - ticks[-1] < step * (1 + 1e-6)
    mantissa = step / 10 ** math.floor(math.log10(step))
    assert any(math.isclose(mantissa, m, rel_tol=1e-6) for m in (1, 2, 2.5, 5, 10))


def test_bars_and_lines_are_drawn_where_their_values_are():
    chart = Chart("x", "y", xlim=(0, 10), ylim=(0, 100))
    chart.bars([5], [50], width=2, colour="#000000")
    root = ElementTree.fromstring(chart.svg("c", "c"))
    [bar] = [p for p in root.iter(f"{SVG}path") if p.get("fill") == "#000000"]
    # The plot spans x 64..510 and y 288..16 (the chart's size less its margins).
    assert bar.get("d") == "M242.4 288V152H331.6V288Z"
