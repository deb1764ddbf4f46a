"""The main job's command line: every option with its help and default, and
every check made before anything runs, so that bad input ends in one
parser-style line and exit status 2, never in a traceback."""

import argparse
import decimal
import pathlib

from . import paths  # noqa: F401  (the stand-in host on the import path)
from standin_host.host_records import default_data_dir
from standin_host.simulated_table import DEFAULT_CHIPS

PROG = "tools/main"

# The table keeps money in whole cents, exactly; far below the 2**53 cents
# where a float stops holding every cent.
LARGEST_AMOUNT = 10**9
DEFAULT_STAKE_LIMIT = 500


class Parser(argparse.ArgumentParser):
    """An argparse parser whose help shows every default."""

    def __init__(self):
        super().__init__(prog=PROG, description=DESCRIPTION, formatter_class=Formatter)


class Formatter(argparse.ArgumentDefaultsHelpFormatter, argparse.RawDescriptionHelpFormatter):
    def _get_help_string(self, action):
        # A default of None is described in the help text itself.
        return action.help if action.default is None else super()._get_help_string(action)


DESCRIPTION = """\
The strategy at the stand-in host's simulated table, before any money is at
stake. Prints for every chip value the strategy's own estimate of reaching
the goal (with its 95 % interval) beside the exact chance of the run that
will be played, the exact odds of that run, then plays it live at the
simulated table on the table's clock (a run of many spins ends in seconds)
and writes an HTML report with charts."""


def money(text):
    """A positive amount in whole cents, at most LARGEST_AMOUNT: int when
    whole, else float."""
    try:
        value = decimal.Decimal(text.strip().replace("_", ""))
    except (decimal.InvalidOperation, ValueError):
        raise argparse.ArgumentTypeError(f"{text!r} is not an amount") from None
    if not value.is_finite():
        raise argparse.ArgumentTypeError(f"{text!r} is not a finite amount")
    if value <= 0:
        raise argparse.ArgumentTypeError(f"{text} must be above 0")
    if value > LARGEST_AMOUNT:
        raise argparse.ArgumentTypeError(f"{text} is above the largest amount the table keeps ({LARGEST_AMOUNT:,})")
    if value != value.quantize(decimal.Decimal("0.01")):
        raise argparse.ArgumentTypeError(f"{text} is not a whole number of cents")
    return int(value) if value == value.to_integral_value() else float(value)


def count(minimum):
    def parse(text):
        try:
            value = int(text)
        except ValueError:
            raise argparse.ArgumentTypeError(f"{text!r} is not a whole number") from None
        if value < minimum:
            raise argparse.ArgumentTypeError(f"{text} must be {minimum} or more")
        return value

    return parse


def port(text):
    value = count(0)(text)
    if value > 65535:
        raise argparse.ArgumentTypeError(f"{text} is not a port (0 to 65535)")
    return value


def seed(text):
    try:
        return int(text)
    except ValueError:
        raise argparse.ArgumentTypeError(f"{text!r} is not a whole number") from None


