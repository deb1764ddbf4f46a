"""A simulated single-zero roulette table: the stand-in host's default table.

The table runs on a virtual clock (virtual_clock.VirtualClock), so no call
really waits. Spins follow a fixed schedule from the moment the table is
made: a betting window of `betting_seconds`, then the wheel spins for
`spinning_seconds` and the result comes in, which opens the next window at
once (30 seconds a spin by default). Whatever moves the clock moves the
table: its own waits, and the strategy's pauses when the clock stands in for
its `time` module. A spin whose result time has passed is settled the next
time the table is asked anything, chips on the table or not, so dawdling
past the end of a window means the chips stay off that spin, as at a real
table.

  can_I_bet        inside a betting window: True at once; otherwise waits
                   for the next window (the spin under way is settled
                   first) and returns True.
  bet_time_closed  waits until betting on the current spin has closed and
                   its result has come in: the spin is settled, its result
                   is the latest of the history, and the next window is
                   open. Returns True.

Chip clicks are taken only inside a betting window. Each position's stake is
held to its kind's limit: max_bets() is [straight-up limit, six-line limit,
black limit], item 0 being the limit the strategy checks its stake per
number against. The table's balance is debited as chips go down and
credited with the whole return (stake included) of a winning position when
the spin is settled. Money is kept in whole cents.

The wheel has its own random.Random(seed); the shared `random` generator,
whose state the strategy's estimates depend on, is never drawn from.
"""

import collections
import dataclasses
import numbers
import random
import secrets

from . import roulette_layout
from .chip_breakdown import break_into_chips
from .host_records import HostRecords
from .money import from_cents, to_cents
from .time_format import format_time
from .virtual_clock import VirtualClock

DEFAULT_CHIPS = (0.1, 0.2, 0.5, 1, 2, 5, 10, 25)
# The table's defaults: the straight-up stake limit, and the two parts of a
# spin (its betting window, then the wheel's turn).
DEFAULT_STAKE_LIMIT = 500
BETTING_SECONDS = 18.0
SPINNING_SECONDS = 12.0
SPIN_SECONDS = BETTING_SECONDS + SPINNING_SECONDS


class TableError(RuntimeError):
    """A click the table does not take: betting closed, no chip selected,
    nothing to take back or to repeat, too little balance."""


class StakeLimitError(TableError):
    """A chip that would take a position's stake above its limit."""


@dataclasses.dataclass(frozen=True)
class SpinRecord:
    """One settled spin of the ledger. Cents are exact; the money
    properties give the same amounts as floats rounded to 2 decimals."""

    spin: int  # 1 for the first spin the table settles
    result: int
    stakes_cents: dict  # position ("number 3", "six 4", "black") -> cents staked
    staked_cents: int
    payout_cents: int  # returned to the player, winning stakes included
    balance_cents: int  # the table's balance after the settlement
    time: float  # virtual time at which the result came in

    @property
    def stakes(self):
        return {position: from_cents(cents) for position, cents in self.stakes_cents.items()}

    @property
    def staked(self):
        return from_cents(self.staked_cents)

    @property
    def payout(self):
        return from_cents(self.payout_cents)

    @property
    def balance(self):
        return from_cents(self.balance_cents)


