"""The host's whole road in headless Chromium: the installed page's
controls, Start, the saved form, the live run with `number` 0, its outcome,
its exact odds and its record."""

import csv

import pytest

import Didired
import didired_odds
import Rotaplay
from page_support import SEED
from standin_host import form_rules, page_run
from standin_host.virtual_clock import clock_datetime
from standin_host.played_table import PlayedTable

OUTCOMES = set(didired_odds.OUTCOMES)
DIDIRED_CONTROLS = ["#didired_container", "#didired_wait_options"]


# What a run's record says, without its date (the clocks start at different
# real times) and its run number.
PLAYED = ("casino", "strategy", "base_unit", "initial_balance", "goal", "balance", "result", "total_time")


def records(path):
    with open(path, newline="", encoding="utf-8") as file:
        return list(csv.DictReader(file))


def played(record):
    return {field: record[field] for field in PLAYED}


def run_directly(tmp_path, monkeypatch, option, wait, base_unit=1, balance=100, goal=10, max_loss=50):
    """The same run as the page's, at a table with the same wheel, with the
    settings handed over in `number` instead of the saved form: its record
    (every item as the records file holds it)."""
    table = PlayedTable(seed=SEED, balance=balance, casino=page_run.CASINO, table=page_run.TABLE,
                        currency=page_run.CURRENCY, data_dir=tmp_path / "direct")
    monkeypatch.setattr(Didired, "time", table.clock)
    monkeypatch.setattr(Didired, "datetime", clock_datetime(table.clock))
    with Rotaplay.using(table):
        Didired.Didired_Strategy(page_run.CASINO, page_run.TABLE, page_run.CURRENCY, base_unit, balance,
                                 goal, max_loss, [option, wait], page_run.TO_ADDR, page_run.VERSION, False)
    return played(records(table.records.records_file)[-1])


@pytest.mark.parametrize("strategy", ["Tessaline", "Quadrix", "Verrand"])
def test_the_controls_show_only_while_didired_is_chosen(server, open_page, strategy):
    page = open_page(server)
    assert not any(page.page.is_visible(selector) for selector in DIDIRED_CONTROLS)
    page.page.select_option("#option_menu_strategy", "Didired")
    assert all(page.page.is_visible(selector) for selector in DIDIRED_CONTROLS)
    assert page.page.is_visible("#start_button") and page.page.text_content("#start_button") == "Start"
    page.page.select_option("#option_menu_strategy", strategy)
    assert not any(page.page.is_visible(selector) for selector in DIDIRED_CONTROLS)


def test_start_saves_the_form_and_the_run_reads_it_empties_it_and_records_itself(job_server, open_page, tmp_path,
                                                                                  monkeypatch):
    server = job_server
    page = open_page(server)
    page.fill_form(option="Fibonacci", wait="1")
    page.start()
    outcome = page.outcome()
    assert outcome in OUTCOMES
    page.wait_for_text("#standin_run", r"\(finished\)")

    # The host saved the form, and the run emptied the file.
    assert server.form_data_file.is_file() and server.form_data_file.stat().st_size == 0
    [row] = records(server.records_file)
    assert (row["strategy"], row["result"]) == ("Didired", outcome)
    # The run played Fibonacci with a wait of 1: the same run with those
    # settings given directly ends the same way, to the spin.
    assert played(row) == run_directly(tmp_path, monkeypatch, "Fibonacci", 1)
    assert played(row) != run_directly(tmp_path, monkeypatch, "Martingale", 0)

    status = server.status()
    assert (status["state"], status["outcome"], status["progression"], status["wait"]) == (
        "finished", outcome, "Fibonacci", 1)
    assert status["balance"] == float(row["balance"])
    assert page.page.text_content("#standin_balance") == f"{float(row['balance']):.2f}"
    assert page.page.get_attribute("#didired_report", "href") == "/report"
    assert page.page.is_visible("#didired_report") and page.page.text_content("#didired_report") != ""
    assert page.page.text_content("#didired_odds") != ""


