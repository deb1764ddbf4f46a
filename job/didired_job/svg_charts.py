"""The report's charts, drawn as inline SVG by the job itself: axes with
their ticks and labels, bars (stacked, side by side), error bars, lines with
markers, steps, reference lines, notes and a legend. A chart is a few
kilobytes of text made in a millisecond or so, the same for the same data
(no dates, no random ids), with every text escaped and never read as markup
or mathematics. Loaded only when the report draws its charts."""

import html
import math

WIDTH, HEIGHT = 720, 340
LEFT, RIGHT, TOP, BOTTOM = 64, 210, 16, 52  # margins: the legend sits in the right one
FONT = "font-family='system-ui, sans-serif' font-size='12'"
DASHES = {"-": "", "--": "6 4", ":": "2 3"}


def escaped(text):
    return html.escape(str(text), quote=True)


def number(value):
    """A coordinate as short text."""
    return f"{value:.2f}".rstrip("0").rstrip(".") if math.isfinite(value) else "0"


def nice_ticks(low, high, count=6):
    """Round tick values covering [low, high]."""
    if not (math.isfinite(low) and math.isfinite(high)) or high <= low:
        high = low + 1
    raw = (high - low) / count
    power = 10 ** math.floor(math.log10(raw))
    step = next(m * power for m in (1, 2, 2.5, 5, 10) if m * power >= raw)
    first = math.ceil(low / step - 1e-9) * step
    ticks, value = [], first
    while value <= high + step * 1e-9:
        ticks.append(round(value, 10))
        value += step
    return ticks


def tick_text(value):
    if abs(value) >= 1000:
        return f"{value:,.0f}"
    return f"{value:g}"


