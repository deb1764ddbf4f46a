"""Every option is checked before anything runs: bad input ends in one
parser-style line and exit status 2, never a traceback."""

import os

import pytest
from hypothesis import given, settings, strategies as st

from didired_job.game import EXCLUDED_SITE_KEY
from didired_job.options import parse_options

BAD = [
    ["--balance", "-100"], ["--balance", "0"], ["--balance", "1e16"], ["--balance", "nan"], ["--balance", "inf"],
    ["--balance", "abc"], ["--balance", "100.456"], ["--goal", "-5"], ["--goal", "0"], ["--goal", "-inf"],
    ["--max-loss", "0"], ["--max-loss", "1"], ["--max-loss", "200"], ["--wait", "-1"], ["--wait", "1.5"],
    ["--runs", "0"], ["--seed", "x"], ["--base-unit", "3"], ["--table-limit", "0.05"],
    ["--progression", "Labouchere"], ["--port", "70000"], ["--runs", "2", "--real-time"], ["--no-such-option"],
    ["--wait", "2000"], ["--wait", "9" * 5000], ["--wait", "20", "--base-unit", "1"], ["--base-unit", "0.3"],
    ["--balance", "1e9", "--goal", "1e9", "--max-loss", "1e9"], ["--runs", "1000000"], ["--currency", "a\nb"],
    ["--casino", "x\x1b[2Jy"], ["--to", "a@b.example\r\nBcc: c@d.example"], ["--seed", "-1"], ["--seed=-0x1"],
    ["--casino", EXCLUDED_SITE_KEY],
]


def refusal(capsys, argv):
    with pytest.raises(SystemExit) as stop:
        parse_options(argv)
    out, err = capsys.readouterr()
    return stop.value.code, out, err


@pytest.mark.parametrize("argv", BAD, ids=lambda argv: " ".join(argv)[:40])
def test_bad_input_ends_in_one_line_and_status_2(capsys, tmp_path, argv):
    code, out, err = refusal(capsys, ["--data-dir", str(tmp_path / "data"), *argv])
    assert code == 2 and out == ""
    assert len(err.splitlines()) == 1 and err.startswith("tools/main: error: ")
    assert "Traceback" not in err
    assert not (tmp_path / "data").exists()  # nothing written


@pytest.mark.parametrize("argv, words", [
    (["--max-loss", "1"], "first bet"),
    (["--max-loss", "200"], "more than the balance"),
    (["--balance", "1e16"], "largest amount"),
    (["--balance", "100.456"], "whole number of cents"),
    (["--base-unit", "3"], "not a chip"),
    (["--base-unit", "0.3"], "not a chip"),
    (["--wait", "2000"], "would never end"),
    (["--wait", "20", "--base-unit", "1"], "beyond the bound of 120 s"),
    (["--runs", "1000000"], "runs would take about"),
    (["--balance", "1e9", "--goal", "1e9", "--max-loss", "1e9"], "beyond the bound of 1 GiB"),
    (["--currency", "a\nb"], "control character U+000A"),
    (["--seed", "-1"], "-1 is negative"),
    (["--casino", EXCLUDED_SITE_KEY], "which Didired does not serve"),
])
def test_the_line_says_why(capsys, argv, words):
    assert words in refusal(capsys, argv)[2].splitlines()[-1]


def test_the_data_folder_must_be_a_folder(capsys, tmp_path):
    (tmp_path / "file").write_text("")
    code, _, err = refusal(capsys, ["--data-dir", str(tmp_path / "file")])
    assert code == 2 and "is a file" in err


def test_the_defaults_pass_and_the_report_goes_into_the_data_folder(tmp_path):
    args = parse_options(["--data-dir", str(tmp_path)])
    assert (args.balance, args.goal, args.max_loss, args.wait, args.runs) == (100, 10, 50, 0, 1)
    assert args.report == tmp_path / "report.html"


@pytest.mark.parametrize("text, value", [("100", 100), ("0.10", 0.1), ("1_000", 1000), ("12.5", 12.5)])
def test_amounts_are_read_as_written(tmp_path, text, value):
    args = parse_options(["--data-dir", str(tmp_path), "--goal", text])
    assert args.goal == value and type(args.goal) is type(value)


def test_every_option_has_help_and_shows_its_default(capsys):
    with pytest.raises(SystemExit):
        parse_options(["--help"])
    text = capsys.readouterr().out
    assert text.startswith("usage: tools/main")
    for option in ("--balance", "--goal", "--max-loss", "--wait", "--runs", "--table-limit", "--port"):
        line = next(line for line in text.splitlines() if line.strip().startswith(option))
        assert line.strip() != option
    assert "(default: 100)" in text and "(default: Martingale)" in text and "(default: 8765)" in text


@settings(max_examples=300, deadline=None)
@given(option=st.sampled_from(["--balance", "--goal", "--max-loss", "--wait", "--runs", "--base-unit",
                               "--table-limit", "--seed", "--port"]),
       text=st.one_of(st.text(max_size=12), st.floats().map(repr), st.integers(-10**20, 10**20).map(str)))
