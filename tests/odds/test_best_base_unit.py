"""best_base_unit: the eligibility rule and tie-break of the optimal base
unit search, on exact chances."""

import pytest

import didired_odds


def won(base_unit, *settings, **options):
    return didired_odds.odds(base_unit, *settings, **options)["Won"]


def test_picks_the_highest_exact_chance():
    chips = [0.1, 0.2, 0.5, 1, 2]
    chosen, odds = didired_odds.best_base_unit(chips, 100, 10, 50)
    best = max(chips, key=lambda chip: won(chip, 100, 10, 50))
    assert chosen == best
    assert odds == didired_odds.odds(best, 100, 10, 50)


def test_the_two_that_the_estimate_confuses():
    # Their estimates lie within each other's noise; the exact chances do not.
    assert won(1, 100, 10, 50) > won(0.2, 100, 10, 50)
    assert didired_odds.best_base_unit([0.2, 1], 100, 10, 50)[0] == 1


def test_options_reach_every_chip_value():
    chips = (0.5, 1, 2)
    chosen, odds = didired_odds.best_base_unit(chips, 300, 30, 200, option="Fibonacci", table_limit=2)
    assert odds == didired_odds.odds(chosen, 300, 30, 200, option="Fibonacci", table_limit=2)
    assert odds["Won"] == max(won(c, 300, 30, 200, option="Fibonacci", table_limit=2) for c in chips)


def test_ineligible_chip_values_count_as_nothing():
    # 5 is above max_loss; 0.5 and 1 are eligible but their first bets (8
    # and 16) pass the loss limit: only 0.1 and 0.2 can score.
    chosen, odds = didired_odds.best_base_unit([5, 0.5, 1, 0.2, 0.1], 100, 10, 4)
    assert chosen == max([0.2, 0.1], key=lambda chip: won(chip, 100, 10, 4))
    assert odds["Won"] > 0


def test_first_of_equal_chances_wins():
    a, b = 1, 1.0
    chosen, _ = didired_odds.best_base_unit([a, b], 100, 10, 50)
    assert chosen is a
    chosen, _ = didired_odds.best_base_unit([b, a], 100, 10, 50)
    assert chosen is b


def test_no_eligible_chip_value_gives_the_first():
    # Every chip value above the goal: none is eligible, the first is returned
    # with its own odds.
    chosen, odds = didired_odds.best_base_unit([20, 50], 100, 10, 500)
    assert chosen == 20
    assert odds == didired_odds.odds(20, 100, 10, 500)


def test_any_iterable_of_chip_values():
    assert didired_odds.best_base_unit(iter([1, 0.2]), 100, 10, 50)[0] == 1
    assert didired_odds.best_base_unit((c for c in (0.2, 1)), initial_balance=100, goal=10, max_loss=50)[0] == 1


@pytest.mark.parametrize("base_units, error", [([], ValueError), (5, TypeError), (["1"], TypeError),
                                               ([1, None], TypeError)])
def test_refusals(base_units, error):
    with pytest.raises(error):
        didired_odds.best_base_unit(base_units, 100, 10, 50)


def test_a_refused_setting_ends_the_search():
    with pytest.raises(ValueError, match="option"):
        didired_odds.best_base_unit([1], 100, 10, 50, option="Paroli")
    with pytest.raises(ValueError, match="first stake"):
        didired_odds.best_base_unit([0.0001, 1], 100, 10, 50)


@pytest.mark.parametrize("base_units, settings, options", [
    ([0.001, 0.002], (300, 30, 15), {"option": "Fibonacci", "table_limit": 100}),
    ([0.004, 0.003, 0.002], (700, 70, 350), {}),
])
def test_chip_values_each_within_the_bound_but_not_together_are_refused(base_units, settings, options,
                                                                         monkeypatch):
    # On one thread the chip values' solves follow one another: each is
    # priced within the time bound, all of them beyond it.
    monkeypatch.setenv("DIDIRED_ODDS_THREADS", "1")
    for base_unit in base_units:
        assert didired_odds.cost(base_unit, *settings, **options)["seconds"] <= 10
    cost = didired_odds.cost(base_units, *settings, **options, operation="best_base_unit")
    assert cost["seconds"] > 10
    with pytest.raises(ValueError, match=r"and (\S+) s, beyond the bound of 10 s") as refusal:
        didired_odds.best_base_unit(base_units, *settings, **options)
    assert float(refusal.value.args[0].split(" s, beyond")[0].split()[-1]) == pytest.approx(cost["seconds"], rel=1e-2)
