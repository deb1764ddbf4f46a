"""The one rule set of what can be played (didired_job/play_rules.py),
which the command line and the page both use: amounts, chips, wait counts,
and the expected length of the run from the exact odds."""

import decimal
import math
import re

import pytest
from hypothesis import given, settings, strategies as st

from didired_job import play_rules
from didired_job.play_rules import MAX_JOB_SECONDS, parse_amount, parse_wait, refusals

didired_odds = pytest.importorskip("didired_odds", reason="the exact-odds module is not built")

CHIPS = (0.1, 0.2, 0.5, 1, 2, 5, 10, 25)
PLAIN = dict(base_unit=1, balance=100, goal=10, max_loss=50, progression="Martingale", wait=0, table_limit=500,
             chips=CHIPS)


@pytest.mark.parametrize("changes", [
    {}, {"progression": "Fibonacci", "wait": 2}, {"base_unit": 0.1, "table_limit": None}, {"base_unit": 25},
    {"base_unit": 0.2, "balance": 1000, "goal": 50, "max_loss": 900, "table_limit": 5}, {"wait": 10},
])
def test_what_the_job_plays_is_accepted(changes):
    assert refusals(**{**PLAIN, **changes}) == []


@pytest.mark.parametrize("changes, words", [
    ({"base_unit": 0.3}, "not a chip of the table"),
    ({"base_unit": 0.01}, "not a chip of the table"),
    ({"base_unit": 0}, "must be above 0"),
    ({"goal": 0.001}, "whole number of cents"),
    ({"balance": 2e9}, "largest amount"),
    ({"balance": math.nan}, "not a finite amount"),
    ({"goal": True}, "must be a number"),
    ({"goal": "10"}, "must be a number"),
    ({"max_loss": 200}, "more than the balance"),
    ({"progression": "Labouchere"}, "Martingale or Fibonacci"),
    ({"wait": -1}, "wait count"),
    ({"wait": 2.0}, "wait count"),
    ({"wait": 2000}, "would never end"),
    ({"wait": 20}, f"beyond the bound of {MAX_JOB_SECONDS:.0f} s"),
    ({"balance": 1e9, "goal": 1e9, "max_loss": 1e9, "base_unit": 0.1}, "the exact odds of the run cannot be computed"),
])
def test_what_cannot_be_played_is_refused_with_the_reason(changes, words):
    found = refusals(**{**PLAIN, **changes})
    assert found and any(words in line for line in found), found
    assert all("\n" not in line for line in found)


def test_every_reason_is_given_at_once():
    found = refusals(**{**PLAIN, "base_unit": 0.3, "max_loss": 200, "progression": "x", "wait": -1})
    assert len(found) == 4


def test_the_module_s_own_refusal_is_passed_on():
    with pytest.raises(MemoryError) as refused:
        didired_odds.odds(0.1, 1e9, 1e9, 1e9)
    [line] = refusals(**{**PLAIN, "base_unit": 0.1, "balance": 1e9, "goal": 1e9, "max_loss": 1e9})
    # The module's figure of seconds is of this machine at that moment.
    assert seconds_left_out(str(refused.value)) in seconds_left_out(line)


def seconds_left_out(text):
    return re.sub(r"[0-9.e+]+ s\b", "N s", text)


def test_the_length_bound_is_the_expected_job_time_of_the_run():
    odds = play_rules.exact_odds(1, 100, 10, 50, "Martingale", 500)
    for wait in range(0, 30):
        length = play_rules.run_length(odds, wait)
        seconds = (length.bets * play_rules.SECONDS_PER_BET
                   + length.waited_spins * play_rules.SECONDS_PER_WAITED_SPIN)
        assert length.job_seconds == pytest.approx(seconds)
        assert (refusals(**{**PLAIN, "wait": wait}) == []) == (seconds <= MAX_JOB_SECONDS)
    runs = math.floor(MAX_JOB_SECONDS / play_rules.run_length(odds, 0).job_seconds)
    assert refusals(**PLAIN, runs=runs) == [] and refusals(**PLAIN, runs=runs + 1)


def test_a_miss_is_19_of_37():
    # 6 straight-up numbers and two six-lines: 18 numbers covered.
    assert play_rules.MISS + play_rules.HIT == 1
    assert play_rules.MISS.numerator == 19 and play_rules.MISS.denominator == 37


