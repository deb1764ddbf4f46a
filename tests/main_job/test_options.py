"""Every option is checked before anything runs: bad input ends in one
parser-style line and exit status 2, never a traceback."""

import pytest
from hypothesis import given, settings, strategies as st

from main_job.options import parse_options

BAD = [
    ["--balance", "-100"], ["--balance", "0"], ["--balance", "1e16"], ["--balance", "nan"], ["--balance", "inf"],
    ["--balance", "abc"], ["--balance", "100.456"], ["--goal", "-5"], ["--goal", "0"], ["--goal", "-inf"],
    ["--max-loss", "0"], ["--max-loss", "1"], ["--max-loss", "200"], ["--wait", "-1"], ["--wait", "1.5"],
    ["--runs", "0"], ["--seed", "x"], ["--base-unit", "3"], ["--table-limit", "0.05"],
    ["--progression", "Labouchere"], ["--port", "70000"], ["--runs", "2", "--real-time"], ["--no-such-option"],
]


def refusal(capsys, argv):
    with pytest.raises(SystemExit) as stop:
        parse_options(argv)
    out, err = capsys.readouterr()
    return stop.value.code, out, err


@pytest.mark.parametrize("argv", BAD, ids=" ".join)
def test_bad_input_ends_in_one_line_and_status_2(capsys, argv):
    code, out, err = refusal(capsys, argv)
    assert code == 2 and out == ""
    assert err.splitlines()[-1].startswith("tools/main: error: ")
    assert "Traceback" not in err


@pytest.mark.parametrize("argv, words", [
    (["--max-loss", "1"], "first bet"),
    (["--max-loss", "200"], "more than the balance"),
    (["--balance", "1e16"], "largest amount"),
    (["--balance", "100.456"], "whole number of cents"),
    (["--base-unit", "3"], "not a chip"),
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
