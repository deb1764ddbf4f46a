"""The statistics window: recording without a screen, and a real plot on a
virtual one (Xvfb), checked from a picture of the window."""

import math
import os
import shutil
import signal
import time
import tkinter as tk

import pytest

import Live_Graph
from standin_host.scripted_table import ScriptedTable
from standin_host.simulated_table import SimulatedTable
from standin_host.virtual_clock import VirtualClock
from virtual_screen import capture_window, start_xvfb, stop_xvfb

MISSING_ICON = "assets/no-such-icon.ico"


@pytest.fixture
def simulated_host(install, tmp_path):
    """The simulated table installed: LiveGraph makes a real window."""
    install(SimulatedTable(seed=1, clock=VirtualClock(0), data_dir=tmp_path))


@pytest.fixture(params=["no display", "headless setting"])
def headless(request, monkeypatch, simulated_host):
    if request.param == "no display":
        monkeypatch.delenv("DISPLAY", raising=False)
    else:
        monkeypatch.setenv("DIDIRED_STANDIN_HEADLESS", "1")


@pytest.fixture(scope="module")
def display():
    """A screen to open windows on: the one in DISPLAY, else a private Xvfb."""
    if shutil.which("import") is None:
        pytest.skip("ImageMagick's import is needed to take pictures of the window")
    started = None if os.environ.get("DISPLAY") else start_xvfb()
    if not os.environ.get("DISPLAY") and started is None:
        pytest.skip("no display and no Xvfb to make one")
    with pytest.MonkeyPatch.context() as patch:
        if started is not None:
            patch.setenv("DISPLAY", started[1])
        patch.delenv("DIDIRED_STANDIN_HEADLESS", raising=False)
        try:
            tk.Tk().destroy()
        except tk.TclError as error:
            pytest.skip(f"Tk cannot open a window here: {error}")
        yield os.environ["DISPLAY"]
    if started is not None:
        stop_xvfb(started[0])


@pytest.fixture
def window(display, simulated_host):
    graph = Live_Graph.LiveGraph("Live Stats", "Didired", MISSING_ICON, 100)
    yield graph
    graph.close()


def picture_of_plot(graph, display):
    """The curve's pixels in the plot area, from a picture of the canvas.

    The X server draws on its own time: pictures are taken until two in a
    row agree, so a half-drawn window is never judged."""
    graph.keep_alive()
    if not graph.canvas.winfo_viewable():  # wait_visibility would wait for ever once it is
        graph.canvas.wait_visibility()
    previous = None
    for _ in range(30):
        graph.root.update()
        picture = capture_window(graph.canvas.winfo_id(), display)
        curve = picture.positions_of(Live_Graph.CURVE_COLOUR, box=graph.plot_box())
        if previous is not None and curve and curve == previous:
            break
        previous = curve
        time.sleep(0.05)
    assert (picture.width, picture.height) == (graph.canvas.winfo_width(), graph.canvas.winfo_height())
    return picture, curve


def test_without_a_screen_the_window_records_its_calls_and_run_returns(headless):
    graph = Live_Graph.LiveGraph("Live Stats", "Didired", MISSING_ICON, 100)
    assert not graph.has_window
    spins, balances = [0, 1], [100, 98.4]
    graph.update_graph("Didired", spins, balances, 1.6)
    spins.append(2)
    graph.keep_alive()
    graph.run()
    assert graph.points == [(0, 100), (1, 98.4)]
    assert graph.calls == [("LiveGraph", ("Live Stats", "Didired", MISSING_ICON, 100)),
                           ("update_graph", ("Didired", [0, 1], [100, 98.4], 1.6)),
                           ("keep_alive", ()), ("run", ())]


def test_an_installed_table_s_graph_factory_makes_the_window(install):
    table = ScriptedTable()
    install(table)
    graph = Live_Graph.LiveGraph("Live Stats", "Didired", MISSING_ICON, 100)
    assert not isinstance(graph, Live_Graph.LiveGraph)
    assert table.names() == ["LiveGraph"]