def test_no_value_of_an_option_gives_anything_but_a_parse_or_a_refusal(tmp_path_factory, option, text):
    folder = tmp_path_factory.getbasetemp()
    try:
        parse_options(["--data-dir", str(folder), f"{option}={text}"])
    except SystemExit as stop:
        assert stop.code == 2


def test_the_help_tells_the_exit_statuses_and_the_bound(capsys):
    with pytest.raises(SystemExit):
        parse_options(["--help"])
    printed = capsys.readouterr().out
    text = " ".join(printed.split())
    for words in ("exit status:", "0 the job was done", "1 a failure during the work", "2 refused before anything "
                  "was played", "130 interrupted", "within 120 s"):
        assert words in text
    for option in ("--report", "--json"):  # each option's own help, up to the next option
        said = printed[printed.index(f"\n  {option} PATH"):]
        assert "an existing file there is replaced" in " ".join(said[:said.index("\n  --", 3)].split())


def host_data(tmp_path):
    """A data folder holding earlier runs' records."""
    data = tmp_path / "data"
    (data / "outbox").mkdir(parents=True)
    (data / "records.csv").write_text("run,date\r\n1,x\r\n")
    (data / "balances.csv").write_text("run,spin,balance\r\n1,0,100\r\n")
    (data / "appdata" / "Quillmoor_Roulette").mkdir(parents=True)
    (data / "appdata" / "Quillmoor_Roulette" / "form_data.txt").write_text("")
    return data


def snapshot(folder):
    return {path: path.read_bytes() if path.is_file() else None for path in sorted(folder.rglob("*"))}


@pytest.mark.parametrize("report, words", [
    ("{data}/records.csv", "the host's file records.csv"),
    ("{data}/balances.csv", "the host's file balances.csv"),
    ("{data}/records.old-2.csv", "set-aside copy"),
    ("{data}/outbox/report.html", "in the host's outbox"),
    ("{data}/appdata/Quillmoor_Roulette/form_data.txt", "application data"),
    ("{data}/page/index.html", "page folder"),
    ("{data}", "is a folder"),
    ("{data}/records.csv/report.html", "is a file, not a folder"),
    ("/proc/x/report.html", "cannot be written"),
    ("/proc/self/report.html", "cannot be written"),
])
def test_a_report_path_that_would_lose_data_or_fail_is_refused_before_anything(capsys, tmp_path, report, words):
    data = host_data(tmp_path)
    before = snapshot(data)
    code, out, err = refusal(capsys, ["--data-dir", str(data), "--report", report.format(data=data)])
    assert code == 2 and out == "" and len(err.splitlines()) == 1
    assert err.startswith("tools/main: error: --report") and words in err
    assert snapshot(data) == before


def test_a_link_to_a_host_file_is_refused_as_the_file_itself(capsys, tmp_path):
    data = host_data(tmp_path)
    (tmp_path / "report.html").symlink_to(data / "records.csv")
    code, _, err = refusal(capsys, ["--data-dir", str(data), "--report", str(tmp_path / "report.html")])
    assert code == 2 and "records.csv" in err


@pytest.mark.parametrize("data_dir", ["/proc/self", "/proc/self/host-data", "/sys/host-data"])
def test_a_data_folder_that_cannot_be_written_is_refused(capsys, tmp_path, data_dir):
    code, out, err = refusal(capsys, ["--data-dir", data_dir, "--report", str(tmp_path / "report.html")])
    assert code == 2 and out == "" and err.startswith("tools/main: error: --data-dir")
    assert "cannot be written" in err
    assert not (tmp_path / "report.html").exists()


@pytest.mark.skipif(os.geteuid() == 0, reason="permissions do not stop the superuser")
@pytest.mark.parametrize("which", ["data", "report"])
def test_a_folder_without_write_permission_is_refused(capsys, tmp_path, which):
    locked = tmp_path / "locked"
    locked.mkdir()
    locked.chmod(0o500)
    try:
        data = locked / "data" if which == "data" else tmp_path / "data"
        report = locked / "report.html"
        code, _, err = refusal(capsys, ["--data-dir", str(data), "--report", str(report)])
    finally:
        locked.chmod(0o700)
    assert code == 2 and "cannot be written" in err


def test_a_records_file_that_cannot_be_appended_to_is_refused(capsys, tmp_path):
    data = host_data(tmp_path)
    (data / "records.csv").unlink()
    (data / "records.csv").mkdir()
    code, _, err = refusal(capsys, ["--data-dir", str(data)])
    assert code == 2 and "records.csv is not a regular file" in err


def test_the_checks_leave_no_file_behind(tmp_path):
    data = host_data(tmp_path)
    before = snapshot(data)
    parse_options(["--data-dir", str(data), "--report", str(tmp_path / "new" / "report.html")])
    assert snapshot(data) == before and not (tmp_path / "new").exists()
