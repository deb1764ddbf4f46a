"""Finding and closing a child process's windows on the (virtual) screen.

Windows are found by title with xdotool. A box is closed by its keyboard
default (Return); a main window as its close button does, by the
WM_DELETE_WINDOW message that a window manager would send, since Xvfb runs
none (xdotool's windowclose would destroy the window under Tk's feet).
"""

import ctypes
import ctypes.util
import os
import shutil
import subprocess
import time

import pytest


def need_screen():
    if not os.environ.get("DISPLAY"):
        pytest.skip("needs a screen (run under xvfb-run)")
    if shutil.which("xdotool") is None:
        pytest.skip("needs xdotool")


def find_window(title, process, timeout=30.0):
    """The id of a window titled exactly `title`, once it is shown; fails when
    `process` ends first. (A wait for a child, not a measured time.)"""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if process.poll() is not None:
            raise AssertionError(f"the process ended (status {process.returncode}) before {title!r} was shown")
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", f"^{title}$"],
                               capture_output=True, text=True)
        ids = found.stdout.split()
        if ids:
            return int(ids[0])
        time.sleep(0.05)
    raise AssertionError(f"no window {title!r} within {timeout} seconds")


def wait_for(condition, process, timeout=60.0):
    """Waits until condition() holds; fails when `process` ends first."""
    deadline = time.monotonic() + timeout
    while not condition():
        if process.poll() is not None:
            raise AssertionError(f"the process ended (status {process.returncode}) first")
        if time.monotonic() > deadline:
            raise AssertionError(f"still waiting after {timeout} seconds")
        time.sleep(0.05)


def press_return(window):
    subprocess.run(["xdotool", "windowfocus", "--sync", str(window), "key", "Return"], check=True)


class _ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]


class _Event(ctypes.Union):
    _fields_ = [("client", _ClientMessage), ("pad", ctypes.c_long * 24)]


def ask_to_close(window):
    """Sends the window WM_DELETE_WINDOW, as a window manager's close button does."""
    x11 = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.POINTER(_Event)]
    x11.XFlush.argtypes = [ctypes.c_void_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    display = x11.XOpenDisplay(None)
    if not display:
        raise AssertionError("cannot open the display")
    try:
        event = _Event()
        event.client.type = 33  # ClientMessage
        event.client.window = window
        event.client.message_type = x11.XInternAtom(display, b"WM_PROTOCOLS", 0)
        event.client.format = 32
        event.client.data[0] = x11.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
        event.client.data[1] = 0  # CurrentTime
        if not x11.XSendEvent(display, window, 0, 0, ctypes.byref(event)):
            raise AssertionError("XSendEvent failed")
        x11.XFlush(display)
    finally:
        x11.XCloseDisplay(display)
