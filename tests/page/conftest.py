"""Fixtures of the page tests: a page server per test, and one headless
Chromium (Debian's package, driven by Playwright) per module."""

import os
import re
import signal

import pytest

from headless_chromium import launched_chromium
from page_support import MAIN_JOB_PAGE, SEED, PageServerProcess

if os.name == "nt" or not hasattr(signal, "SIGINT"):
    pytest.skip("the page tests stop the server with SIGINT", allow_module_level=True)


@pytest.fixture
def start_server(tmp_path):
    """Starts page servers (on a free port, with temp data folders) and
    makes sure each has ended by the test's end."""
    started = []

    def start(*arguments, env=None, browser=False, command=None, folder=None, serving=True):
        # Another command (the main job's) takes its own arguments. Servers
        # given one `folder` share their data and form data folders; one
        # that is not `serving` is returned as soon as it is started.
        extra = dict(command=command) if command else {}
        options = () if command else ("--port", "0")
        server = PageServerProcess(folder or tmp_path / f"server{len(started)}", *options, *arguments, env=env,
                                   browser=browser or bool(command), **extra)
        started.append(server)
        return server.wait_until_serving() if serving else server

    yield start
    for server in started:
        server.kill()


@pytest.fixture
def server(start_server):
    """A serving page server whose wheel has a fixed seed; at the test's end
    Ctrl-C must stop it cleanly."""
    served = start_server("--seed", str(SEED))
    yield served
    returncode, out, err = served.interrupt()
    assert (returncode, out, err) == (0, "stopped\n", "")


@pytest.fixture
def job_server(start_server, tmp_path):
    """The main job's page (--page, wheel seed SEED): the stand-in host
    driven by the job's rule set and hooks; Ctrl-C must stop it cleanly."""
    data = tmp_path / "job-data"
    served = start_server(command=["-c", MAIN_JOB_PAGE, "0", str(data)])
    served.data = data
    yield served
    returncode, out, err = served.interrupt()
    assert (returncode, out, err) == (0, "stopped\n", "")


@pytest.fixture(scope="module")
def browser():
    with launched_chromium() as launched:
        yield launched


class HostPage:
    """The stand-in host's page open in the browser, with the script errors
    it reported."""

    def __init__(self, page):
        self.page = page
        self.errors = []
        page.on("console", lambda message: message.type == "error" and self.errors.append(message.text))
        page.on("pageerror", lambda error: self.errors.append(str(error)))

    def fill_form(self, strategy="Didired", option="Fibonacci", wait="1", base_unit="1", goal="10", max_loss="50",
                  balance="100"):
        self.page.select_option("#option_menu_strategy", strategy)
        if option is not None:
            self.page.select_option("#option_menu_zeruviv_your_option", option)
        if strategy == "Didired":
            self.page.fill("#option_menu_zeruviv_your_scan", wait)
        self.page.fill("#base_unit_input", base_unit)
        self.page.fill("#goal_input", goal)
        self.page.fill("#max_loss_input", max_loss)
        self.page.fill("#standin_balance_input", balance)

    def start(self):
        self.page.click("#start_button")

    def wait_for_text(self, selector, pattern=".", timeout=60_000):
        """The element's text once it matches `pattern`. (Through locators:
        the page's content security policy forbids evaluating strings.)"""
        from playwright.sync_api import expect

        expect(self.page.locator(selector)).to_have_text(re.compile(pattern), timeout=timeout)
        return self.page.text_content(selector)

    def message(self):
        """The host's message, once it has one."""
        return self.wait_for_text("#standin_message")

    def outcome(self):
        return self.wait_for_text("#didired_outcome")


@pytest.fixture
def open_page(browser):
    """Opens a server's page in a fresh browser context; no script errors
    by the test's end."""
    opened = []

    def open_(server):
        context = browser.new_context()
        page = HostPage(context.new_page())
        page.page.goto(server.url)
        opened.append((context, page))
        return page

    yield open_
    for context, page in opened:
        context.close()
    for _, page in opened:
        assert page.errors == []