def test_the_window_shows_its_title_and_the_strategy(window):
    assert window.has_window
    assert window.root.title() == "Live Stats"
    window.update_graph("Didired", [0], [100], 0)
    window.keep_alive()
    assert window._heading.cget("text") == "Didired"


def test_the_curve_rises_with_the_balance(window, display):
    spins = list(range(21))
    window.update_graph("Didired", spins, [100 + 2 * s for s in spins], 1.6)
    picture, curve = picture_of_plot(window, display)
    assert len(curve) > 300  # a 2-pixel line across the plot, not a stray dot
    left, top, right, bottom = window.plot_box()
    xs = [x for x, _ in curve]
    assert min(xs) <= left + 3 and max(xs) >= right - 4  # from the first spin to the last
    leftmost = [y for x, y in curve if x <= left + 3]
    rightmost = [y for x, y in curve if x >= right - 4]
    assert min(leftmost) > max(rightmost) + (bottom - top) / 2  # higher balance, higher on screen
    # Nothing of the curve's colour beyond the plot area (give or take the line's width).
    near_the_plot = picture.positions_of(Live_Graph.CURVE_COLOUR, box=(left - 2, top - 2, right + 2, bottom + 2))
    assert len(picture.positions_of(Live_Graph.CURVE_COLOUR)) == len(near_the_plot)


def test_a_redraw_replaces_the_curve(window, display):
    spins = list(range(11))
    window.update_graph("Didired", spins, [100 + s for s in spins], 1.6)
    window.keep_alive()
    window.update_graph("Didired", spins, [100 - s for s in spins], 3.2)
    _, curve = picture_of_plot(window, display)
    left, _, right, _ = window.plot_box()
    first = sum(y for x, y in curve if x <= left + 3) / len([1 for x, _ in curve if x <= left + 3])
    last = sum(y for x, y in curve if x >= right - 4) / len([1 for x, _ in curve if x >= right - 4])
    assert first < last  # falling now: the rising curve is gone


def test_a_single_point_is_shown(window, display):
    window.update_graph("Didired", [0], [100], 0)
    _, curve = picture_of_plot(window, display)
    assert curve


def test_keep_alive_handles_pending_events_and_returns(window):
    handled = []
    window.root.after_idle(handled.append, "idle")
    window.keep_alive()
    assert handled == ["idle"]


def test_run_returns_when_the_window_is_closed(window):
    close_button = window.root.protocol("WM_DELETE_WINDOW")  # what the window manager's close runs
    window.root.after_idle(window.root.tk.call, close_button)
    window.run()
    assert not window.has_window
    window.keep_alive()  # harmless once closed
    window.update_graph("Didired", [0, 1], [100, 101], 1.6)
    assert window.points == [(0, 100), (1, 101)]


def test_closing_the_window_during_the_run_stops_it_as_ctrl_c_does(window):
    close_button = window.root.protocol("WM_DELETE_WINDOW")
    window.root.after_idle(window.root.tk.call, close_button)
    with pytest.raises(KeyboardInterrupt):
        window.keep_alive()  # the run's own call, while it plays
    assert not window.has_window and window.stopped_run
    window.keep_alive()  # told once: the run's own Ctrl-C handling does the rest
    window.update_graph("Didired", [0, 1], [100, 101], 1.6)


def test_a_host_s_wait_answers_the_close_in_its_own_slice(window):
    # The host waits in slices and handles the window's events between them
    # (handle_events): the close stops the run there, not at its next call.
    calls = list(window.calls)
    window.root.after_idle(window.root.tk.call, window.root.protocol("WM_DELETE_WINDOW"))
    with pytest.raises(KeyboardInterrupt):
        for _ in range(3):
            time.sleep(0.01)
            Live_Graph.handle_events()
    assert not window.has_window and window.stopped_run
    assert window.calls == calls  # the host's waits are no calls of the run
    Live_Graph.handle_events()  # the closed window is no longer handled


