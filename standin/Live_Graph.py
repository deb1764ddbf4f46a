"""Stand-in for the host's statistics window: the balance plotted against
the spin in a Tk window.

Without a screen (Tk cannot start, or DIDIRED_STANDIN_HEADLESS=1) the
window only records what it is given and run() returns at once. Every call
is recorded on the object (.calls, .spins, .balances, .stake) for tests.

When the installed table has a live_graph_factory (a ScriptedTable has),
LiveGraph(...) returns what that factory makes instead, so the window's
calls land in the table's own log.

When the installed table knows the run's goal line and loss floor (a
PlayedTable of the main job does: .goal_line, .loss_floor), the window
draws them too.

Closing the window while the run is going (before the run hands the
window its thread with run()) stops the run as Ctrl-C does: once the
window's events are handled (keep_alive, which the run calls as it plays),
SIGINT's Python handler runs in the main thread (a KeyboardInterrupt, or
whatever handler the host installed), outside Tk's callback, so the run
ends there the way an interrupted run ends. Closed after the run, run()
simply returns. A host that waits (a pause, a spin of the table) calls
handle_events() as it waits, so that a close is answered within its slice
of the wait rather than at the run's next call.
"""

import _thread
import math
import os
import signal
import tkinter as tk
import weakref

import Rotaplay

CURVE_COLOUR = "#d81b60"
LATEST_COLOUR = "#880e4f"
START_COLOUR = "#9e9e9e"
GOAL_COLOUR = "#2e7d32"
FLOOR_COLOUR = "#c62828"
GRID_COLOUR = "#eeeeee"
AXIS_COLOUR = "#000000"
BACKGROUND = "#ffffff"

CANVAS_WIDTH, CANVAS_HEIGHT = 640, 360
MARGIN_LEFT, MARGIN_RIGHT, MARGIN_TOP, MARGIN_BOTTOM = 70, 20, 20, 40

# The windows up now: handle_events() answers them during a host's waits.
_open_windows = weakref.WeakSet()


def handle_events():
    """Handles the pending events of every window that is up, and stops the
    run (as keep_alive does) when one of them was closed during it. For a
    host's waits: it returns at once, and records no call."""
    for graph in list(_open_windows):
        graph._handle_events()


