"""The main job's command line: every option with its help and default, and
every check made before anything runs (the settings by the rule set of
play_rules, the text settings, every path written to), so that whatever
cannot be played ends in one line, `<prog>: error: ...` (PROG), and exit
status 2, never in a traceback and never after something was played or
written."""

import argparse
import pathlib
import unicodedata

from . import paths  # noqa: F401  (the stand-in host on the import path)
from . import play_rules
from .game import (ESTIMATE_RUNS, ESTIMATES_PLAY, EVERY_PROGRESSION, EXCLUDED_SITE_KEY, EXCLUDED_SITE_NAME, PROGRESSIONS,
                   first_stake, ineligibility)
from .play_rules import LARGEST_AMOUNT  # noqa: F401  (the table's largest amount, for the page and the tests)
from standin_host.host_records import default_data_dir
from standin_host.project_paths import ROOT
from standin_host import folder_rules
from standin_host import simulated_table
from standin_host.served_page import DEFAULT_PORT
from standin_host.simulated_table import DEFAULT_CHIPS

from . import PROG

DEFAULT_STAKE_LIMIT = simulated_table.DEFAULT_STAKE_LIMIT  # the simulated table's own

# Exit statuses, as the help's last lines tell them.
EXIT_DONE, EXIT_FAILED, EXIT_REFUSED, EXIT_INTERRUPTED = 0, 1, 2, 130


class Parser(argparse.ArgumentParser):
    """An argparse parser whose help shows every default and whose errors
    are one line."""

    def __init__(self):
        super().__init__(prog=PROG, description=DESCRIPTION, epilog=EPILOG, formatter_class=Formatter)

    def error(self, message):
        self.exit(EXIT_REFUSED, f"{self.prog}: error: {one_line(message)}\n")


class Formatter(argparse.ArgumentDefaultsHelpFormatter, argparse.RawDescriptionHelpFormatter):
    def _get_help_string(self, action):
        # A default of None is described in the help text itself.
        return action.help if action.default is None else super()._get_help_string(action)


DESCRIPTION = f"""\
The strategy at the stand-in host's simulated table, before any money is at
stake. Prints first the exact chance of the run that will be played (its
progression, its table limit, its base unit), then that run's outcomes with
their mean nets, its spread and its length in bets and table time,
{EVERY_PROGRESSION} side by side, and the table of chip values with the
strategy's own estimates ({ESTIMATES_PLAY}, {ESTIMATE_RUNS:,}
simulated runs each) beside the exact chances; then plays the run live at
the simulated table on the table's clock (a run of many spins ends in
seconds) and writes an HTML report with charts.

outcomes: Won at the goal line; Lost where the next stake would pass the
loss floor (the balance moved); Table Limit where the next unit stake is
above the table limit; Tied otherwise: ended between the lines (back at
the starting balance, no bet placed, or a stake's rounding cent short of
the loss test). A chip value whose run would end before its first bet is
marked "no bet" and is not played."""


EPILOG = f"""\
Before anything is played every setting and every path is checked: amounts
in whole cents up to {play_rules.LARGEST_AMOUNT:,}; a loss limit within the balance; a base
unit that is a chip of the table; a wait of at most {play_rules.MAX_WAIT:,} misses; a job
whose expected length, from the exact odds, stays within {play_rules.MAX_JOB_SECONDS:.0f} s of job
time; a report path that is no file of the host's and no folder; a report
and a data folder that can be written; a casino the strategy serves.
The report and the JSON replace a file already at their paths.

exit status:
  0    the job was done
  1    a failure during the work (a file that could not be written after
       the checks passed, a module that failed)
  2    refused before anything was played: a setting, a path, a permission,
       the port of --page, or the casino the strategy does not serve
  130  interrupted (Ctrl-C, or the statistics window closed during the run):
       a summary of what was done"""


def one_line(text):
    return " ".join(str(text).split())