class SimulatedTable:
    """A table that plays by itself on a virtual clock; see the module text.

    seed            the wheel's seed (default: a fresh one, kept in .seed)
    chips           chip values in the order get_base_units lists them
    stake_limit     the straight-up limit, max_bets()[0]
    six_line_limit  default 6 x stake_limit
    black_limit     default 10 x stake_limit
    balance         the player's balance at the table
    history         past results, latest first (default: history_length
                    results drawn from the wheel)
    next_results    results the wheel gives first, before random ones
    light_polls     how many is_light polls answer True before the table
                    is ready
    betting_seconds, spinning_seconds
                    the two parts of a spin (18 + 12 seconds)
    clock           the virtual clock (default: a new one at the real time)
    casino, table, currency
                    when given, the host services refuse other names
    data_dir        where records and e-mails go (host_records)
    records_memory  a host_records.FileMemory shared with other tables
                    writing to the same folder (the runs of one job)
    live_graph_factory
                    when given, Live_Graph.LiveGraph(...) makes its window
                    through it (e.g. a headless recorder)
    """

    def __init__(self, *, seed=None, chips=DEFAULT_CHIPS, stake_limit=DEFAULT_STAKE_LIMIT, six_line_limit=None,
                 black_limit=None, balance=1000, history=None, history_length=30, next_results=(), light_polls=0,
                 betting_seconds=BETTING_SECONDS, spinning_seconds=SPINNING_SECONDS, clock=None, casino=None, table=None, currency=None,
                 data_dir=None, records_memory=None, live_graph_factory=None):
        self.seed = secrets.randbits(64) if seed is None else seed
        self._wheel = random.Random(self.seed)
        self._chips = _chip_table(chips)
        limit = _positive_cents(stake_limit, "stake limit")
        self._limits = {
            "number": limit,
            "six": _positive_cents(six_line_limit, "six-line limit") if six_line_limit is not None else 6 * limit,
            "black": _positive_cents(black_limit, "black limit") if black_limit is not None else 10 * limit,
        }
        self._balance = to_cents(balance)
        self._upcoming = collections.deque(_result(value) for value in next_results)
        if history is None:
            self._history = [self._wheel.randrange(37) for _ in range(history_length)]
        else:
            self._history = [_result(value) for value in reversed(list(history))]
        self._light_polls_left = light_polls
        if betting_seconds <= 0 or spinning_seconds < 0:
            raise ValueError("a spin needs a betting window longer than 0 seconds and a non-negative spin time")
        self.clock = clock if clock is not None else VirtualClock()
        self._opened_at = self.clock.time()
        self._spin = 0  # index of the spin whose window or wheel is current
        self._betting_seconds = float(betting_seconds)
        self.spinning_seconds = float(spinning_seconds)
        self._names = {"casino": casino, "table": table, "currency": currency}
        self.records = HostRecords(data_dir, self.clock, records_memory)
        self.live_graph_factory = live_graph_factory

        self._ledger = []
        self.notices = []  # (virtual time, "muted" / "message spoken")
        self.selected_chip = None
        self._selected_cents = None
        self._on_table = {}  # position -> chip cents, in placement order
        self._placements = []  # undo stack of this window: [(position, cents), ...] per click
        self._last_bet = []  # the chips of the latest spin that had any, for repeat
        self._reference = len(self._history)

    @property
    def betting_seconds(self):
        return self._betting_seconds

    @betting_seconds.setter
    def betting_seconds(self, seconds):
        self._betting_seconds = seconds
        self._next_result = self._open_time(self._spin + 1)

    @property
    def spinning_seconds(self):
        return self._spinning_seconds

    @spinning_seconds.setter
    def spinning_seconds(self, seconds):
        self._spinning_seconds = seconds
        self._next_result = self._open_time(self._spin + 1)

    # -- what a test reads ------------------------------------------------

    @property
    def ledger(self):
        """A SpinRecord per settled spin, oldest first."""
        self._catch_up()
        return list(self._ledger)

    @property
    def balance(self):
        return from_cents(self.balance_cents)

    @property
    def balance_cents(self):
        self._catch_up()
        return self._balance

    @property
    def history(self):
        """Results so far, latest first."""
        self._catch_up()
        return tuple(reversed(self._history))

    @property
    def on_table(self):
        """Stakes now on the table: position -> amount."""
        self._catch_up()
        return {position: from_cents(sum(chips)) for position, chips in self._on_table.items()}

    @property
    def chip_values(self):
        return [value for _, value in self._chips]

    @property
    def betting_open(self):
        self._catch_up()
        return self.clock.time() < self._close_time(self._spin)

    # -- table state and pacing ---------------------------------------------

    def save_last_results(self, casino, table):
        self._check(casino, table)
        self._reference = len(self._history)

    def is_there_a_difference(self, casino, table):
        """True once a result has come in since save_last_results (or since
        the table opened)."""
        self._check(casino, table)
        return len(self._history) != self._reference

    def can_I_bet(self, casino, table):
        self._check(casino, table)
        if self.clock.time() >= self._close_time(self._spin):
            self._wait_for_result()
        return True

    def bet_time_closed(self, casino, table):
        self._check(casino, table)
        self._wait_for_result()
        return True

    def result_check(self, casino, table, n):
        self._check(casino, table)
        if isinstance(n, bool) or not isinstance(n, numbers.Integral) or n < 1:
            raise ValueError(f"result_check needs n = 1 for the latest result, 2 for the one before, ...; got {n!r}")
        if n > len(self._history):
            raise IndexError(f"the table shows {len(self._history)} results, not {n}")
        return self._history[-n]

    def max_bets(self, casino, table):
        self._check(casino, table)
        return [from_cents(self._limits[kind]) for kind in ("number", "six", "black")]

    def is_light(self, casino, table):
        self._check(casino, table)
        if self._light_polls_left > 0:
            self._light_polls_left -= 1
            return True
        return False

    # -- chips --------------------------------------------------------------

    def get_base_units(self, casino, table, currency):
        self._check(casino, table, currency)
        return self.chip_values

    def click_at_base_unit(self, casino, table, currency, unit, balance, initial_balance, version):
        self._check(casino, table, currency)
        cents = to_cents(unit)
        for chip_cents, value in self._chips:
            if chip_cents == cents:
                self._selected_cents, self.selected_chip = chip_cents, value
                return
        raise ValueError(f"{unit!r} is not a chip of this table (chips: {', '.join(map(str, self.chip_values))})")

    def click_on_black(self, casino, table):
        self._check(casino, table)
        self._place_selected(roulette_layout.BLACK)

    def click_on_number(self, casino, table, number):
        self._check(casino, table)
        self._place_selected(roulette_layout.number_position(number))

    def click_on_six(self, casino, table, six):
        """Six-line `six` (1 to 11) covers 3*six-2 .. 3*six+3."""
        self._check(casino, table)
        self._place_selected(roulette_layout.six_line_position(six))

    def click_at_undo(self, casino, table, balance, initial_balance):
        """Takes back the last placement of this window: one chip, or all
        that one repeat or double put down."""
        self._check(casino, table)
        self._require_open("take a chip back")
        if not self._placements:
            raise TableError("there is no chip of this spin to take back")
        for position, cents in reversed(self._placements.pop()):
            chips = self._on_table[position]
            del chips[len(chips) - 1 - chips[::-1].index(cents)]  # the latest chip of that value
            if not chips:
                del self._on_table[position]
            self._balance += cents

    def click_at_repeat(self, casino, table, initial_balance, version):
        """Places again the bet of the latest spin that had chips on it."""
        self._check(casino, table)
        self._require_open("repeat the last bet")
        if not self._last_bet:
            raise TableError("there is no earlier bet to repeat")
        self._place(list(self._last_bet))

    def click_at_double(self, casino, table, initial_balance, version):
        """Doubles every chip now on the table."""
        self._check(casino, table)
        self._require_open("double the bet")
        chips = [(position, cents) for position, stack in self._on_table.items() for cents in stack]
        if not chips:
            raise TableError("there is no bet on the table to double")
        self._place(chips)

    def find_best_combination(self, casino, table, currency, amount, version):
        self._check(casino, table, currency)
        return break_into_chips(amount, self.chip_values)

    # -- notices and records --------------------------------------------------

    def mute(self, casino, table):
        self._check(casino, table)
        self.notices.append((self.clock.time(), "muted"))

    def speak_message(self):
        self.notices.append((self.clock.time(), "message spoken"))

    def save_balance(self, values):
        self.records.save_balance(values)

    def save_data(self, record):
        self.records.save_data(record)

    def send_email(self, casino, table, to_addr, result, currency, base_unit, initial_balance, balance, goal,
                   total_time, strategy_name, *, from_addr):
        return self.records.send_email(casino, table, to_addr, result, currency, base_unit, initial_balance, balance,
                                       goal, total_time, strategy_name, from_addr=from_addr)

    def format_time(self, seconds):
        return format_time(seconds)

    # -- the wheel's schedule -------------------------------------------------

    def _open_time(self, spin):
        return self._opened_at + spin * (self._betting_seconds + self._spinning_seconds)

    def _close_time(self, spin):
        return self._open_time(spin) + self._betting_seconds

    def _wait_for_result(self):
        """Moves the clock to the current spin's result and settles it."""
        self.clock.advance_to(self._next_result)
        self._catch_up()

    def _catch_up(self):
        """Settles every spin whose result time the clock has passed
        (_next_result: the current spin's, _open_time(_spin + 1))."""
        while self.clock.time() >= self._next_result:
            self._settle(self._next_result)
            self._spin += 1
            self._next_result = self._open_time(self._spin + 1)

    def _settle(self, moment):
        result = self._upcoming.popleft() if self._upcoming else self._wheel.randrange(37)
        stakes = {position: sum(chips) for position, chips in self._on_table.items()}
        payout = sum(cents * roulette_layout.returned_per_unit(position, result) for position, cents in stakes.items())
        self._balance += payout
        self._history.append(result)
        self._ledger.append(SpinRecord(spin=len(self._ledger) + 1, result=result, stakes_cents=stakes,
                                      staked_cents=sum(stakes.values()), payout_cents=payout,
                                      balance_cents=self._balance, time=moment))
        if self._on_table:
            self._last_bet = [(position, cents) for position, chips in self._on_table.items() for cents in chips]
        self._on_table = {}
        self._placements = []

    # -- placing chips -------------------------------------------------------

    def _place_selected(self, position):
        if self._selected_cents is None:
            raise TableError("no chip is selected: click_at_base_unit first")
        self._place([(position, self._selected_cents)])

    def _place(self, chips):
        """Puts all of `chips` ([(position, cents), ...]) down as one
        placement, or none of them."""
        self._require_open("place a chip")
        totals = {}  # the positions the chips go to: their stakes with the chips
        for position, cents in chips:
            total = totals.get(position)
            if total is None:
                total = sum(self._on_table.get(position, ()))
            totals[position] = total + cents
            limit = self._limits[roulette_layout.position_kind(position)]
            if totals[position] > limit:
                raise StakeLimitError(f"a stake of {from_cents(totals[position])} on {position} is above the "
                                      f"table's limit of {from_cents(limit)} for it")
        cost = sum(cents for _, cents in chips)
        if cost > self._balance:
            raise TableError(f"the balance {from_cents(self._balance)} does not cover {from_cents(cost)} more")
        for position, cents in chips:
            self._on_table.setdefault(position, []).append(cents)
        self._balance -= cost
        self._placements.append(list(chips))

    def _require_open(self, action):
        self._catch_up()
        if self.clock.time() >= self._close_time(self._spin):
            raise TableError(f"cannot {action}: betting on spin {len(self._ledger) + 1} is closed")

    def _check(self, casino, table, currency=None):
        """Refuses another table's names, when this table was given its own."""
        self._catch_up()
        names = self._names
        for what, value in (("casino", casino), ("table", table), ("currency", currency)):
            if value is None and what == "currency":
                continue  # not given
            expected = names[what]
            if expected is not None and value != expected:
                raise ValueError(f"this table's {what} is {expected!r}, not {value!r}")


def _chip_table(chips):
    """[(cents, value)] in the listed order; refuses an empty list, chips
    that are not positive cent amounts, and two chips of the same value."""
    table = [(_positive_cents(value, "chip value"), value) for value in chips]
    if not table:
        raise ValueError("a table needs at least one chip value")
    cents = [chip_cents for chip_cents, _ in table]
    if len(set(cents)) != len(cents):
        raise ValueError(f"chip values {list(chips)!r} repeat a value")
    return table


def _positive_cents(amount, what):
    cents = to_cents(amount)
    if cents <= 0:
        raise ValueError(f"{what} {amount!r} must be positive")
    return cents


def _result(value):
    if isinstance(value, bool) or not isinstance(value, numbers.Integral) or not 0 <= value <= 36:
        raise ValueError(f"result {value!r} is not a number 0 to 36")
    return int(value)