@pytest.mark.parametrize("text, value", [("100", 100), ("0.10", 0.1), ("1_000", 1000), ("12.5", 12.5), ("1e3", 1000),
                                         (" 7 ", 7), (2.5, 2.5), (3, 3)])
def test_amounts_are_read_as_written(text, value):
    parsed = parse_amount(text, "the goal")
    assert parsed == value and type(parsed) is type(value)


@pytest.mark.parametrize("text, words", [("", "missing"), ("abc", "not an amount"), ("9" * 50, "not an amount"),
                                         ("-1", "above 0"), ("0.001", "whole number of cents"),
                                         ("1e99", "largest amount"), ("inf", "finite"), (None, "a number"),
                                         (True, "a number")])
def test_bad_amounts_are_told_in_a_line(text, words):
    with pytest.raises(ValueError, match=words) as refused:
        parse_amount(text, "the goal")
    assert str(refused.value).startswith("the goal") and "\n" not in str(refused.value)


@pytest.mark.parametrize("text, value", [("", 0), (" ", 0), ("0", 0), ("12", 12), (3, 3), ("10000", 10000)])
def test_wait_counts_are_read(text, value):
    assert parse_wait(text) == value


@pytest.mark.parametrize("text", ["-1", "1.5", "x", "10001", "9" * 9999, None, True, 2.0])
def test_bad_wait_counts_are_told_in_a_line(text):
    with pytest.raises(ValueError, match="wait count"):
        parse_wait(text)


@settings(max_examples=300, deadline=None)
@given(st.one_of(st.text(max_size=30), st.floats(), st.integers(-10**12, 10**12)))
def test_an_amount_parses_to_whole_cents_within_the_bound_or_is_refused(value):
    try:
        parsed = parse_amount(value, "the amount")
    except ValueError:
        return
    assert type(parsed) in (int, float) and 0 < parsed <= play_rules.LARGEST_AMOUNT
    assert decimal.Decimal(repr(parsed)) * 100 == int(decimal.Decimal(repr(parsed)) * 100)


@settings(max_examples=60, deadline=None)
@given(base_unit=st.sampled_from(CHIPS + (0.3, 0, -1, 1e12)), balance=st.integers(1, 500),
       goal=st.integers(1, 500), max_loss=st.integers(1, 500), wait=st.integers(-2, 40),
       progression=st.sampled_from(["Martingale", "Fibonacci", "x"]))
def test_the_rules_answer_every_setting_with_lines(base_unit, balance, goal, max_loss, wait, progression):
    found = refusals(base_unit=base_unit, balance=balance, goal=goal, max_loss=max_loss, progression=progression,
                     wait=wait, table_limit=500, chips=CHIPS)
    assert isinstance(found, list) and all(isinstance(line, str) and "\n" not in line for line in found)


def test_the_jobs_game_is_the_modules():
    from didired_job import game

    assert game.COVERED == set(didired_odds.STRAIGHT_UP_NUMBERS).union(*didired_odds.SIX_LINES.values())
    assert float(game.MISS) == didired_odds.OUTCOME_CHANCES["miss"]
    assert float(game.HIT) == pytest.approx(didired_odds.OUTCOME_CHANCES["number_hit"]
                                            + didired_odds.OUTCOME_CHANCES["six_line_hit"], abs=1e-15)
    assert play_rules.PROGRESSIONS == didired_odds.PROGRESSIONS
    assert game.first_stake(0.1) == round(didired_odds.FIRST_STAKE_UNITS * 0.1, 2)


@pytest.mark.parametrize("base_unit, expected", [(1, None), (20, "goal"), (15, "initial_balance"), (12, "max_loss")])
def test_the_search_skips_a_chip_value_by_the_modules_rule(base_unit, expected):
    import argparse

    from didired_job.options import search_skips

    args = argparse.Namespace(balance=14, goal=16, max_loss=11)
    assert didired_odds.ineligibility(base_unit, 14, 16, 11) == expected
    skipped = search_skips(base_unit, args)
    assert (skipped is None) == (expected is None)
    if expected is not None:
        assert skipped == {"goal": "above the goal 16", "initial_balance": "above the balance 14",
                           "max_loss": "above the loss limit 11"}[expected]
