"""The main job: the strategy at the stand-in host's simulated table.

Prints, for the table's chip values and the money settings, the optimal base
unit with its estimate and the estimate for each chip value; then plays a
whole live run with that base unit at the simulated table, on the table's
virtual clock (so that a run of many spins ends in seconds), and prints its
outcome, the table's own account of it, and where the host's records and the
report e-mail went. On a screen the statistics window shows the balance
curve and stays until it is closed.
"""

import argparse
import datetime
import os
import pathlib
import random
import sys
import time

ROOT = pathlib.Path(__file__).resolve().parent.parent
BUILD_DIR = pathlib.Path(os.environ.get("DIDIRED_BUILD_DIR", ROOT / "build"))
sys.path[:0] = [str(BUILD_DIR), str(ROOT / "standin")]

import Didired  # noqa: E402
import Rotaplay  # noqa: E402
from standin_host.money import to_cents  # noqa: E402
from standin_host.played_table import PlayedTable  # noqa: E402


class RealClock:
    """The table's clock in real time: its waits really wait."""

    def time(self):
        return time.time()

    def sleep(self, seconds):
        time.sleep(seconds)

    def advance(self, seconds):
        time.sleep(seconds)

    def advance_to(self, moment):
        time.sleep(max(0.0, moment - time.time()))


def clock_datetime(clock):
    """A stand-in for the class datetime whose now() reads `clock`."""

    class ClockDatetime(datetime.datetime):
        @classmethod
        def now(cls, tz=None):
            return datetime.datetime.fromtimestamp(clock.time(), tz)

    return ClockDatetime


def print_estimates(args, base_unit, percentage):
    print(f"optimal base unit {base_unit} {args.currency}: goal reached in {percentage} % of simulated runs")
    for chip in Rotaplay.get_base_units(args.casino, args.table, args.currency):
        eligible = chip <= args.goal and chip <= args.balance and chip <= args.max_loss
        estimate = (Didired.Didired_Percentage(chip, args.balance, args.goal, args.max_loss, None, True)
                    if eligible else 0.0)
        print(f"  base unit {chip:>6}: {estimate:6.2f} %")


def plural(count, word):
    return f"{count} {word}" + ("" if count == 1 else "s")


def print_summary(args, table, base_unit, start_balance):
    spins, balances = table.saved_lists
    balance, outcome, total_time = table.record[6], table.record[7], table.record[8]
    ledger = table.ledger
    wait = f"waiting for {plural(args.wait, 'miss')} in a row before each bet" if args.wait else "no wait"
    clock = "real" if args.real_time else "table's"
    print()
    print(f"live run at {args.casino}, {args.table}: {args.progression}, base unit {base_unit} {args.currency}, "
          f"{wait}")
    print(f"  outcome {outcome}: balance {start_balance} -> {balance} {args.currency}; "
          f"{plural(len(spins) - 1, 'bet')}, {spins[-1]} settled, in {plural(len(ledger), 'spin')} of the table; "
          f"{total_time} on the {clock} clock")

    staked = sum(spin.staked_cents for spin in ledger)
    paid = sum(spin.payout_cents for spin in ledger)
    table_change = table.balance_cents - to_cents(start_balance)
    run_change = to_cents(balance) - to_cents(start_balance)
    agreement = "agrees with" if table_change == run_change else "DIFFERS from"
    print(f"  table's ledger: staked {format_cents(staked)}, paid out {format_cents(paid)}, net "
          f"{format_cents(paid - staked, sign=True)}, which {agreement} the run's balance change "
          f"{format_cents(run_change, sign=True)}")
    print(f"  records: {table.records.records_file} and {table.records.balances_file}")
    print(f"  report e-mail to {args.to}: {table.email}")


def format_cents(cents, sign=False):
    text = f"{abs(cents) // 100}.{abs(cents) % 100:02d}"
    return ("-" if cents < 0 else "+" if sign else "") + text


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--casino", default="stand-in casino")
    parser.add_argument("--table", default="roulette 1")
    parser.add_argument("--currency", default="EUR")
    parser.add_argument("--balance", type=float, default=100.0, help="starting balance (default 100)")
    parser.add_argument("--goal", type=float, default=10.0, help="profit goal (default 10)")
    parser.add_argument("--max-loss", type=float, default=50.0, help="loss limit (default 50)")
    parser.add_argument("--progression", choices=["Martingale", "Fibonacci"], default="Martingale",
                        help="the progression after a miss (default Martingale)")
    parser.add_argument("--wait", type=int, default=0, metavar="N",
                        help="wait for N misses in a row before each bet (default 0: no wait)")
    parser.add_argument("--seed", type=int, default=None,
                        help="seed of the estimates' generator and of the table's wheel (default: a fresh one)")
    parser.add_argument("--real-time", action="store_true",
                        help="play on the real clock: every pause and every spin of the table (30 s) really waits")
    parser.add_argument("--no-window", action="store_true", help="play without the statistics window")
    parser.add_argument("--data-dir", default=None,
                        help="where the stand-in host writes its records and e-mails (default var/host-data)")
    parser.add_argument("--to", default="player@example.com", help="recipient of the report e-mail")
    args = parser.parse_args(argv)
    if args.wait < 0:
        parser.error("--wait must be 0 or more")
    if args.seed is not None:
        random.seed(args.seed)

    clock = RealClock() if args.real_time else None
    table = PlayedTable(seed=args.seed, balance=args.balance, casino=args.casino, table=args.table,
                        currency=args.currency, data_dir=args.data_dir, clock=clock)
    Rotaplay.install(table)
    print(f"simulated table: wheel seed {table.seed}, chips {', '.join(map(str, table.chip_values))} "
          f"{args.currency}, balance {args.balance}")

    base_unit, percentage = Didired.Didired_Optimal_Base_Unit(
        args.casino, args.table, args.currency, args.balance, args.goal, args.max_loss, None)
    print_estimates(args, base_unit, percentage)

    if not args.real_time:
        # The run's pauses and its clock are the table's: no real waiting.
        Didired.time = table.clock
        Didired.datetime = clock_datetime(table.clock)
    live_stats = not args.no_window
    if live_stats and (os.name == "nt" or os.environ.get("DISPLAY")):
        print("\nthe statistics window shows the run; close it to finish")
    started = time.perf_counter()
    Didired.Didired_Strategy(args.casino, args.table, args.currency, base_unit, args.balance, args.goal,
                             args.max_loss, [args.progression, args.wait], args.to, "stand-in host", live_stats)
    print_summary(args, table, base_unit, args.balance)
    print(f"  played in {time.perf_counter() - started:.1f} seconds of real time")


if __name__ == "__main__":
    main()
