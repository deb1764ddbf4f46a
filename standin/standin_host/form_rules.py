"""The host's form: the rules a Start request's form and balance keep to
before a run is played, and the form data file the real host saves and the
strategy reads (form_data.txt under $APPDATA/Quillmoor_Roulette)."""

import json
import math
import os
import pathlib
import re

from . import safe_files
from .chip_breakdown import break_into_chips
from .money import to_cents
from .simulated_table import DEFAULT_CHIPS, DEFAULT_STAKE_LIMIT

FORM_FILE = "form_data.txt"

# The form's fields that Panelgraft added, spelled as the strategy reads them.
OPTION_KEY = "option_menu_zeruviv_your_option"
SCAN_KEY = "option_menu_zeruviv_your_scan"
STRATEGY_KEY = "option_menu_strategy"

# The stand-in host's own bounds, for a server given no rule set: a wait of
# n misses in a row costs about (37/19)**n spins per bet, and a goal of k
# base units takes some thousand spins per hundred units.
MAX_WAIT = 10
MAX_GOAL_UNITS = 10_000
MAX_BALANCE = 1_000_000
# What any form must keep to, rule set or not: the largest amount the table
# keeps, and digits enough for any wait count a run could play.
LARGEST_AMOUNT = 10**9
WAIT_DIGITS = 6


def appdata_folder():
    """The host's data folder: $APPDATA/Quillmoor_Roulette. The stand-in
    host sets APPDATA to <data>/appdata when it is unset, so that the run,
    which reads the variable itself, finds the same folder."""
    return pathlib.Path(os.environ["APPDATA"]) / "Quillmoor_Roulette"



def parse_amount(value, what, largest=MAX_BALANCE):
    """A money setting as the host hands it to the strategy: an int for a
    whole number, a float otherwise, at most `largest`. ValueError with the
    reason."""
    if value is None or (isinstance(value, str) and not value.strip()):
        raise ValueError(f"{what} is missing")
    if isinstance(value, bool) or not isinstance(value, (int, float, str)):
        raise ValueError(f"{what} must be a number, not {_shown(value)}")
    if isinstance(value, str):
        text = value.strip()
        if len(text) > 20 or not re.fullmatch(r"[+-]?(?:[0-9]+\.?[0-9]*|\.[0-9]+)", text):
            raise ValueError(f"{what} must be a plain decimal number, not {_shown(value)}")
        value = float(text) if "." in text else int(text)
    if isinstance(value, int) and abs(value) > largest:
        raise ValueError(f"{what} may be at most {largest}")
    if not math.isfinite(value) or abs(value) > largest:
        raise ValueError(f"{what} must be a finite number up to {largest}")
    if value <= 0:
        raise ValueError(f"{what} must be above 0")
    try:
        to_cents(value)
    except ValueError:
        raise ValueError(f"{what} must be a whole number of cents") from None
    return value


def validate(form, balance, chips=DEFAULT_CHIPS, rules=None, table_limit=DEFAULT_STAKE_LIMIT, progressions=None):
    """Checks a Start request: the form's values (a JSON object of texts, as
    the page's FormData gives them) and the simulated table's balance.
    Returns (settings, []) for a form the stand-in host plays, or
    (None, [messages]) otherwise.

    Every form must be well made: texts, Didired, a progression, a wait
    count of at most WAIT_DIGITS digits, amounts in whole cents up to
    LARGEST_AMOUNT, and a progression the page's menu offers
    (`progressions`: page_progressions of the installed page; None takes
    any chosen one). What can be played is then the rule set's to say:
    rules(base_unit=, balance=, goal=, max_loss=, progression=, wait=,
    table_limit=, chips=) gives every reason why not ([] when it can be).
    Without one the stand-in host's own bounds apply (MAX_WAIT,
    MAX_BALANCE, MAX_GOAL_UNITS, a base unit the chips make)."""
    if not isinstance(form, dict) or not all(isinstance(key, str) and isinstance(value, str)
                                             for key, value in form.items()):
        return None, ["the form must be an object of texts"]
    if form.get(STRATEGY_KEY) != "Didired":
        return None, ["the stand-in host plays only Didired: choose Didired in the strategy menu"]
    own = rules is None
    problems = []
    option = form.get(OPTION_KEY)
    offered = None if progressions is None else [value for value, _ in progressions]
    if not option or (offered is not None and option not in offered):
        labels = " or ".join(label for _, label in progressions or ())
        problems.append(f"choose a betting progression ({labels})" if labels else "choose a betting progression")
    scan = form.get(SCAN_KEY, "")
    wait = None
    if scan in ("", " "):
        wait = 0  # as the strategy reads an empty wait count
    elif re.fullmatch(r"[0-9]{1,%d}" % WAIT_DIGITS, scan) and (not own or int(scan) <= MAX_WAIT):
        wait = int(scan)
    else:
        bound = f"from 0 to {MAX_WAIT}" if own else "of misses in a row"
        problems.append(f"the wait count must be a whole number {bound}, not {_shown(scan)}")
    largest = MAX_BALANCE if own else LARGEST_AMOUNT
    amounts = {}
    for key, what in (("base_unit", "the base unit"), ("goal", "the goal"), ("max_loss", "the maximum loss")):
        try:
            amounts[key] = parse_amount(form.get(key), what, largest)
        except ValueError as error:
            problems.append(str(error))
    try:
        amounts["balance"] = parse_amount(balance, "the table's balance", largest)
    except ValueError as error:
        problems.append(str(error))
    if own and "base_unit" in amounts:
        try:
            break_into_chips(amounts["base_unit"], chips)
        except ValueError:
            problems.append(f"the base unit must be an amount the table's chips make "
                            f"({', '.join(map(str, chips))})")
        if "goal" in amounts and amounts["goal"] > MAX_GOAL_UNITS * amounts["base_unit"]:
            problems.append(f"the goal may be at most {MAX_GOAL_UNITS} base units")
    if own and "max_loss" in amounts and "balance" in amounts and amounts["max_loss"] > amounts["balance"]:
        problems.append("the maximum loss cannot be above the table's balance")
    if problems:
        return None, problems
    if not own:
        refusals = rules(base_unit=amounts["base_unit"], balance=amounts["balance"], goal=amounts["goal"],
                         max_loss=amounts["max_loss"], progression=option, wait=wait, table_limit=table_limit,
                         chips=tuple(chips))
        problems = [str(reason) for reason in refusals]
        if problems:
            return None, problems
    return dict(amounts, option=option, wait=wait), []


def _shown(value, limit=20):
    text = repr(value)
    return text if len(text) <= limit else text[:limit] + "..."


def write_form_data(form):
    """Saves the form's values as the real host does: one JSON object in
    form_data.txt in its data folder (made whole beside it, then moved into
    place). Returns the file's path."""
    folder = safe_files.make_private_folder(appdata_folder())
    # ASCII JSON: the strategy reads the file in the platform's encoding.
    return safe_files.write_file(folder / FORM_FILE, json.dumps(form).encode("ascii"))

