"""The table at the edge of its balance, and the report's profit to the
cent."""

import email
import email.policy

import pytest

from standin_host.simulated_table import TableError
from table_player import Player


def test_a_stake_of_the_whole_balance_is_taken_and_one_chip_more_is_not(make_table):
    # A run whose loss limit is its whole balance stakes all of it at the end.
    at = Player(make_table(balance=5, chips=(1,), next_results=(4,))).chip(1).number(3, times=5)
    with pytest.raises(TableError, match="does not cover"):
        at.number(3)
    assert at.spin().balance_cents == 0


@pytest.mark.parametrize("balance, profit", [(110.25, "10.25"), (100.05, "0.05"), (99.99, "-0.01"),
                                             (110.6, "10.6")])
def test_the_reports_profit_is_to_the_cent(table, balance, profit):
    path = table.send_email("stand-in casino", "roulette 1", "player@example.org", "Won", "EUR", 0.1, 100, balance,
                            10, "0:08:31", "Didired", from_addr="support@didired.example")
    body = email.message_from_bytes(path.read_bytes(), policy=email.policy.default).get_content()
    assert f"Profit:           {profit}" in body.splitlines()