class LiveGraph:
    def __new__(cls, *args, **kwargs):
        factory = getattr(Rotaplay.installed(), "live_graph_factory", None)
        if factory is not None:
            return factory(*args, **kwargs)  # not a LiveGraph, so __init__ is skipped
        return super().__new__(cls)

    def __init__(self, title, strategy_name, icon_path, initial_balance):
        self.title = title
        self.strategy_name = strategy_name
        self.icon_path = icon_path
        self.initial_balance = initial_balance
        self.calls = [("LiveGraph", (title, strategy_name, icon_path, initial_balance))]
        self.spins, self.balances, self.stake = [], [], None
        table = Rotaplay.installed()
        self.goal_line = getattr(table, "goal_line", None)
        self.loss_floor = getattr(table, "loss_floor", None)
        self.root = self.canvas = None
        self.in_run = False  # True while run() holds the thread: the run is over
        self.stop_asked = False  # the window was closed during the run
        self.stopped_run = False  # ... and the run was told to stop
        self._open_window()

    @property
    def has_window(self):
        """True while the window is up (not headless, not yet closed)."""
        return self.root is not None

    @property
    def points(self):
        return list(zip(self.spins, self.balances))

    def update_graph(self, strategy_name, spins, balances, stake):
        """Redraws the plot from the lists (copied: the caller goes on
        appending to its own)."""
        self.strategy_name = strategy_name
        self.spins, self.balances, self.stake = list(spins), list(balances), stake
        self.calls.append(("update_graph", (strategy_name, list(spins), list(balances), stake)))
        if self.has_window:
            self._draw()

    def keep_alive(self):
        """Handles the window's pending events and returns at once."""
        self.calls.append(("keep_alive", ()))
        self._handle_events()

    def _handle_events(self):
        if self.has_window:
            try:
                self.root.update()
            except tk.TclError:  # the window went away meanwhile
                self.root = self.canvas = None
                _open_windows.discard(self)
        if self.stop_asked and not self.stopped_run:
            self.stopped_run = True
            _thread.interrupt_main(signal.SIGINT)

    def run(self):
        """Hands the thread to the window until the user closes it."""
        self.calls.append(("run", ()))
        if self.has_window:
            self.in_run = True
            try:
                self.root.mainloop()
            finally:
                self.in_run = False
            self.root = self.canvas = None
            _open_windows.discard(self)

    def close(self):
        """Closes the window, as the user's close button does."""
        if self.has_window:
            root, self.root, self.canvas = self.root, None, None
            _open_windows.discard(self)
            root.destroy()

    def closed_by_user(self):
        """The window manager's close: closes the window and, while the run
        is going, stops it as Ctrl-C does."""
        self.stop_asked = self.stop_asked or (self.has_window and not self.in_run)
        self.close()

    def plot_box(self):
        """(left, top, right, bottom) of the plotting area, in canvas pixels."""
        return MARGIN_LEFT, MARGIN_TOP, CANVAS_WIDTH - MARGIN_RIGHT, CANVAS_HEIGHT - MARGIN_BOTTOM

    # -- the window ------------------------------------------------------------

    def _open_window(self):
        if os.environ.get("DIDIRED_STANDIN_HEADLESS") == "1":
            return
        try:
            root = tk.Tk()
        except tk.TclError:  # no screen to show it on
            return
        root.title(self.title)
        try:
            root.iconbitmap(self.icon_path)
        except tk.TclError:
            pass  # a missing or unreadable icon is no reason to fail
        root.protocol("WM_DELETE_WINDOW", self.closed_by_user)
        self._heading = tk.Label(root, text=str(self.strategy_name), font=("TkDefaultFont", 14, "bold"))
        self._heading.pack(side="top", pady=(6, 0))
        self.canvas = tk.Canvas(root, width=CANVAS_WIDTH, height=CANVAS_HEIGHT, background=BACKGROUND,
                                highlightthickness=0, borderwidth=0)
        self.canvas.pack(side="top")
        self._status = tk.Label(root, text="")
        self._status.pack(side="top", pady=(0, 6))
        self.root = root
        _open_windows.add(self)
        self._draw()

    def _draw(self):
        canvas = self.canvas
        canvas.delete("all")
        self._heading.configure(text=str(self.strategy_name))
        left, top, right, bottom = self.plot_box()
        spins = [float(s) for s in self.spins]
        balances = [float(b) for b in self.balances]
        lines = [(float(self.initial_balance), START_COLOUR, "start")]
        if self.goal_line is not None:
            lines.append((float(self.goal_line), GOAL_COLOUR, "goal"))
        if self.loss_floor is not None:
            lines.append((float(self.loss_floor), FLOOR_COLOUR, "loss floor"))
        x_low, x_high = _span(spins or [0.0], minimum_width=1.0)
        y_low, y_high = _span(balances + [value for value, _, _ in lines], minimum_width=2.0, pad=0.05)

        def x_of(spin):
            return left + (spin - x_low) / (x_high - x_low) * (right - left)

        def y_of(balance):
            return bottom - (balance - y_low) / (y_high - y_low) * (bottom - top)

        for value in nice_ticks(x_low, x_high, whole=True):
            x = x_of(value)
            canvas.create_line(x, top, x, bottom, fill=GRID_COLOUR, tags=("grid",))
            canvas.create_text(x, bottom + 6, text=f"{value:g}", anchor="n", fill=AXIS_COLOUR, tags=("tick", "x"))
        for value in nice_ticks(y_low, y_high):
            y = y_of(value)
            canvas.create_line(left, y, right, y, fill=GRID_COLOUR, tags=("grid",))
            canvas.create_text(left - 6, y, text=f"{value:,.2f}".rstrip("0").rstrip("."), anchor="e",
                               fill=AXIS_COLOUR, tags=("tick", "y"))
        canvas.create_line(left, bottom, right, bottom, fill=AXIS_COLOUR)
        canvas.create_line(left, top, left, bottom, fill=AXIS_COLOUR)
        canvas.create_text((left + right) / 2, CANVAS_HEIGHT - 4, text="spin", anchor="s", fill=AXIS_COLOUR)
        canvas.create_text(14, (top + bottom) / 2, text="balance", angle=90, fill=AXIS_COLOUR)
        for value, colour, name in lines:
            y = y_of(value)
            canvas.create_line(left, y, right, y, fill=colour, dash=(4, 4), width=1 if name == "start" else 2,
                               tags=("limit", name))
            if name != "start":
                canvas.create_text(right - 4, y - 3, text=f"{name} {value:g}", anchor="se", fill=colour,
                                   tags=("limit-label", name))

        coordinates = [c for spin, balance in zip(spins, balances) for c in (x_of(spin), y_of(balance))]
        if len(coordinates) >= 4:
            canvas.create_line(*coordinates, fill=CURVE_COLOUR, width=2)
        elif coordinates:
            x, y = coordinates
            canvas.create_oval(x - 3, y - 3, x + 3, y + 3, fill=CURVE_COLOUR, outline=CURVE_COLOUR)
        if len(coordinates) >= 4:  # the latest point, ringed
            x, y = coordinates[-2:]
            canvas.create_oval(x - 4, y - 4, x + 4, y + 4, outline=LATEST_COLOUR, width=2, tags=("latest",))

        if self.points:
            last = f"spin {self.spins[-1]}   balance {_money(self.balances[-1])}"
        else:
            last = "no spins yet"
        stake = "" if self.stake is None or not self.points else f"   next stake {_money(self.stake)}"
        self._status.configure(text=last + stake)


def _money(value):
    try:
        return f"{float(value):,.2f}"
    except (TypeError, ValueError):
        return str(value)


def nice_ticks(low, high, count=6, whole=False):
    """Round values between low and high, about `count` of them, in steps of
    1, 2 or 5 times a power of ten (whole numbers only when `whole`)."""
    if not (math.isfinite(low) and math.isfinite(high)) or high <= low:
        return [low]
    raw = (high - low) / count
    power = 10 ** math.floor(math.log10(raw))
    step = next(m * power for m in (1, 2, 5, 10) if m * power >= raw)
    if whole:
        step = max(1.0, round(step))
    first = math.ceil(low / step) * step
    ticks, k = [], 0
    while first + k * step <= high + step * 1e-9:
        ticks.append(round(first + k * step, 10))
        k += 1
    return ticks


def _span(values, minimum_width, pad=0.0):
    """(low, high) covering the values, at least minimum_width apart."""
    low, high = min(values), max(values)
    if high - low < minimum_width:
        middle = (low + high) / 2
        low, high = middle - minimum_width / 2, middle + minimum_width / 2
    margin = (high - low) * pad
    return low - margin, high + margin
