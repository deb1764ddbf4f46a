"""The simulated table, keeping what a live run handed to the host's
records: the statistics lists, the summary record and the report e-mail."""

from .simulated_table import SimulatedTable


class PlayedTable(SimulatedTable):
    def __init__(self, **settings):
        super().__init__(**settings)
        self.saved_lists, self.record, self.email = [], None, None

    def save_balance(self, values):
        self.saved_lists.append(list(values))
        super().save_balance(values)

    def save_data(self, record):
        self.record = list(record)
        super().save_data(record)

    def send_email(self, *report, from_addr):
        self.email = super().send_email(*report, from_addr=from_addr)
        return self.email