def build_parser():
    parser = Parser()
    table = parser.add_argument_group("the table")
    table.add_argument("--casino", default="stand-in casino", help="the casino's key, as the host names it")
    table.add_argument("--table", default="roulette 1", help="the table's name")
    table.add_argument("--currency", default="EUR", help="the table's currency")
    table.add_argument("--table-limit", type=money, default=DEFAULT_STAKE_LIMIT, metavar="AMOUNT",
                       help="the table's stake limit per number (a run stops before a bet above it)")
    table.add_argument("--seed", type=seed, default=None,
                       help="seed of the estimates' generator and of the table's wheel (default: a fresh one)")

    run = parser.add_argument_group("the run")
    run.add_argument("--balance", type=money, default=100, metavar="AMOUNT", help="the starting balance")
    run.add_argument("--goal", type=money, default=10, metavar="AMOUNT", help="the profit that ends a run as won")
    run.add_argument("--max-loss", type=money, default=50, metavar="AMOUNT",
                     help="the loss limit: no bet may take the balance below the starting balance minus this")
    run.add_argument("--progression", choices=["Martingale", "Fibonacci"], default="Martingale",
                     help="how the stake rises after a miss")
    run.add_argument("--wait", type=count(0), default=0, metavar="N",
                     help="wait for N misses in a row before each bet (0: no wait)")
    run.add_argument("--base-unit", type=money, default=None, metavar="CHIP",
                     help="play with this chip value (default: the strategy's own pick by its estimates)")
    run.add_argument("--runs", type=count(1), default=1, metavar="N",
                     help="play N live runs, without the statistics window, and set their outcomes against the "
                          "exact odds")
    run.add_argument("--real-time", action="store_true",
                     help="play on the real clock: every pause and every spin of the table (30 s) really waits")
    run.add_argument("--no-window", action="store_true", help="play without the statistics window")
    run.add_argument("--to", default="player@example.com", help="recipient of the report e-mail")

    output = parser.add_argument_group("where things go")
    output.add_argument("--data-dir", type=pathlib.Path, default=None, metavar="DIR",
                        help=f"where the stand-in host writes its records and e-mails (default: {shown(default_data_dir())})")
    output.add_argument("--report", type=pathlib.Path, default=None, metavar="PATH",
                        help="the HTML report (default: report.html in the data folder)")

    page = parser.add_argument_group("the stand-in host's page")
    page.add_argument("--page", action="store_true", help="serve the stand-in host's web page instead of playing")
    page.add_argument("--port", type=port, default=8765, help="the page's port on 127.0.0.1")
    page.add_argument("--no-browser", action="store_true", help="serve the page without opening a browser")
    return parser


def shown(path):
    """A path as the user would type it: relative to the project when inside it."""
    try:
        return str(pathlib.Path(path).resolve().relative_to(paths.ROOT))
    except ValueError:
        return str(path)


def parse_options(argv=None, chips=DEFAULT_CHIPS):
    """The checked options; parser.error (exit status 2) at the first bad one."""
    parser = build_parser()
    args = parser.parse_args(argv)
    check(parser, args, chips)
    return args


def check(parser, args, chips):
    if args.data_dir is None:
        args.data_dir = default_data_dir()
    if args.data_dir.exists() and not args.data_dir.is_dir():
        parser.error(f"--data-dir {args.data_dir} is a file, not a folder")
    if args.report is None:
        args.report = args.data_dir / "report.html"
    if args.report.is_dir():
        parser.error(f"--report {args.report} is a folder; give the report's file name")
    if args.page:
        return
    if args.max_loss > args.balance:
        parser.error(f"--max-loss {args.max_loss} is more than the balance {args.balance}: "
                     f"the table takes no stake beyond the balance")
    playable = [chip for chip in chips if not places_no_bet(chip, args)]
    if not playable:
        smallest = min(chips)
        parser.error(f"no chip value can play: the smallest, {smallest}, stakes {round(16 * smallest, 2)} on its "
                     f"first bet, above --max-loss {args.max_loss}" if round(16 * smallest, 2) > args.max_loss
                     else f"no chip value can play under --table-limit {args.table_limit}")
    if args.base_unit is not None and args.base_unit not in chips:
        parser.error(f"--base-unit {args.base_unit} is not a chip of the table "
                     f"(chips: {', '.join(map(str, chips))})")
    if args.runs > 1 and args.real_time:
        parser.error("--runs plays on the table's clock; --real-time is for a single run")


def search_skips(chip, args):
    """Why the strategy's search gives this chip value 0.0 without simulating
    (None when it estimates it): it must not be above the goal, the balance
    or the loss limit, tested in this order."""
    if chip > args.goal:
        return f"above the goal {args.goal}"
    if chip > args.balance:
        return f"above the balance {args.balance}"
    if chip > args.max_loss:
        return f"above the loss limit {args.max_loss}"
    return None


def places_no_bet(chip, args):
    """Why a live run with this chip value would end before its first bet
    (None when it bets): the first stake of 16 units against the loss limit,
    the unit stake against the table limit."""
    first_stake = round(16 * chip, 2)
    if first_stake > args.max_loss:
        return f"first stake {first_stake} above the loss limit {args.max_loss}"
    if chip > args.table_limit:
        return f"unit stake {chip} above the table limit {args.table_limit}"
    return None
