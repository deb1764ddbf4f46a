"""Start-up of the live run: the settings from `number` or from the saved
form data, the run state, the wait while the table is lit, and the
statistics window."""

import json
import os

import pytest

from live_run_support import Call

CASINO, TABLE = "stand-in casino", "roulette 1"
ONE_WIN = dict(results=[19])  # one number hit: 1000 -> 1020, the goal with goal=20


# -- settings from `number` ----------------------------------------------------------

@pytest.mark.parametrize("scan_times, scans", [(0, 0), (1, 2), (2, 2)])
def test_number_gives_the_settings_and_the_scanner_runs_before_every_bet(play, scan_times, scans):
    run = play(dict(results=[5, 19]), number=["Martingale", scan_times], goal=4).raised()
    calls = run.table.calls_to("scan_n_numbers")
    assert len(calls) == scans
    assert [c.args for c in calls] == [
        (CASINO, TABLE, "EUR", balance, 1000, "v1", scan_times, just_start)
        for balance, just_start in [(1000, 1), (984, 0)]][:scans]
    # The scanner comes before the pass's placement.
    for call in calls:
        after = run.calls[run.calls.index(call) + 1]
        assert after.name in ("find_best_combination", "click_at_repeat")


def test_number_given_by_the_caller_is_not_converted_and_no_file_is_touched(play, tmp_path, monkeypatch):
    monkeypatch.setenv("APPDATA", str(tmp_path))
    run = play(ONE_WIN, number=("Martingale", True), goal=20).raised()
    assert run.table.calls_to("scan_n_numbers")[0].args[6] is True
    assert list(tmp_path.iterdir()) == []


@pytest.mark.parametrize("number, error", [
    (["Martingale"], IndexError), ([], IndexError), (5, TypeError), (None, TypeError)])
def test_number_that_cannot_give_two_settings(play, number, error):
    run = play(number=number)
    assert isinstance(run.error, error)
    assert run.calls == []


# -- settings from the saved form data ---------------------------------------------

@pytest.fixture
def form_file(tmp_path, monkeypatch):
    """The form-data file under a temporary APPDATA; write(value) stores it
    as JSON, text() reads the file back."""
    monkeypatch.setenv("APPDATA", str(tmp_path / "AppData" / "Roaming"))
    folder = tmp_path / "AppData" / "Roaming" / "Quillmoor_Roulette"
    path = folder / "form_data.txt"

    class FormFile:
        def write(self, value):
            folder.mkdir(parents=True, exist_ok=True)
            path.write_text(value if isinstance(value, str) else json.dumps(value))

        def text(self):
            return path.read_text()

        exists = staticmethod(path.exists)

    FormFile.path = path
    return FormFile()


def form(option="Martingale", scan=None, **more):
    data = {"option_menu_zeruviv_your_option": option, **more}
    if scan is not None:
        data["option_menu_zeruviv_your_scan"] = scan
    return data


def test_form_data_gives_the_settings_and_is_emptied(play, form_file):
    form_file.write(form("Fibonacci", "3", other_field="kept out"))
    run = play(ONE_WIN, number=0, goal=20).raised()
    scan = run.only("scan_n_numbers")
    assert scan.args[6] == 3 and type(scan.args[6]) is int
    # Fibonacci: the full placement, also after a miss (none here).
    assert form_file.text() == ""


@pytest.mark.parametrize("stored, expected", [
    (" ", 0), ("", 0), (None, 0), (False, 0), (0, 0), (2, 2), ("2", 2), (2.9, 2), (True, 1)])
def test_stored_wait_count(play, form_file, stored, expected):
    data = form("Martingale")
    data["option_menu_zeruviv_your_scan"] = stored
    form_file.write(data)
    run = play(ONE_WIN, number=0, goal=20).raised()
    assert [c.args[6] for c in run.table.calls_to("scan_n_numbers")] == ([expected] if expected else [])


def test_missing_wait_count_is_zero(play, form_file):
    form_file.write(form("Martingale"))
    assert play(ONE_WIN, number=0, goal=20).raised().table.calls_to("scan_n_numbers") == []


@pytest.mark.parametrize("stored", ["2.5", "abc"])
def test_stored_wait_count_that_is_not_a_whole_number(play, form_file, stored):
    form_file.write(form("Martingale", stored))
    run = play(ONE_WIN, number=0)
    assert isinstance(run.error, ValueError) and "int()" in str(run.error)
    assert run.calls == []
    assert form_file.text() == ""


@pytest.mark.parametrize("number", [0, 0.0, False])
def test_every_zero_reads_the_form_data(play, form_file, number):
    form_file.write(form("Martingale", "1"))
    assert play(ONE_WIN, number=number, goal=20).raised().only("scan_n_numbers").args[6] == 1


