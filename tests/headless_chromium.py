"""Debian's chromium, headless, driven by Playwright for Python: the browser
the page, report and installer tests open their pages in."""

import contextlib
import os
import shutil
import tempfile

import pytest


def browser_environment(home):
    """This process's environment without the sanitizer preload of the
    sanitized test run (the browser and Playwright's driver must not load
    it), and with a home of the browser's own, where it keeps its settings
    and crash reports."""
    environment = {name: value for name, value in os.environ.items() if name != "LD_PRELOAD"}
    return {**environment, "HOME": home}


@contextlib.contextmanager
def launched_chromium():
    """The launched browser; the calling test is skipped where chromium or
    Playwright is missing."""
    chromium = shutil.which("chromium")
    if chromium is None:
        pytest.skip("chromium is not installed (Debian package chromium)")
    sync_api = pytest.importorskip("playwright.sync_api", reason="Playwright for Python is not installed")
    # Playwright starts its driver with this process's environment, so the
    # preload is taken out of it for that start only: the child interpreters
    # of the other fixtures need it.
    with pytest.MonkeyPatch.context() as patch:
        patch.delenv("LD_PRELOAD", raising=False)
        playwright = sync_api.sync_playwright().start()
    try:
        with tempfile.TemporaryDirectory(prefix="chromium-home-") as home:
            # As root Chromium runs only without its sandbox.
            launched = playwright.chromium.launch(executable_path=chromium, headless=True,
                                                  env=browser_environment(home),
                                                  args=["--no-sandbox"] if os.geteuid() == 0 else [])
            yield launched
            launched.close()
    finally:
        playwright.stop()