def test_the_page_shows_the_exact_odds_of_the_run(job_server, open_page):
    server = job_server
    page = open_page(server)
    page.fill_form(option="Martingale", wait="0", base_unit="1", goal="10", max_loss="50", balance="100")
    page.start()
    page.outcome()
    page.wait_for_text("#didired_odds", "^Won ")
    expected = didired_odds.odds(1, 100, 10, 50, option="Martingale", table_limit=500)
    assert page.page.text_content("#didired_odds").startswith(f"Won {100 * expected['Won']:.2f} %")
    assert server.status()["odds"] == pytest.approx({key: float(value) for key, value in expected.items()})


def test_the_form_data_the_host_writes_is_what_the_strategy_reads(tmp_path, monkeypatch):
    monkeypatch.setenv("APPDATA", str(tmp_path))
    form = {"option_menu_strategy": "Didired", "option_menu_zeruviv_your_option": "Fibonacci",
            "option_menu_zeruviv_your_scan": "3", "base_unit": "0.5", "lumoraPick_center": ""}
    path = form_rules.write_form_data(form)
    assert path == tmp_path / "Quillmoor_Roulette" / "form_data.txt"
    data = Didired.read_data_from_file(str(path))
    assert data == form
    assert Didired.process_data(data) == ("Fibonacci", "3")


@pytest.mark.parametrize("change, expected", [
    (dict(wait="-1"), "wait count must be a whole number"),
    (dict(wait="2.5"), "wait count must be a whole number"),
    (dict(wait="11"), "wait count must be a whole number from 0 to 10"),
    (dict(option=None), "choose a betting progression"),
    (dict(base_unit="0"), "base unit must be above 0"),
    (dict(base_unit="0.05"), "base unit must be an amount the table's chips make"),
    (dict(goal=""), "goal is missing"),
    (dict(max_loss="-5"), "maximum loss must be above 0"),
    (dict(max_loss="150"), "maximum loss cannot be above the table's balance"),
    (dict(balance="0.001"), "balance must be a whole number of cents"),
    (dict(strategy="Quadrix", option=None), "the stand-in host plays only Didired"),
])
def test_bad_input_gets_a_message_and_nothing_is_written_or_run(server, open_page, change, expected):
    page = open_page(server)
    page.fill_form(**change)
    page.start()
    assert expected in page.message()
    assert not server.appdata.exists()
    assert not server.records_file.exists()
    assert server.status() == {"state": "idle", "busy": False}
    assert page.page.text_content("#didired_outcome") == ""


def test_a_second_start_while_a_run_goes_is_refused_and_ctrl_c_still_stops_cleanly(start_server, open_page):
    # Waiting for 10 misses in a row before every bet toward a goal of 1000
    # base units: a run far longer than the test.
    server = start_server("--seed", str(SEED))
    page = open_page(server)
    page.fill_form(option="Martingale", wait="10", base_unit="0.1", goal="100", max_loss="500", balance="1000")
    page.start()
    page.wait_for_text("#standin_run", "running")
    page.start()
    assert "a run is already going" in page.message()
    status = server.status()
    assert status["busy"] and status["run"] == 1
    page.wait_for_text("#standin_spins", "^[1-9]")
    assert not server.records_file.exists()
    # The page leaves first: its polling would find the stopped server gone.
    page.page.goto("about:blank")
    assert server.interrupt() == (0, "stopped\n", "")


def test_the_stop_button_ends_a_run_that_goes_on(server, open_page):
    page = open_page(server)
    assert not page.page.is_visible("#standin_stop_button")
    page.fill_form(option="Martingale", wait="10", base_unit="0.1", goal="100", max_loss="500", balance="1000")
    page.start()
    page.wait_for_text("#standin_spins", "^[1-9]")
    page.page.click("#standin_stop_button")
    page.wait_for_text("#standin_run", r"\(stopped\)")
    assert page.message() == "the stand-in host stopped the run"
    from playwright.sync_api import expect

    expect(page.page.locator("#standin_stop_button")).to_be_hidden(timeout=60_000)
    assert not server.records_file.exists()