class Chart:
    """One chart: add what it shows, then svg()."""

    def __init__(self, xlabel, ylabel, *, xlim=None, ylim=None, integer_x=False, categories=None):
        self.xlabel, self.ylabel = xlabel, ylabel
        self.xlim, self.ylim = xlim, ylim
        self.integer_x = integer_x
        self.categories = categories  # x tick labels at 0, 1, 2, ...
        self.items = []  # (kind, data)
        self.legend = []  # (kind, colour, dash, label)
        self.xs, self.ys = [], []

    # -- what the chart shows ------------------------------------------------------

    def _legend(self, kind, colour, label, dash="-"):
        if label and (kind, colour, dash, label) not in self.legend:
            self.legend.append((kind, colour, dash, label))

    def bars(self, xs, heights, *, width=0.8, bottom=None, colour, label=None, opacity=1.0):
        bottom = bottom or [0.0] * len(xs)
        self.items.append(("bars", (list(xs), list(heights), width, list(bottom), colour, opacity)))
        self.xs += [x - width / 2 for x in xs] + [x + width / 2 for x in xs]
        self.ys += [b + h for b, h in zip(bottom, heights)] + [0.0]
        self._legend("box", colour, label)

    def error_bars(self, xs, ys, lows, highs, *, colour, label=None):
        self.items.append(("errors", (list(xs), list(ys), list(lows), list(highs), colour)))
        self.xs += list(xs)
        self.ys += list(lows) + list(highs)
        self._legend("dot", colour, label)

    def line(self, xs, ys, *, colour, dash="-", marker=False, label=None, step=False):
        self.items.append(("line", (list(xs), list(ys), colour, dash, marker, step)))
        self.xs += list(xs)
        self.ys += list(ys)
        self._legend("line", colour, label, dash)

    def points(self, xs, ys, *, colour, label=None, size=5):
        self.items.append(("points", (list(xs), list(ys), colour, size)))
        self.xs += list(xs)
        self.ys += list(ys)
        self._legend("dot", colour, label)

    def vline(self, x, *, colour, dash="--", label=None):
        self.items.append(("vline", (x, colour, dash)))
        self.xs.append(x)
        self._legend("line", colour, label, dash)

    def hline(self, y, *, colour, dash="--", label=None):
        self.items.append(("hline", (y, colour, dash)))
        self.ys.append(y)
        self._legend("line", colour, label, dash)

    def note(self, x, y, text, *, vertical=False, colour="#616161"):
        self.items.append(("note", (x, y, text, vertical, colour)))

    # -- drawing -----------------------------------------------------------------

    def _limits(self):
        if self.categories is not None:
            xlim = (-0.6, len(self.categories) - 0.4)
        elif self.xlim is not None:
            xlim = self.xlim
        else:
            low, high = (min(self.xs), max(self.xs)) if self.xs else (0.0, 1.0)
            pad = (high - low) * 0.04 or max(abs(low) * 0.05, 0.5)
            xlim = (low - pad, high + pad)
        if self.ylim is not None:
            ylim = self.ylim
        else:
            low, high = (min(self.ys + [0.0]), max(self.ys)) if self.ys else (0.0, 1.0)
            ylim = (low, high + (high - low) * 0.08 or 1.0)
        return xlim, ylim

    def svg(self, name, title):
        (x0, x1), (y0, y1) = self._limits()
        plot_w, plot_h = WIDTH - LEFT - RIGHT, HEIGHT - TOP - BOTTOM

        def X(x):
            return LEFT + (x - x0) / ((x1 - x0) or 1) * plot_w

        def Y(y):
            return TOP + plot_h - (y - y0) / ((y1 - y0) or 1) * plot_h

        out = [f"<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 {WIDTH} {HEIGHT}' width='{WIDTH}' "
               f"height='{HEIGHT}' role='img' aria-label='{escaped(title)}' {FONT}>",
               f"<rect x='0' y='0' width='{WIDTH}' height='{HEIGHT}' fill='#ffffff'/>",
               f"<clipPath id='{escaped(name)}-plot'><rect x='{LEFT}' y='{TOP}' width='{plot_w}' "
               f"height='{plot_h}'/></clipPath>"]
        # Grid and ticks.
        for value in nice_ticks(y0, y1):
            if y0 - 1e-9 <= value <= y1 + 1e-9:
                y = number(Y(value))
                out.append(f"<path d='M{LEFT} {y}H{LEFT + plot_w}' stroke='#e0e0e0'/>")
                out.append(f"<text x='{LEFT - 6}' y='{y}' text-anchor='end' dominant-baseline='middle'>"
                           f"{escaped(tick_text(value))}</text>")
        if self.categories is not None:
            xticks = [(i, label) for i, label in enumerate(self.categories)]
        else:
            values = nice_ticks(x0, x1, 7)
            if self.integer_x:
                values = sorted({int(round(v)) for v in values if abs(v - round(v)) < 1e-9})
            xticks = [(v, tick_text(v)) for v in values if x0 - 1e-9 <= v <= x1 + 1e-9]
        for value, label in xticks:
            x = number(X(value))
            out.append(f"<path d='M{x} {TOP + plot_h}v5' stroke='#424242'/>")
            out.append(f"<text x='{x}' y='{TOP + plot_h + 18}' text-anchor='middle'>{escaped(label)}</text>")
        out.append(f"<path d='M{LEFT} {TOP}V{TOP + plot_h}H{LEFT + plot_w}' stroke='#424242' fill='none'/>")
        out.append(f"<text x='{LEFT + plot_w / 2:.1f}' y='{HEIGHT - 10}' text-anchor='middle'>"
                   f"{escaped(self.xlabel)}</text>")
        out.append(f"<text transform='translate(14 {TOP + plot_h / 2:.1f}) rotate(-90)' text-anchor='middle'>"
                   f"{escaped(self.ylabel)}</text>")
        # What the chart shows, clipped to the plot.
        out.append(f"<g clip-path='url(#{escaped(name)}-plot)'>")
        for kind, data in self.items:
            out.append(self._draw(kind, data, X, Y))
        out.append("</g>")
        out.append(self._draw_legend(LEFT + plot_w + 14, TOP + 4))
        out.append("</svg>")
        return "".join(out)

    def _draw(self, kind, data, X, Y):
        if kind == "bars":
            xs, heights, width, bottom, colour, opacity = data
            path = "".join(f"M{number(X(x - width / 2))} {number(Y(b))}V{number(Y(b + h))}"
                           f"H{number(X(x + width / 2))}V{number(Y(b))}Z"
                           for x, h, b in zip(xs, heights, bottom) if h > 0)
            return f"<path d='{path}' fill='{colour}' fill-opacity='{opacity}'/>" if path else ""
        if kind == "errors":
            xs, ys, lows, highs, colour = data
            path = "".join(f"M{number(X(x))} {number(Y(lo))}V{number(Y(hi))}M{number(X(x) - 4)} {number(Y(lo))}h8"
                           f"M{number(X(x) - 4)} {number(Y(hi))}h8" for x, lo, hi in zip(xs, lows, highs))
            dots = "".join(f"M{number(X(x) - 4)} {number(Y(y))}a4 4 0 1 0 8 0a4 4 0 1 0 -8 0"
                           for x, y in zip(xs, ys))
            return (f"<path d='{path}' stroke='{colour}' stroke-width='1.5' fill='none'/>"
                    f"<path d='{dots}' fill='{colour}'/>")
        if kind == "line":
            xs, ys, colour, dash, marker, step = data
            if not xs:
                return ""
            coordinates = [f"M{number(X(xs[0]))} {number(Y(ys[0]))}"]
            for (xa, ya), (xb, yb) in zip(zip(xs, ys), zip(xs[1:], ys[1:])):
                coordinates.append(f"H{number(X(xb))}V{number(Y(yb))}" if step else f"L{number(X(xb))} {number(Y(yb))}")
            if len(xs) == 1:
                coordinates.append("h0.01")
            dashes = f" stroke-dasharray='{DASHES[dash]}'" if DASHES.get(dash) else ""
            drawn = (f"<path d='{''.join(coordinates)}' stroke='{colour}' stroke-width='1.8' fill='none'"
                     f"{dashes}/>")
            if marker:
                drawn += self._draw("points", (xs, ys, colour, 3), X, Y)
            return drawn
        if kind == "points":
            xs, ys, colour, size = data
            dots = "".join(f"M{number(X(x) - size)} {number(Y(y))}a{size} {size} 0 1 0 {2 * size} 0"
                           f"a{size} {size} 0 1 0 {-2 * size} 0" for x, y in zip(xs, ys))
            return f"<path d='{dots}' fill='{colour}'/>"
        if kind == "vline":
            x, colour, dash = data
            dashes = f" stroke-dasharray='{DASHES[dash]}'" if DASHES.get(dash) else ""
            return f"<path d='M{number(X(x))} {TOP}V{HEIGHT - BOTTOM}' stroke='{colour}' stroke-width='1.5'{dashes}/>"
        if kind == "hline":
            y, colour, dash = data
            dashes = f" stroke-dasharray='{DASHES[dash]}'" if DASHES.get(dash) else ""
            return f"<path d='M{LEFT} {number(Y(y))}H{WIDTH - RIGHT}' stroke='{colour}' stroke-width='1.5'{dashes}/>"
        if kind == "note":
            x, y, text, vertical, colour = data
            turn = f" transform='rotate(-90 {number(X(x))} {number(Y(y))})'" if vertical else ""
            return (f"<text x='{number(X(x))}' y='{number(Y(y))}' text-anchor='middle' dominant-baseline='middle' "
                    f"fill='{colour}'{turn}>{escaped(text)}</text>")
        raise ValueError(kind)

    def _draw_legend(self, x, y):
        out = []
        for index, (kind, colour, dash, label) in enumerate(self.legend):
            top = y + 20 * index
            if kind == "box":
                out.append(f"<path d='M{x} {top + 2}h14v10h-14Z' fill='{colour}'/>")
            elif kind == "dot":
                out.append(f"<path d='M{x + 3} {top + 7}a4 4 0 1 0 8 0a4 4 0 1 0 -8 0' fill='{colour}'/>")
            else:
                dashes = f" stroke-dasharray='{DASHES[dash]}'" if DASHES.get(dash) else ""
                out.append(f"<path d='M{x} {top + 7}h18' stroke='{colour}' stroke-width='2'{dashes}/>")
            out.append(f"<text x='{x + 24}' y='{top + 7}' dominant-baseline='middle' font-size='11'>"
                       f"{escaped(shorten(label))}</text>")
        return "".join(out)


def shorten(text, limit=30):
    text = str(text)
    return text if len(text) <= limit else text[:limit - 1] + "…"
