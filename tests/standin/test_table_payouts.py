"""The simulated table's chips, payouts, limits and ledger."""

import pytest
from hypothesis import given, settings, strategies as st

import didired_odds

from standin_host import roulette_layout
from standin_host.simulated_table import SimulatedTable, StakeLimitError, TableError
from table_player import CASINO, CURRENCY, TABLE, Player
from standin_host.virtual_clock import VirtualClock


@pytest.fixture
def play(make_table):
    """A player at a table whose next results are given."""

    def at(*next_results, **settings):
        return Player(make_table(next_results=next_results, **settings))

    return at


@pytest.mark.parametrize("place, result, returned", [
    (lambda p: p.number(3), 3, 36),
    (lambda p: p.number(3), 4, 0),
    (lambda p: p.number(0), 0, 36),
    (lambda p: p.six(4), 10, 6),
    (lambda p: p.six(4), 15, 6),
    (lambda p: p.six(4), 16, 0),
    (lambda p: p.six(1), 1, 6),
    (lambda p: p.six(11), 36, 6),
    (lambda p: p.six(1), 0, 0),
    (lambda p: p.black(), 2, 2),
    (lambda p: p.black(), 35, 2),
    (lambda p: p.black(), 1, 0),
    (lambda p: p.black(), 0, 0),
])
def test_each_position_returns_its_payout_with_the_stake(play, place, result, returned):
    player = play(result)
    place(player.chip(1))
    assert player.table.balance == 999
    record = player.spin()
    assert (record.result, record.staked, record.payout) == (result, 1, returned)
    assert player.table.balance == 999 + returned


def test_a_spin_s_record_holds_its_stakes_per_position(play):
    player = play(12)
    player.chip(1).number(3).chip(5).six(4).chip(0.1).black()
    record = player.spin()
    assert record.stakes == {"number 3": 1.0, "six 4": 5.0, "black": 0.1}
    assert record.stakes_cents == {"number 3": 100, "six 4": 500, "black": 10}
    assert (record.spin, record.result, record.staked_cents, record.payout_cents) == (1, 12, 610, 3000)
    assert record.balance_cents == player.table.balance_cents == 100_000 - 610 + 3000


def test_zero_loses_every_bet_but_a_number_on_zero(play):
    player = play(0)
    player.chip(1).black().six(1).number(1)
    record = player.spin()
    assert (record.staked, record.payout) == (3, 0)


def european_black(number):
    # The wheel's colouring rule: in 1-10 and 19-28 the even numbers are
    # black, in 11-18 and 29-36 the odd ones; zero is green.
    if number == 0:
        return False
    low_run = 1 <= number <= 10 or 19 <= number <= 28
    return (number % 2 == 0) == low_run


@pytest.mark.parametrize("result", range(37))
def test_black_pays_on_the_european_wheel_s_black_numbers(result):
    assert roulette_layout.returned_per_unit("black", result) == (2 if european_black(result) else 0)


@pytest.mark.parametrize("six", range(1, 12))
def test_six_line_k_covers_two_rows_from_3k_minus_2(play, six):
    covered = [result for result in range(37) if roulette_layout.returned_per_unit(f"six {six}", result)]
    assert covered == list(range(3 * six - 2, 3 * six + 4))


@pytest.mark.parametrize("click, complaint", [
    (lambda p: p.six(0), "six-line 0"),
    (lambda p: p.six(12), "six-line 12"),
    (lambda p: p.six(4.0), "six-line 4.0"),
    (lambda p: p.number(37), "number 37"),
    (lambda p: p.number(-1), "number -1"),
    (lambda p: p.number(True), "number True"),
])
def test_positions_off_the_layout_are_refused(player, click, complaint):
    player.chip(1)
    with pytest.raises(ValueError, match=complaint):
        click(player)
    assert player.table.on_table == {}


def test_a_chip_must_be_selected_and_be_one_of_the_table_s(player):
    with pytest.raises(TableError, match="no chip is selected"):
        player.number(3)
    with pytest.raises(ValueError, match="not a chip of this table"):
        player.chip(0.3)
    with pytest.raises(ValueError, match="not a number"):
        player.chip("1")
    player.chip(0.1 + 0.2 - 0.1)  # 0.20000000000000004 is the 0.2 chip
    assert player.table.selected_chip == 0.2


