"""The searches over chips and loss limits want only the chance of the
goal: the Fibonacci's solve then carries that one figure per state, and is
priced at the memory of that, not at the whole solve's."""

import pytest

import didired_odds


@pytest.mark.parametrize("chip", [0.01, 0.1, 1])
def test_a_chip_search_holds_less_than_the_whole_solve_of_that_chip(chip):
    whole = didired_odds.cost(chip, 1000, 100, 500, option="Fibonacci")
    search = didired_odds.cost([chip], 1000, 100, 500, option="Fibonacci", operation="best_base_unit")
    assert search["states"] == whole["states"]
    assert search["bytes"] < 0.5 * whole["bytes"]


@pytest.mark.parametrize("chip", [0.1, 1])
def test_the_martingale_s_one_pass_is_the_same_for_a_search(chip):
    whole = didired_odds.cost(chip, 1000, 100, 500, option="Martingale")
    search = didired_odds.cost([chip], 1000, 100, 500, option="Martingale", operation="best_base_unit")
    assert search["bytes"] >= whole["bytes"] * (1 - 1e-9)
