"""Plays at a table under fixed names, so that tests read as play."""

CASINO, TABLE, CURRENCY = "stand-in casino", "roulette 1", "EUR"


class Player:
    """Clicks at a table with the stand-in names, so tests read as play."""

    def __init__(self, table):
        self.table = table

    def chip(self, unit):
        self.table.click_at_base_unit(CASINO, TABLE, CURRENCY, unit, 0, 0, None)
        return self

    def number(self, number, times=1):
        for _ in range(times):
            self.table.click_on_number(CASINO, TABLE, number)
        return self

    def six(self, six, times=1):
        for _ in range(times):
            self.table.click_on_six(CASINO, TABLE, six)
        return self

    def black(self, times=1):
        for _ in range(times):
            self.table.click_on_black(CASINO, TABLE)
        return self

    def undo(self):
        self.table.click_at_undo(CASINO, TABLE, 0, 0)
        return self

    def repeat(self):
        self.table.click_at_repeat(CASINO, TABLE, 0, None)
        return self

    def double(self):
        self.table.click_at_double(CASINO, TABLE, 0, None)
        return self

    def spin(self):
        """Waits for the spin to be settled; returns its ledger record."""
        self.table.bet_time_closed(CASINO, TABLE)
        return self.table.ledger[-1]
