"""Every line of the strategy's statement file that names the covered
numbers or the six-lines names those of didired_odds: the numbers it tests
a result against or bets on, and the six-lines it clicks."""

import ast
import re

import pytest

import didired_odds
from statement_lines import STATEMENT_FILES, line

STATEMENT = STATEMENT_FILES["Didired"].read_text(encoding="utf-8").splitlines()
NUMBERS = list(didired_odds.STRAIGHT_UP_NUMBERS)
SIX_LINE_NUMBERS = [number for numbers in didired_odds.SIX_LINES.values() for number in numbers]
FIRST_SIX, SECOND_SIX = didired_odds.SIX_LINES
COVERED = set(NUMBERS) | set(SIX_LINE_NUMBERS)

# tag: the numbers the line names, in its order
NAMING = {
    "scanner.categories": NUMBERS + SIX_LINE_NUMBERS,
    "first_placement.number": NUMBERS,
    "fibonacci_placement.number": NUMBERS,
    "run.number_test": NUMBERS,
    "simulator.number_test": NUMBERS,
    "run.six_line_test": SIX_LINE_NUMBERS,
    "simulator.six_line_test": SIX_LINE_NUMBERS,
}
# tag: the six-line the line clicks
CLICKS = {
    "first_placement.click": FIRST_SIX, "first_placement.click_again": SECOND_SIX,
    "run.unit_click": FIRST_SIX, "run.unit_click_again": SECOND_SIX,
    "fibonacci_placement.click": FIRST_SIX, "fibonacci_placement.click_again": SECOND_SIX,
}


def code(text):
    """The statement's line as a module of its own: its comment cut, an
    elif read as an if, a block's head given an empty body."""
    text = text.split("#")[0].strip()
    text = re.sub(r"^elif\b", "if", text)
    return ast.parse(text + " pass" if text.endswith(":") else text)


def named_numbers(tree):
    """The whole numbers the line names as a list of them or as the results
    it compares with, in its order: [] for a line that names none."""
    found = []
    for node in ast.walk(tree):
        if isinstance(node, ast.List) and node.elts and all(isinstance(e, ast.Constant) for e in node.elts):
            found.append((node.col_offset, [e.value for e in node.elts]))
        if (isinstance(node, ast.Compare) and isinstance(node.ops[0], ast.Eq)
                and isinstance(node.left, ast.Name) and node.left.id == "result"
                and isinstance(node.comparators[0], ast.Constant)):
            found.append((node.col_offset, [node.comparators[0].value]))
    return [number for _, numbers in sorted(found, key=lambda item: item[0]) for number in numbers
            if isinstance(number, int) and not isinstance(number, bool)]


def clicked_six(tree):
    calls = [node for node in ast.walk(tree) if isinstance(node, ast.Call)
             and isinstance(node.func, ast.Attribute) and node.func.attr == "click_on_six"]
    return [ast.literal_eval(call.args[-1]) for call in calls]


@pytest.mark.parametrize("tag, numbers", NAMING.items(), ids=NAMING.keys())
def test_the_line_names_the_modules_numbers(tag, numbers):
    assert named_numbers(code(STATEMENT[line(tag) - 1])) == numbers


@pytest.mark.parametrize("tag, six", CLICKS.items(), ids=CLICKS.keys())
def test_the_line_clicks_the_modules_six_line(tag, six):
    assert clicked_six(code(STATEMENT[line(tag) - 1])) == [six]


def test_no_other_line_names_the_layout():
    """The tables above hold every line that names three or more covered
    numbers, or clicks a six-line."""
    tied = {line(tag) for tag in [*NAMING, *CLICKS]}
    untied = []
    for number, text in enumerate(STATEMENT, start=1):
        try:
            tree = code(text)
        except SyntaxError:  # a line of a statement over several lines
            continue
        names = [n for n in named_numbers(tree) if n in COVERED]
        if (len(names) >= 3 or clicked_six(tree)) and number not in tied:
            untied.append(f"{number}: {text.strip()}")
    assert untied == []