def money(text):
    """A positive amount in whole cents, at most LARGEST_AMOUNT: int when
    whole, else float."""
    try:
        return play_rules.parse_amount(text, "the amount")
    except ValueError as error:
        raise argparse.ArgumentTypeError(str(error)) from None


def wait_count(text):
    try:
        return play_rules.parse_wait(text)
    except ValueError as error:
        raise argparse.ArgumentTypeError(str(error)) from None


def count(minimum):
    def parse(text):
        try:
            value = int(text) if len(text) <= 20 else None
        except ValueError:
            value = None
        if value is None:
            raise argparse.ArgumentTypeError(f"{text[:24]!r} is not a whole number")
        if value < minimum:
            raise argparse.ArgumentTypeError(f"{text} must be {minimum} or more")
        return value

    return parse


def port(text):
    value = count(0)(text)
    if value > 65535:
        raise argparse.ArgumentTypeError(f"{text} is not a port (0 to 65535)")
    return value


def chance(text):
    """A target chance: a number from 0 to 1, or a percentage ("90%")."""
    written = text.strip()
    percent = written.endswith("%")
    try:
        value = float(written.rstrip("%").strip()) if len(written) <= 24 else float("x")
    except ValueError:
        raise argparse.ArgumentTypeError(f"{text[:24]!r} is not a chance (0 to 1, or a percentage)") from None
    value = value / 100 if percent else value
    if not 0 <= value <= 1:
        raise argparse.ArgumentTypeError(f"{text} is not a chance from 0 to 1 (or 0 % to 100 %)")
    return value


def seed(text):
    """A seed: a whole number from 0 (random.seed would take -n as n, so a
    negative seed would only play another seed's run)."""
    try:
        value = int(text) if len(text) <= 40 else int("x")
    except ValueError:
        raise argparse.ArgumentTypeError(f"{text[:24]!r} is not a whole number") from None
    if value < 0:
        raise argparse.ArgumentTypeError(f"{text} is negative: a seed is a whole number from 0")
    return value


def plain_text(text):
    """A text setting shown as it is everywhere (terminal, report, charts,
    e-mail headers): no control characters, no line breaks."""
    for character in text:
        if unicodedata.category(character) in ("Cc", "Cf", "Zl", "Zp", "Cs"):
            raise argparse.ArgumentTypeError(f"{text[:40]!r} holds the control character "
                                             f"U+{ord(character):04X}; give plain text")
    if len(text) > 200:
        raise argparse.ArgumentTypeError(f"{text[:40]!r}... is longer than 200 characters")
    return text


