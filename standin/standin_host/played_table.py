"""The simulated table, keeping what a live run handed to the host's
records: the statistics lists, the summary record (a HostRecord) and the report
e-mail.

For the main job it also carries the run's goal line and loss floor (the
statistics window draws them) and calls `observer(table, spin_record)`
after every spin it settles (progress).

It keeps the running totals of its ledger (spins_settled, staked_cents,
paid_cents). A run that waits for a long streak of misses can go on for
millions of spins: with `keep_spins` the table holds only about that many of
the latest spins and results (their numbers kept), so its memory stays
bounded; the default keeps them all."""

import dataclasses

from .host_records import HostRecord
from .simulated_table import SimulatedTable


class PlayedTable(SimulatedTable):
    def __init__(self, *, goal_line=None, loss_floor=None, observer=None, keep_spins=None, **settings):
        self.goal_line, self.loss_floor, self.observer = goal_line, loss_floor, observer
        self.keep_spins = keep_spins
        super().__init__(**settings)
        self.saved_lists, self.record, self.email = [], None, None
        self.spins_settled = self.staked_cents = self.paid_cents = 0

    def save_balance(self, values):
        self.saved_lists.append(list(values))
        super().save_balance(values)

    def save_data(self, record):
        record = HostRecord.of(record)
        super().save_data(record)
        self.record = record  # once recorded

    def send_email(self, *report, from_addr):
        self.email = super().send_email(*report, from_addr=from_addr)
        return self.email

    def _settle(self, moment):
        super()._settle(moment)
        self.spins_settled += 1
        spin = self._ledger[-1] = dataclasses.replace(self._ledger[-1], spin=self.spins_settled)
        self.staked_cents += spin.staked_cents
        self.paid_cents += spin.payout_cents
        keep = self.keep_spins
        if keep is not None and len(self._ledger) > 2 * keep:
            del self._ledger[:-keep]
        if keep is not None and len(self._history) > 2 * keep:
            dropped = len(self._history) - keep
            del self._history[:dropped]
            self._reference = max(0, self._reference - dropped)
        if self.observer is not None:
            self.observer(self, spin)
