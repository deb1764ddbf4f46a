"""The edges of the simulated table's schedule: a betting window is open
from its opening up to, not at, its close; a wheel may take no time at all."""

import pytest

from standin_host.virtual_clock import VirtualClock
from table_player import CASINO, TABLE


@pytest.fixture
def clock():
    return VirtualClock(1000.0)


@pytest.mark.parametrize("pause, answered_at", [
    (0, 1000.0), (17.99, 1017.99),
    (18, 1030.0),  # the close itself: the window is shut, the player waits for the next
    (18.01, 1030.0), (29.99, 1030.0), (30, 1030.0),
])
def test_can_I_bet_answers_inside_a_window_only(make_table, clock, pause, answered_at):
    table = make_table(clock=clock, betting_seconds=18, spinning_seconds=12)
    clock.sleep(pause)
    assert table.can_I_bet(CASINO, TABLE) is True
    assert clock.time() == answered_at
    assert table.betting_open  # what it answered for holds when it answers


def test_a_wheel_that_takes_no_time_brings_its_result_at_the_close(make_table, clock):
    table = make_table(clock=clock, betting_seconds=18, spinning_seconds=0)
    assert table.bet_time_closed(CASINO, TABLE) is True
    [record] = table.ledger
    assert (record.spin, record.time) == (1, 1018.0) and clock.time() == 1018.0
    assert table.betting_open
    clock.sleep(18 * 3)
    assert len(table.ledger) == 4


@pytest.mark.parametrize("betting, spinning", [(0, 12), (-1, 12), (18, -0.5)])
def test_a_schedule_without_a_window_or_with_a_negative_spin_is_refused(make_table, clock, betting, spinning):
    with pytest.raises(ValueError, match="betting window"):
        make_table(clock=clock, betting_seconds=betting, spinning_seconds=spinning)
