"""The searches over chips and loss limits want only the chance of the
goal: the Fibonacci's solve then carries that one figure per state, and is
priced at that, not at the whole solve's; a search with one chip to solve
is that chip's whole solve."""

import pytest

import didired_odds


@pytest.mark.parametrize("threads", ["1", "8"])
@pytest.mark.parametrize("chips", [[0.01], [0.1], [1], [10 ** 6, 1]], ids=str)
def test_a_search_with_one_chip_to_solve_is_priced_as_that_chip_s_whole_solve(monkeypatch, threads, chips):
    # Its chance is not compared with another's: the whole solve alone answers.
    monkeypatch.setenv("DIDIRED_ODDS_THREADS", threads)
    whole = didired_odds.cost(chips[-1], 1000, 100, 500, option="Fibonacci")
    search = didired_odds.cost(chips, 1000, 100, 500, option="Fibonacci", operation="best_base_unit")
    assert search == whole


def test_a_chip_search_is_priced_below_the_whole_solves_of_its_chips(monkeypatch):
    # The goal's chance of each chip, then the chosen one's whole solve,
    # held after the others are let go.
    monkeypatch.setenv("DIDIRED_ODDS_THREADS", "1")
    chips = [0.1, 0.2, 0.5, 1]
    wholes = [didired_odds.cost(chip, 1000, 100, 500, option="Fibonacci") for chip in chips]
    search = didired_odds.cost(chips, 1000, 100, 500, option="Fibonacci", operation="best_base_unit")
    assert search["seconds"] < sum(whole["seconds"] for whole in wholes)
    assert sum(whole["bytes"] for whole in wholes) / len(wholes) <= search["bytes"] < max(whole["bytes"] for whole in wholes)


@pytest.mark.parametrize("chip", [0.1, 1])
def test_the_martingale_s_one_pass_is_the_same_for_a_search(chip):
    whole = didired_odds.cost(chip, 1000, 100, 500, option="Martingale")
    search = didired_odds.cost([chip], 1000, 100, 500, option="Martingale", operation="best_base_unit")
    assert search["bytes"] >= whole["bytes"] * (1 - 1e-9)