def test_closing_the_window_goes_through_the_interrupt_handler(window):
    seen = []
    previous = signal.signal(signal.SIGINT, lambda signum, frame: seen.append(signum))
    try:
        window.root.after_idle(window.root.tk.call, window.root.protocol("WM_DELETE_WINDOW"))
        window.keep_alive()
    finally:
        signal.signal(signal.SIGINT, previous)
    assert seen == [signal.SIGINT]


def test_closing_the_window_after_the_run_only_ends_the_window(window):
    window.root.after_idle(window.root.tk.call, window.root.protocol("WM_DELETE_WINDOW"))
    window.run()  # returns, no interrupt
    window.keep_alive()
    assert not window.stopped_run


@pytest.fixture
def played_window(display, install, tmp_path):
    """A window for a run whose table knows its goal line and loss floor."""
    from standin_host.played_table import PlayedTable

    install(PlayedTable(seed=1, clock=VirtualClock(0), data_dir=tmp_path, balance=100, goal_line=110,
                        loss_floor=50))
    graph = Live_Graph.LiveGraph("Live Stats", "Didired", MISSING_ICON, 100)
    yield graph
    graph.close()


def row_of(canvas, tag):
    [item] = canvas.find_withtag(tag)
    x1, y1, x2, y2 = canvas.coords(item)
    assert y1 == y2
    return y1


def test_the_goal_line_and_the_loss_floor_are_drawn_where_they_belong(played_window, display):
    played_window.update_graph("Didired", [0, 1, 2], [100, 84, 116], 1.6)
    picture, _ = picture_of_plot(played_window, display)
    canvas = played_window.canvas
    goal, floor, start = (row_of(canvas, f"limit&&{name}") for name in ("goal", "loss floor", "start"))
    assert goal < start < floor  # higher balances higher on screen
    assert (start - goal) / (floor - start) == pytest.approx(10 / 50, rel=0.02)
    left, top, right, bottom = played_window.plot_box()
    for colour, y in ((Live_Graph.GOAL_COLOUR, goal), (Live_Graph.FLOOR_COLOUR, floor)):
        rows = {py for _, py in picture.positions_of(colour, box=(left, top - 1, right, bottom + 1))}
        assert rows and min(abs(py - y) for py in rows) <= 1
    labels = [canvas.itemcget(item, "text") for item in canvas.find_withtag("limit-label")]
    assert labels == ["goal 110", "loss floor 50"]


@pytest.mark.parametrize("spins, balances", [
    (list(range(3)), [100, 84, 116]),
    (list(range(400)), [100 + (s % 7) - 3 for s in range(400)]),
    ([0, 1], [1_000_000, 999_983.2]),
])
def test_the_axes_have_readable_round_ticks(window, spins, balances):
    window.update_graph("Didired", spins, balances, 1.6)
    canvas = window.canvas
    for axis in ("x", "y"):
        texts = [canvas.itemcget(item, "text") for item in canvas.find_withtag(f"tick&&{axis}")]
        assert (2 if axis == "x" else 3) <= len(texts) <= 12, texts  # two spins have two whole ticks
        values = [float(text.replace(",", "")) for text in texts]
        steps = {round(b - a, 6) for a, b in zip(values, values[1:])}
        assert len(steps) == 1  # evenly spaced
        [step] = steps
        mantissa = step / 10 ** math.floor(math.log10(step))
        assert round(mantissa, 6) in (1, 2, 5)
        if axis == "x":
            assert all(value == int(value) for value in values)


def test_the_window_shows_the_latest_balance_and_stake(window):
    window.update_graph("Didired", [0, 1, 2], [100, 84, 116.5], 3.2)
    assert window._status.cget("text") == "spin 2   balance 116.50   next stake 3.20"
    assert len(window.canvas.find_withtag("latest")) == 1


@pytest.mark.parametrize("low, high", [(0, 1), (0, 37), (97.4, 121.8), (-5e-3, 5e-3), (0, 1e9)])
def test_nice_ticks_cover_the_span_in_round_steps(low, high):
    ticks = Live_Graph.nice_ticks(low, high)
    assert 3 <= len(ticks) <= 12
    assert low <= ticks[0] and ticks[-1] <= high * (1 + 1e-9) + 1e-12
