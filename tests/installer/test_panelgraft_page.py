"""The installed page in a real browser: a copy of the sample host page,
edited by the install run in a child interpreter, opened in headless
Chromium (Debian's package, driven by Playwright)."""

import shutil

import pytest

from headless_chromium import launched_chromium
from installer_support import copy_sample_page, module_file, run_host_ok

CHROMIUM = shutil.which("chromium")
if CHROMIUM is None:
    pytest.skip("chromium is not installed (Debian package chromium)", allow_module_level=True)
pytest.importorskip("playwright.sync_api", reason="Playwright for Python is not installed")


@pytest.fixture(scope="module")
def installed_page(tmp_path_factory):
    folder = copy_sample_page(tmp_path_factory.mktemp("browser") / "host")
    shutil.copy2(module_file(), folder / module_file().name)
    assert run_host_ok(folder).stdout == ""
    return (folder / "index.html").as_uri()


@pytest.fixture(scope="module")
def browser():
    with launched_chromium() as launched:
        yield launched


class Page:
    """An open page and the script errors it reported."""

    def __init__(self, page):
        self.page = page
        self.errors = []
        page.on("console", lambda message: message.type == "error" and self.errors.append(message.text))
        page.on("pageerror", lambda error: self.errors.append(str(error)))

    def choose_strategy(self, value):
        self.page.select_option("#option_menu_strategy", value)

    def visible(self, selector):
        return self.page.is_visible(selector)


@pytest.fixture
def page(installed_page, browser):
    context = browser.new_context()
    opened = Page(context.new_page())
    opened.page.goto(installed_page)
    yield opened
    context.close()
    assert opened.errors == []


DIDIRED_CONTROLS = ["#didired_container", "#didired_wait_options"]


def test_didired_is_in_the_strategy_menu(page):
    options = page.page.eval_on_selector_all("#option_menu_strategy option", "os => os.map(o => [o.value, o.text])")
    assert ["Didired", "Didired"] in options
    values = [value for value, _ in options]
    assert values.index("Didired") == values.index("Tessaline") + 1


def test_controls_start_hidden(page):
    assert not any(page.visible(selector) for selector in DIDIRED_CONTROLS)
    assert page.page.eval_on_selector(
        "#option_menu_zeruviv_your_option", "s => s.options[s.selectedIndex].text") == (
        "Select a betting progression option:")
    scan = page.page.locator("#option_menu_zeruviv_your_scan")
    assert scan.input_value() == ""
    assert scan.get_attribute("placeholder") == "Wait for n losses" and scan.get_attribute("min") == "0"


def test_choosing_didired_shows_both_controls(page):
    page.choose_strategy("Didired")
    assert all(page.visible(selector) for selector in DIDIRED_CONTROLS)
    assert page.visible("#option_menu_zeruviv_your_option") and page.visible("#option_menu_zeruviv_your_scan")
    page.page.select_option("#option_menu_zeruviv_your_option", "Fibonacci")
    page.page.fill("#option_menu_zeruviv_your_scan", "4")
    assert page.page.input_value("#option_menu_zeruviv_your_option") == "Fibonacci"


@pytest.mark.parametrize("other", ["Tessaline", "Quadrix", "Verrand"])
def test_choosing_another_strategy_hides_them_and_empties_the_wait_count(page, other):
    page.choose_strategy("Didired")
    page.page.fill("#option_menu_zeruviv_your_scan", "4")
    page.choose_strategy(other)
    assert not any(page.visible(selector) for selector in DIDIRED_CONTROLS)
    assert page.page.input_value("#option_menu_zeruviv_your_scan") == ""


def test_choosing_another_strategy_resets_the_progression_choice(page):
    page.choose_strategy("Didired")
    page.page.select_option("#option_menu_zeruviv_your_option", "Fibonacci")
    page.choose_strategy("Quadrix")
    assert page.page.eval_on_selector("#option_menu_zeruviv_your_option", "s => s.selectedIndex") == 0


def test_hosts_own_strategy_still_shows_and_hides_its_input(page):
    assert not page.visible("#lumoraPick_center_input")
    page.choose_strategy("Quadrix")
    assert page.visible("#lumoraPick_center_input")
    assert not any(page.visible(selector) for selector in DIDIRED_CONTROLS)
    page.page.fill("#lumoraPick_center_input", "17")
    page.choose_strategy("Didired")
    assert not page.visible("#lumoraPick_center_input")
    assert page.page.input_value("#lumoraPick_center_input") == ""
    assert all(page.visible(selector) for selector in DIDIRED_CONTROLS)
    page.choose_strategy("Quadrix")
    assert page.visible("#lumoraPick_center_input")


def test_page_controls_sit_in_the_strategy_column(page):
    column = page.page.locator("#strategy_column")
    for selector in DIDIRED_CONTROLS + ["#lumoraPick_options"]:
        assert column.locator(selector).count() == 1
