"""PyInstaller's hooks of the extension modules Didired, Panelgraft and
didired_odds, found by the packager through this distribution's entry point
``pyinstaller40`` / ``hook-dirs``: an extension module's imports are
invisible to its analysis of bytecode, so each hook names them."""

import os


def get_hook_dirs():
    """The folders of the hooks, for the entry point."""
    return [os.path.dirname(os.path.abspath(__file__))]
