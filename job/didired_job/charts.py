"""The report's charts, drawn by matplotlib as inline SVG: a chart collects
what it shows (bars, error bars, lines, points, reference lines, notes),
and svg() draws it on a figure of its own. matplotlib is imported there,
on the first chart drawn, or ahead by load_library() in a chart worker
(chart_workers); never by --help or a refusal.

Every text is shown as given: drawn with mathematics off (a currency such
as "$\\foo$" stays those characters) and escaped by the SVG writer. The same
data gives the same SVG: no date in it, and its ids salted by the chart's
name."""

import io
import os
import sys
import warnings

WIDTH, HEIGHT = 7.2, 3.4  # inches at 100 dots each: 720 x 340
DASHES = {"-": "-", "--": "--", ":": ":"}
TEXT_SETTINGS = {"text.parse_math": False, "text.usetex": False, "svg.fonttype": "none", "font.size": 9}


class Chart:
    """One chart: add what it shows, then svg()."""

    def __init__(self, xlabel, ylabel, *, xlim=None, ylim=None, integer_x=False, categories=None):
        self.xlabel, self.ylabel = xlabel, ylabel
        self.xlim, self.ylim = xlim, ylim
        self.integer_x = integer_x
        self.categories = categories  # x tick labels at 0, 1, 2, ...
        self.items = []  # (name of the Axes method's drawing below, arguments)

    def bars(self, xs, heights, *, width=0.8, bottom=None, colour, label=None, opacity=1.0):
        self.items.append(("bars", (list(xs), list(heights), width, bottom, colour, label, opacity)))

    def error_bars(self, xs, ys, lows, highs, *, colour, label=None):
        self.items.append(("error_bars", (list(xs), list(ys), list(lows), list(highs), colour, label)))

    def line(self, xs, ys, *, colour, dash="-", marker=False, label=None, step=False):
        self.items.append(("line", (list(xs), list(ys), colour, dash, marker, label, step)))

    def points(self, xs, ys, *, colour, label=None, size=5, gid=None):
        """Markers alone; `gid` names their group in the SVG (for readers of the file)."""
        self.items.append(("points", (list(xs), list(ys), colour, label, size, gid)))

    def steps(self, points, settled, *, colour, dash="-", label=None, unsettled_label=None):
        """A monotone step function from its exact points [(x, y)]: y holds
        from each x up to the next, where it steps; where `settled[i]` is
        False (the steps between points i and i + 1 were not located) the
        curve is left open and the box it lies in is shaded instead of a
        line drawn at a guessed place."""
        xs, ys, boxes = [], [], []
        for index, (x, y) in enumerate(points):
            xs.append(x)
            ys.append(y)
            if index < len(settled) and not settled[index]:
                xs.append(x)
                ys.append(float("nan"))
                boxes.append((x, points[index + 1][0], y, points[index + 1][1]))
        self.items.append(("line", (xs, ys, colour, dash, False, label, True)))
        if boxes:
            self.items.append(("boxes", (boxes, colour, unsettled_label)))

    def vline(self, x, *, colour, dash="--", label=None):
        self.items.append(("vline", (x, colour, dash, label)))

    def hline(self, y, *, colour, dash="--", label=None):
        self.items.append(("hline", (y, colour, dash, label)))

    def note(self, x, y, text, *, vertical=False, colour="#616161"):
        self.items.append(("note", (x, y, text, vertical, colour)))

    def svg(self, name, title):
        """The chart as an <svg> element, labelled `title` for readers."""
        load_library()
        import matplotlib
        from matplotlib.backends.backend_svg import FigureCanvasSVG
        from matplotlib.figure import Figure
        from matplotlib.ticker import MaxNLocator

        with matplotlib.rc_context({**TEXT_SETTINGS, "svg.hashsalt": str(name)}), warnings.catch_warnings():
            # The SVG names its texts' fonts and carries no glyphs: a glyph
            # missing from matplotlib's own font only measures roughly.
            warnings.filterwarnings("ignore", message="Glyph .* missing from", category=UserWarning)
            figure = Figure(figsize=(WIDTH, HEIGHT), dpi=100, layout="constrained")
            FigureCanvasSVG(figure)
            axes = figure.subplots()
            axes.patch.set_gid("plot-area")  # the axes' box: where a reader of the SVG finds the scale
            for kind, data in self.items:
                getattr(self, "_draw_" + kind)(axes, *data)
            axes.set_xlabel(str(self.xlabel))
            axes.set_ylabel(str(self.ylabel))
            if self.categories is not None:
                axes.set_xticks(range(len(self.categories)), [str(c) for c in self.categories])
                axes.set_xlim(-0.6, len(self.categories) - 0.4)
            elif self.xlim is not None:
                axes.set_xlim(*self.xlim)
            if self.integer_x:
                axes.xaxis.set_major_locator(MaxNLocator(integer=True))
            if self.ylim is not None:
                axes.set_ylim(*self.ylim)
            axes.grid(axis="y", color="#e0e0e0")
            axes.set_axisbelow(True)
            if axes.get_legend_handles_labels()[0]:
                # Beside the plot, inside the figure: the layout gives it the room its labels take.
                legend = figure.legend(loc="outside right upper", fontsize=8, frameon=False)
                legend.set_gid("legend")
            buffer = io.StringIO()
            figure.savefig(buffer, format="svg", metadata={"Date": None})
        text = buffer.getvalue()
        svg = text[text.index("<svg"):]
        # The title for readers: an attribute the SVG writer escapes nothing of, so escape it here.
        from html import escape

        return svg.replace("<svg ", f"<svg role='img' aria-label='{escape(str(title), quote=True)}' ", 1)

    # -- drawing, one method a kind ---------------------------------------------------

    @staticmethod
    def _draw_bars(axes, xs, heights, width, bottom, colour, label, opacity):
        axes.bar(xs, heights, width=width, bottom=bottom, color=colour, alpha=opacity, label=_shown(label))

    @staticmethod
    def _draw_error_bars(axes, xs, ys, lows, highs, colour, label):
        below = [y - low for y, low in zip(ys, lows)]
        above = [high - y for y, high in zip(ys, highs)]
        axes.errorbar(xs, ys, yerr=[below, above], fmt="o", color=colour, capsize=4, markersize=5,
                      label=_shown(label))

    @staticmethod
    def _draw_line(axes, xs, ys, colour, dash, marker, label, step):
        style = dict(color=colour, linestyle=DASHES.get(dash, "-"), linewidth=1.6, label=_shown(label),
                     marker="o" if marker else None, markersize=3)
        if step:
            axes.step(xs, ys, where="post", **style)
        else:
            axes.plot(xs, ys, **style)

    @staticmethod
    def _draw_boxes(axes, boxes, colour, label):
        for index, (x0, x1, y0, y1) in enumerate(boxes):
            axes.fill_between([x0, x1], [min(y0, y1)] * 2, [max(y0, y1)] * 2, color=colour, alpha=0.22,
                              linewidth=0.6, edgecolor=colour, label=_shown(label) if index == 0 else None)

    @staticmethod
    def _draw_points(axes, xs, ys, colour, label, size, gid):
        [drawn] = axes.plot(xs, ys, linestyle="none", marker="o", markersize=size, color=colour, label=_shown(label))
        drawn.set_gid(gid)

    @staticmethod
    def _draw_vline(axes, x, colour, dash, label):
        axes.axvline(x, color=colour, linestyle=DASHES.get(dash, "--"), linewidth=1.4, label=_shown(label))

    @staticmethod
    def _draw_hline(axes, y, colour, dash, label):
        axes.axhline(y, color=colour, linestyle=DASHES.get(dash, "--"), linewidth=1.4, label=_shown(label))

    @staticmethod
    def _draw_note(axes, x, y, text, vertical, colour):
        axes.text(x, y, str(text), ha="center", va="center", rotation=90 if vertical else 0, color=colour,
                  clip_on=True)


def load_library():
    """Imports what a chart is drawn with and loads its font: the first
    chart's cost, taken ahead by a worker that waits for its charts
    (chart_workers). numpy, which matplotlib imports, is held to one
    thread of linear algebra: charts need none, and its idle threads spin
    on every core."""
    if "numpy" not in sys.modules:
        os.environ.setdefault("OPENBLAS_NUM_THREADS", "1")
    from matplotlib.backends import backend_svg  # noqa: F401
    from matplotlib import figure, ticker  # noqa: F401
    from matplotlib.font_manager import FontProperties, findfont, get_font

    get_font(findfont(FontProperties()))


def _shown(label):
    """A legend label; matplotlib leaves out labels that begin with an underscore, so such a text is
    given a leading space to be shown as it is."""
    if label is None:
        return None
    text = str(label)
    return " " + text if text.startswith("_") else text