def test_undo_takes_back_the_last_chip(player):
    player.chip(1).number(3).chip(5).six(4).six(8)
    player.undo()
    assert player.table.on_table == {"number 3": 1.0, "six 4": 5.0}
    player.undo().undo()
    assert player.table.on_table == {}
    assert player.table.balance == 1000
    with pytest.raises(TableError, match="no chip .* to take back"):
        player.undo()


def test_undo_after_a_double_takes_back_the_doubling(player):
    player.chip(1).number(3).number(7).double()
    assert player.table.on_table == {"number 3": 2.0, "number 7": 2.0}
    player.undo()
    assert player.table.on_table == {"number 3": 1.0, "number 7": 1.0}
    assert player.table.balance == 998


def test_repeat_places_the_latest_bet_again_even_after_a_spin_without_chips(play):
    player = play(1, 1, 1)
    player.chip(0.5).number(3).chip(2).six(4).spin()
    player.spin()  # a spin watched, nothing on it
    player.repeat()
    assert player.table.on_table == {"number 3": 0.5, "six 4": 2.0}
    assert player.spin().staked == 2.5


def test_repeat_without_an_earlier_bet_and_double_of_an_empty_table_are_refused(player):
    with pytest.raises(TableError, match="no earlier bet"):
        player.repeat()
    with pytest.raises(TableError, match="no bet on the table"):
        player.double()


@pytest.mark.parametrize("counter", [0, 1, 2, 3])
def test_repeat_double_and_a_unit_per_six_line_step_the_martingale_bet(play, counter):
    # The stakes at step c: 2**c units on each number, 6 * 2**c - 1 on each six-line.
    player = play(*([0] * (counter + 1)))
    player.chip(1)
    first, second = didired_odds.SIX_LINES
    for number in didired_odds.STRAIGHT_UP_NUMBERS:
        player.number(number, times=2 ** counter)
    player.six(first, times=6 * 2 ** counter - 1).six(second, times=6 * 2 ** counter - 1)
    player.spin()
    player.repeat().double().chip(1).six(first).six(second)
    step = counter + 1
    expected = {f"number {n}": float(2 ** step) for n in didired_odds.STRAIGHT_UP_NUMBERS}
    expected |= {f"six {six}": float(6 * 2 ** step - 1) for six in (first, second)}
    assert player.table.on_table == expected


