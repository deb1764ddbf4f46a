"""Stand-in for the host's automation module: the services the strategy
calls, each handed to the table installed at the time of the call.

On import a SimulatedTable is installed. A test or a driver installs its own:

    previous = Rotaplay.install(table)      # returns the table it replaces
    with Rotaplay.using(ScriptedTable(...)) as table:
        ...                                 # the earlier table is back after

Arguments are positional only, in the host's order; send_email takes the
sender as the keyword from_addr.

Nothing here really waits: a SimulatedTable runs on its virtual clock
(table.clock), a ScriptedTable on its own (table.sleep / table.time). To
have the strategy's pauses move that clock too, put it in place of the
strategy's `time` module, which the strategy looks up at every pause:
monkeypatch.setattr(Didired, "time", table.clock) (or the ScriptedTable
itself), or virtual_clock.patched_time(clock) for the real module.
"""

import contextlib

from standin_host.simulated_table import SimulatedTable

_table = SimulatedTable()


def install(table):
    """Makes `table` answer the services; returns the table it replaces."""
    global _table
    if table is None:
        raise TypeError("install() needs a table, not None")
    previous, _table = _table, table
    return previous


def installed():
    """The table answering the services now."""
    return _table


@contextlib.contextmanager
def using(table):
    """Installs `table` for a with block and puts the earlier one back."""
    previous = install(table)
    try:
        yield table
    finally:
        install(previous)


# -- table state and pacing ---------------------------------------------------

def save_last_results(casino, table, /):
    return _table.save_last_results(casino, table)


def is_there_a_difference(casino, table, /):
    return _table.is_there_a_difference(casino, table)


def can_I_bet(casino, table, /):
    return _table.can_I_bet(casino, table)


def bet_time_closed(casino, table, /):
    return _table.bet_time_closed(casino, table)


def result_check(casino, table, n, /):
    return _table.result_check(casino, table, n)


def max_bets(casino, table, /):
    return _table.max_bets(casino, table)


def is_light(casino, table, /):
    return _table.is_light(casino, table)


# -- chips --------------------------------------------------------------------

def get_base_units(casino, table, currency, /):
    return _table.get_base_units(casino, table, currency)


def click_at_base_unit(casino, table, currency, unit, balance, initial_balance, version, /):
    return _table.click_at_base_unit(casino, table, currency, unit, balance, initial_balance, version)


def click_on_black(casino, table, /):
    return _table.click_on_black(casino, table)


def click_on_number(casino, table, number, /):
    return _table.click_on_number(casino, table, number)


def click_on_six(casino, table, six, /):
    return _table.click_on_six(casino, table, six)


def click_at_undo(casino, table, balance, initial_balance, /):
    return _table.click_at_undo(casino, table, balance, initial_balance)


def click_at_repeat(casino, table, initial_balance, version, /):
    return _table.click_at_repeat(casino, table, initial_balance, version)


def click_at_double(casino, table, initial_balance, version, /):
    return _table.click_at_double(casino, table, initial_balance, version)


def find_best_combination(casino, table, currency, amount, version, /):
    return _table.find_best_combination(casino, table, currency, amount, version)


# -- notices and records --------------------------------------------------------

def mute(casino, table, /):
    return _table.mute(casino, table)


def speak_message():
    return _table.speak_message()


def save_balance(values, /):
    return _table.save_balance(values)


def save_data(record, /):
    return _table.save_data(record)


def send_email(casino, table, to_addr, result, currency, base_unit, initial_balance, balance, goal, total_time,
               strategy_name, /, *, from_addr):
    return _table.send_email(casino, table, to_addr, result, currency, base_unit, initial_balance, balance, goal,
                             total_time, strategy_name, from_addr=from_addr)


def format_time(seconds, /):
    return _table.format_time(seconds)