def build_parser():
    parser = Parser()
    table = parser.add_argument_group("the table")
    table.add_argument("--casino", type=plain_text, default="stand-in casino", help="the casino's key, as the host names it")
    table.add_argument("--table", type=plain_text, default="roulette 1", help="the table's name")
    table.add_argument("--currency", type=plain_text, default="EUR", help="the table's currency")
    table.add_argument("--table-limit", type=money, default=DEFAULT_STAKE_LIMIT, metavar="AMOUNT",
                       help="the table's stake limit per number (a run stops before a bet above it)")
    table.add_argument("--seed", type=seed, default=None,
                       help="seed of the estimates' generator, of the table's wheel and of the simulated runs, a whole "
                             "number from 0 (default: a fresh one)")

    run = parser.add_argument_group("the run")
    run.add_argument("--balance", type=money, default=100, metavar="AMOUNT", help="the starting balance")
    run.add_argument("--goal", type=money, default=10, metavar="AMOUNT", help="the profit that ends a run as won")
    run.add_argument("--max-loss", type=money, default=50, metavar="AMOUNT",
                     help="the loss limit: no bet may take the balance below the starting balance minus this")
    run.add_argument("--progression", choices=PROGRESSIONS, default=PROGRESSIONS[0],
                     help="how the stake rises after a miss")
    run.add_argument("--wait", type=wait_count, default=0, metavar="N",
                     help="wait for N misses in a row before each bet (0: no wait)")
    run.add_argument("--base-unit", type=money, default=None, metavar="CHIP",
                     help="play with this chip value (default: the strategy's own pick by its estimates)")
    run.add_argument("--runs", type=count(1), default=1, metavar="N",
                     help="play N live runs, without the statistics window, and set their outcomes against the "
                          "exact odds")
    run.add_argument("--mail", action="store_true",
                     help="with --runs: the host e-mails the report of every run, as a single run does (without it "
                          "the runs are recorded and no e-mail is written)")
    run.add_argument("--target", type=chance, default=None, metavar="P",
                     help="for every chip value, the smallest loss limit whose exact chance of the goal reaches P "
                          "(0 to 1, or a percentage such as 90%%), with that run's expected net and length")
    run.add_argument("--real-time", action="store_true",
                     help="play on the real clock: every pause and every spin of the table (30 s) really waits")
    run.add_argument("--no-window", action="store_true", help="play without the statistics window")
    run.add_argument("--to", type=plain_text, default="player@example.com", help="recipient of the report e-mail")

    output = parser.add_argument_group("where things go")
    output.add_argument("--data-dir", type=pathlib.Path, default=None, metavar="DIR",
                        help=f"where the stand-in host writes its records and e-mails (default: {shown(default_data_dir())})")
    output.add_argument("--report", type=pathlib.Path, default=None, metavar="PATH",
                        help="the HTML report (default: report.html in the data folder); an existing file there is "
                             "replaced")
    output.add_argument("--json", type=pathlib.Path, default=None, metavar="PATH",
                        help="also write every figure of the table and of the run's odds (and with --runs the observed "
                             "outcomes) as JSON, for scripts; an existing file there is replaced")

    page = parser.add_argument_group("the stand-in host's page")
    page.add_argument("--page", action="store_true", help="serve the stand-in host's web page instead of playing")
    page.add_argument("--port", type=port, default=DEFAULT_PORT, help="the page's port on 127.0.0.1")
    page.add_argument("--no-browser", action="store_true", help="serve the page without opening a browser")
    return parser


def shown(path):
    """A path as the user would type it: relative to the project when inside
    it (in a source tree)."""
    if ROOT is None:
        return str(path)
    try:
        return str(pathlib.Path(path).resolve().relative_to(ROOT))
    except ValueError:
        return str(path)


def parse_options(argv=None, chips=DEFAULT_CHIPS):
    """The checked options; parser.error (one line, exit status 2) at the
    first problem."""
    parser = build_parser()
    args = parser.parse_args(argv)
    check(parser, args, chips)
    return args


def check(parser, args, chips):
    if args.data_dir is None:
        args.data_dir = default_data_dir()
    if args.report is None:
        args.report = args.data_dir / "report.html"
    for problem in path_problems(args):
        parser.error(problem)
    if args.page:
        return
    if args.casino == EXCLUDED_SITE_KEY:
        parser.error(f"--casino {args.casino} is {EXCLUDED_SITE_NAME}, which Didired does not serve (it refuses "
                     f"such a run and ends the process): nothing is played")
    if args.runs > 1 and args.real_time:
        parser.error("--runs plays on the table's clock; --real-time is for a single run")
    if args.max_loss > args.balance:
        parser.error(f"--max-loss {args.max_loss} is more than the balance {args.balance}: "
                     f"the table takes no stake beyond the balance")
    playable = [chip for chip in chips if not places_no_bet(chip, args)]
    if not playable:
        smallest = min(chips)
        parser.error(f"no chip value can play: the smallest, {smallest}, stakes {first_stake(smallest)} on its "
                     f"first bet, above --max-loss {args.max_loss}" if first_stake(smallest) > args.max_loss
                     else f"no chip value can play under --table-limit {args.table_limit}")
    if args.base_unit is not None and args.base_unit not in chips:
        parser.error(f"--base-unit {args.base_unit} is not a chip of the table "
                     f"(chips: {', '.join(map(str, chips))})")
    if args.base_unit is not None and places_no_bet(args.base_unit, args):
        parser.error(f"--base-unit {args.base_unit} places no bet ({places_no_bet(args.base_unit, args)}): the run "
                     f"would end before its first bet; nothing is played")
    for problem in play_problems(args, chips):
        parser.error(problem)