@pytest.mark.parametrize("limits", [
    dict(stake_limit=100),
    dict(stake_limit=2.5, six_line_limit=10, black_limit=50),
])
def test_max_bets_reports_the_limits_the_table_enforces_in_host_order(play, limits):
    # The strategy reads max_bets()[0] as the straight-up limit: each reported
    # limit, in order, must be the one its position is held to.
    player = play(balance=100_000, **limits)
    reported = player.table.max_bets(CASINO, TABLE)
    places = [lambda times: player.number(3, times=times), lambda times: player.six(4, times=times),
              lambda times: player.black(times=times)]
    assert len(reported) == len(places)
    for place, limit in zip(places, reported):
        cents = round(limit * 100)
        chip = max(c for c in (0.1, 0.2, 0.5, 1, 2, 5, 10, 25) if cents % round(c * 100) == 0)
        player.chip(chip)
        place(cents // round(chip * 100))  # up to the limit is taken
        with pytest.raises(StakeLimitError, match="above the table's limit"):
            place(1)


@pytest.mark.parametrize("over_the_limit", [
    lambda p: p.chip(1).number(3, times=3),
    lambda p: p.chip(5).six(4, times=3),
    lambda p: p.chip(25).black(times=5),
])
def test_a_stake_above_its_position_s_limit_is_refused(play, over_the_limit):
    player = play(stake_limit=2, six_line_limit=10, black_limit=100)
    with pytest.raises(StakeLimitError, match="above the table's limit"):
        over_the_limit(player)
    stakes = player.table.on_table
    assert max(stakes.values()) in (2, 10, 100)  # up to the limit is taken
    assert player.table.balance == 1000 - sum(stakes.values())


def test_a_double_that_would_pass_a_limit_places_nothing(play):
    player = play(stake_limit=3)
    player.chip(1).number(3).number(3).number(7)
    with pytest.raises(StakeLimitError, match="number 3"):
        player.double()
    assert player.table.on_table == {"number 3": 2.0, "number 7": 1.0}
    assert player.table.balance == 997


def test_chips_beyond_the_balance_are_refused(play):
    player = play(balance=1.5)
    player.chip(1).number(3)
    with pytest.raises(TableError, match="does not cover"):
        player.number(7)
    assert player.table.balance == 0.5


def test_clicks_after_betting_has_closed_are_refused(make_table):
    clock = VirtualClock(0)
    player = Player(make_table(clock=clock, betting_seconds=15, spinning_seconds=15))
    player.chip(1).number(3)
    clock.sleep(15)  # the window closes while the player dawdles
    for click in (lambda: player.number(3), player.undo, player.double, player.repeat):
        with pytest.raises(TableError, match="betting on spin 1 is closed"):
            click()
    assert player.table.on_table == {"number 3": 1.0}
    clock.sleep(15)
    assert player.table.ledger[-1].stakes == {"number 3": 1.0}  # the chip played anyway


def test_a_table_given_its_names_refuses_others(make_table):
    table = make_table(casino="c1", table="t1", currency="USD")
    assert table.can_I_bet("c1", "t1")
    assert table.get_base_units("c1", "t1", "USD") == [0.1, 0.2, 0.5, 1, 2, 5, 10, 25]
    for call in (lambda: table.can_I_bet("c2", "t1"), lambda: table.can_I_bet("c1", "t2"),
                 lambda: table.get_base_units("c1", "t1", "EUR")):
        with pytest.raises(ValueError, match="this table's"):
            call()


@pytest.mark.parametrize("chips, complaint", [
    ([], "at least one chip"),
    ([0.1, 0.10], "repeat a value"),
    ([0.1, 0], "must be positive"),
    ([0.105], "whole number of cents"),
])
def test_a_table_needs_distinct_positive_cent_chips(make_table, chips, complaint):
    with pytest.raises(ValueError, match=complaint):
        make_table(chips=chips)


positions = st.one_of(st.tuples(st.just("number"), st.integers(0, 36)),
                      st.tuples(st.just("six"), st.integers(1, 11)),
                      st.tuples(st.just("black"), st.none()))
actions = st.one_of(st.tuples(st.just("chip"), st.sampled_from([0.1, 0.2, 0.5, 1, 2, 5, 10, 25])),
                    st.tuples(st.just("place"), positions),
                    st.tuples(st.just("undo"), st.none()),
                    st.tuples(st.just("repeat"), st.none()),
                    st.tuples(st.just("double"), st.none()),
                    st.tuples(st.just("spin"), st.none()))


@settings(max_examples=200, deadline=None)
@given(st.integers(0, 2**32), st.lists(actions, max_size=40))
def test_the_ledger_accounts_for_every_cent(seed, script):
    table = SimulatedTable(seed=seed, stake_limit=50, balance=500, clock=VirtualClock(0))
    player = Player(table)
    for action, argument in script:
        try:
            if action == "chip":
                player.chip(argument)
            elif action == "place":
                kind, index = argument
                {"number": player.number, "six": player.six, "black": lambda _: player.black()}[kind](index)
            elif action == "spin":
                player.spin()
            else:
                getattr(player, action)()
        except TableError:
            pass  # refused clicks change nothing; the balance check below shows it
    player.spin()
    limits = {"number": 5_000, "six": 30_000, "black": 50_000}
    balance = 50_000
    for record in table.ledger:
        expected_payout = sum(cents * roulette_layout.returned_per_unit(position, record.result)
                              for position, cents in record.stakes_cents.items())
        assert record.payout_cents == expected_payout
        assert record.staked_cents == sum(record.stakes_cents.values())
        assert all(cents <= limits[roulette_layout.position_kind(position)]
                   for position, cents in record.stakes_cents.items())
        balance += record.payout_cents - record.staked_cents
        assert record.balance_cents == balance
    assert table.balance_cents == balance