def test_empty_form_file_is_waited_for_and_the_data_then_read_stays(play, form_file):
    form_file.write("")
    reads = []

    def host_writes_on_third_read(patch, module, table):
        real = module.read_data_from_file

        def read(path):
            reads.append(path)
            if len(reads) == 3:
                form_file.write(form("Fibonacci", "0"))
            return real(path)

        patch.setattr(module, "read_data_from_file", read)

    run = play(ONE_WIN, number=0, goal=20, prepare=host_writes_on_third_read).raised()
    assert reads == [str(form_file.path)] * 3
    assert json.loads(form_file.text()) == form("Fibonacci", "0")
    assert run.names()[0] == "is_light"


def test_form_folder_is_made_with_its_parents(play, form_file):
    def host_writes_on_first_read(patch, module, table):
        def read(path):
            assert os.path.isdir(os.path.dirname(path)) and not os.path.exists(path)
            return form()

        patch.setattr(module, "read_data_from_file", read)

    assert not form_file.exists()
    play(ONE_WIN, number=0, goal=20, prepare=host_writes_on_first_read).raised()
    assert form_file.text() == ""


def test_without_appdata_joining_the_folder_fails(play, monkeypatch):
    monkeypatch.delenv("APPDATA", raising=False)
    run = play(number=0)
    assert isinstance(run.error, TypeError)
    assert run.calls == []


def test_form_data_that_is_not_json(play, form_file):
    form_file.write('{"option_menu_zeruviv_your_option": "Martin')
    run = play(number=0)
    assert isinstance(run.error, json.JSONDecodeError)
    assert run.calls == []


# -- the run state, the wait and the window -------------------------------------------

def test_wait_while_lit_mutes_once_and_speaks_twice(play):
    run = play(dict(is_light=[True, True, True, False], **ONE_WIN), goal=20).raised()
    light, mute, speak = Call("is_light", (CASINO, TABLE), {}), Call("mute", (CASINO, TABLE), {}), \
        Call("speak_message", (), {})
    assert run.calls[:8] == [light, mute, speak, Call("sleep", (7,), {}), speak, light, light, light]
    assert run.calls[8].name == "max_bets"


def test_not_lit_neither_mutes_nor_speaks(play):
    run = play(ONE_WIN, goal=20).raised()
    assert "mute" not in run.names() and "speak_message" not in run.names()


def test_starting_balance_is_rounded_but_the_first_point_is_not(play):
    run = play(dict(results=[19], chips=[1]), initial_balance=100.456, goal=20, liveStats=True)
    run.raised()
    assert run.only("LiveGraph").args == ("Live Stats", "Didired", "assets/Rotaplay_logo.ico", 100.456)
    assert run.table.calls_to("LiveGraph.update_graph")[0].args == ("Didired", [0], [100.456], 0)
    assert run.table.calls_to("click_at_base_unit")[0].args[4:6] == (100.46, 100.456)
    assert run.table.calls_to("save_balance")[1].args == ([100.46, 120.46],)


def test_first_stake_of_a_tenth(play):
    run = play(dict(results=[19]), base_unit=0.1, goal=2).raised()
    assert [c.args[3] for c in run.table.calls_to("find_best_combination")] == [0.5, 0.1]
    assert run.table.calls_to("save_balance")[1].args == ([1000, 1002.0],)


def test_statistics_window(play):
    run = play(dict(results=[5, 5, 12]), liveStats=True).raised()
    window = [c for c in run.calls if c.name.startswith("LiveGraph")]
    update, keep_alive = "LiveGraph.update_graph", Call("LiveGraph.keep_alive", (), {})
    assert window == [
        Call("LiveGraph", ("Live Stats", "Didired", "assets/Rotaplay_logo.ico", 1000), {}),
        Call(update, ("Didired", [0], [1000], 0), {}), keep_alive,
        # No redraw on the first pass; then each pass with its stake.
        Call(update, ("Didired", [0, 1], [1000, 984], 34), {}), keep_alive,
        Call(update, ("Didired", [0, 1, 2], [1000, 984, 950], 70), {}), keep_alive,
        # The last point, then the window's loop after the e-mail.
        Call(update, ("Didired", [0, 1, 2, 3], [1000, 984, 950, 1018.0], 0), {}), keep_alive,
        Call("LiveGraph.run", (), {}),
    ]
    assert run.names()[-2:] == ["send_email", "LiveGraph.run"]


@pytest.mark.parametrize("live_stats", [False, 0, "", None, []])
def test_no_window_when_live_stats_is_false(play, live_stats):
    run = play(dict(results=[5, 5, 12]), liveStats=live_stats).raised()
    assert not [name for name in run.names() if name.startswith("LiveGraph")]
    assert run.names()[-1] == "send_email"


def test_window_opens_after_the_wait(play):
    run = play(dict(is_light=[True, False], **ONE_WIN), goal=20, liveStats=True).raised()
    assert run.names()[:6] == ["is_light", "mute", "speak_message", "sleep", "speak_message", "is_light"]
    assert run.names()[6:9] == ["LiveGraph", "LiveGraph.update_graph", "LiveGraph.keep_alive"]
