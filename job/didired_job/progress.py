"""Progress on long work, on a terminal only (standard error): spins seen,
the balance, the miss streak while waiting, the time on the table's clock;
or runs played and their outcomes. Off a terminal nothing is shown."""

import sys

from .game import COVERED
from .odds_summary import OUTCOMES, duration_text


def on_terminal(stream=None):
    stream = sys.stderr if stream is None else stream
    try:
        return stream.isatty()
    except (AttributeError, ValueError):
        return False


class NoBar:
    """What bar() gives off a terminal: nothing shown, tqdm not loaded."""

    disable = True

    def __enter__(self):
        return self

    def __exit__(self, *_):
        return False

    def update(self, *_):
        pass

    def set_postfix_str(self, *_, **__):
        pass

    def close(self):
        pass


def bar(**settings):
    """A tqdm bar on standard error that leaves nothing behind, shown only
    on a terminal (tqdm is loaded only then)."""
    if not on_terminal():
        return NoBar()
    from tqdm import tqdm

    return tqdm(file=sys.stderr, leave=False, dynamic_ncols=True, **settings)


class SpinProgress:
    """The observer of a live run (table, spin) -> shows its spins."""

    def __init__(self, currency, wait=0, started=None):
        self.currency, self.wait, self.started = currency, wait, started
        self.streak = 0
        self.bar = bar(unit=" spins", desc="at the table")

    def __call__(self, table, spin):
        self.streak = 0 if spin.result in COVERED else self.streak + 1
        if self.bar.disable:
            return
        if self.started is None:
            self.started = spin.time - table.betting_seconds - table.spinning_seconds
        parts = [f"balance {spin.balance:,.2f} {self.currency}"]
        if self.wait:
            parts.append(f"misses in a row {self.streak:,} of {self.wait:,}")
        parts.append(f"table clock {duration_text(spin.time - self.started)}")
        self.bar.set_postfix_str(", ".join(parts), refresh=False)
        self.bar.update(1)

    def close(self):
        self.bar.close()


class RunsProgress:
    """Runs played, with their outcomes so far."""

    def __init__(self, total):
        self.counts = dict.fromkeys(OUTCOMES, 0)
        self.bar = bar(total=total, unit=" runs", desc="live runs")

    def __call__(self, run):
        self.counts[run.outcome] = self.counts.get(run.outcome, 0) + 1
        if not self.bar.disable:
            self.bar.set_postfix_str(", ".join(f"{name} {n}" for name, n in self.counts.items()), refresh=False)
            self.bar.update(1)

    def close(self):
        self.bar.close()