def rules_of(args, chip, chips):
    return play_rules.refusals(base_unit=chip, balance=args.balance, goal=args.goal, max_loss=args.max_loss,
                               progression=args.progression, wait=args.wait, table_limit=args.table_limit,
                               chips=chips, runs=args.runs)


def pick_candidates(args, chips):
    """The chip values the strategy's search can pick that place a bet (a
    pick that places none ends the run at once, and is no run to refuse)."""
    return [chip for chip in chips if search_skips(chip, args) is None and not places_no_bet(chip, args)]


def play_problems(args, chips):
    """The rule set's refusals of the run to be played (with the chosen
    chip; when the strategy picks, each chip it may pick is checked, and
    the run is refused when none can be played: the pick itself is checked
    once it is made), then of the estimates the job makes first."""
    if args.base_unit is not None:
        refused = rules_of(args, args.base_unit, chips)
        if refused:
            return [f"--base-unit {args.base_unit}: {refused[0]}"]
    else:
        candidates = pick_candidates(args, chips)
        refused = {chip: rules_of(args, chip, chips) for chip in candidates}
        if candidates and all(refused.values()):
            last = candidates[-1]
            return [f"no chip value the strategy may pick can be played ({', '.join(map(str, candidates))}); "
                    f"with {last}: {refused[last][0]}"]
    problem = play_rules.estimates_refusal([chip for chip in chips if search_skips(chip, args) is None],
                                           args.balance, args.goal, args.max_loss)
    return [problem] if problem else []


def pick_problem(args, chip, chips):
    """The refusal of the strategy's pick (None when it can be played), with
    the chip values that can."""
    no_bet = places_no_bet(chip, args)
    refused = [f"it places no bet ({no_bet}): not played"] if no_bet else rules_of(args, chip, chips)
    if not refused:
        return None
    others = [other for other in pick_candidates(args, chips) if other != chip and not rules_of(args, other, chips)]
    choose = f"; --base-unit {' or '.join(map(str, others))} can be played" if others else ""
    return f"the strategy's pick {chip}: {refused[0]}{choose}"


# -- paths ---------------------------------------------------------------------

def path_problems(args):
    """Every output path checked before anything is played, by the one
    folder rule of the stand-in host (standin_host.folder_rules): the data
    folder (records, balances, the outbox), the report and the JSON."""
    data, report = pathlib.Path(args.data_dir), pathlib.Path(args.report)
    if data.exists() and not data.is_dir():
        return [f"--data-dir {data} is a file, not a folder"]
    for problem in folder_rules.data_folder_problems(data):
        return [f"--data-dir {data}: {problem}"]
    for flag, path in (("--report", report), ("--json", args.json)):
        if path is None:
            continue
        problem = folder_rules.output_file_problem(f"{flag} {path}", pathlib.Path(path), data)
        if problem:
            return [problem]
    if args.json is not None and pathlib.Path(args.json).resolve() == report.resolve():
        return [f"--json {args.json} is the report's own file; give another file"]
    return []


def search_skips(chip, args):
    """Why the strategy's search gives this chip value 0.0 without simulating
    (None when it estimates it): it must not be above the goal, the balance
    or the loss limit, tested in this order (didired_odds.ineligibility)."""
    exceeded = ineligibility(chip, args.balance, args.goal, args.max_loss)
    if exceeded is None:
        return None
    what, value = {"goal": ("the goal", args.goal), "initial_balance": ("the balance", args.balance),
                   "max_loss": ("the loss limit", args.max_loss)}[exceeded]
    return f"above {what} {value}"


def places_no_bet(chip, args):
    """Why a live run with this chip value would end before its first bet
    (None when it bets): the first stake (game.first_stake) against the loss limit,
    the unit stake against the table limit."""
    return play_rules.places_no_bet(chip, args.max_loss, args.table_limit)
