"""The game and the build settings as didired_odds offers them, against the
strategy's statement file (the numbers it tests, the six-lines it clicks,
the stake it starts with, the names it compares the option with, the
outcomes it records and the search's eligibility test) and the build's own
settings."""

import ast
import fractions
import math
import re

import pytest
from hypothesis import given, strategies as st

import didired_odds
from standin_host.project_paths import BUILD_DIR
from statement_lines import STATEMENT_FILES, line

STATEMENT = STATEMENT_FILES["Didired"].read_text().splitlines()


def statement_line(tag):
    return STATEMENT[line(tag) - 1].split("#")[0].strip()


def parsed(tag):
    text = statement_line(tag)
    return ast.parse(text + " pass" if text.endswith(":") else text)


def literal_lists(tag):
    """The list literals of the line tagged @tag, from left to right."""
    lists = [node for node in ast.walk(parsed(tag)) if isinstance(node, ast.List)]
    return [ast.literal_eval(node) for node in sorted(lists, key=lambda node: node.col_offset)]


def call_arguments(tag):
    tree = parsed(tag)
    call = next(node for node in ast.walk(tree) if isinstance(node, ast.Call))
    return call.args


def test_the_numbers_are_the_statements():
    numbers, first, second = literal_lists("scanner.categories")
    assert didired_odds.STRAIGHT_UP_NUMBERS == tuple(numbers)
    assert literal_lists("first_placement.number") == [numbers]


def test_the_six_lines_are_the_ones_the_statement_clicks_with_its_numbers():
    _, first, second = literal_lists("scanner.categories")
    clicked = [ast.literal_eval(call_arguments(tag)[-1]) for tag in ("first_placement.click",
                                                                       "first_placement.click_again")]
    assert didired_odds.SIX_LINES == {clicked[0]: tuple(first), clicked[1]: tuple(second)}
    assert list(didired_odds.SIX_LINES) == clicked
    for numbers in didired_odds.SIX_LINES.values():
        assert numbers == tuple(range(numbers[0], numbers[0] + 6))


def test_the_wheel_is_the_statements_draw():
    # random.randint(0, 36): results 0 to 36.
    lowest, highest = (ast.literal_eval(a) for a in call_arguments("simulator.draw"))
    assert (lowest, didired_odds.WHEEL_SIZE) == (0, highest + 1)
    assert set(didired_odds.STRAIGHT_UP_NUMBERS) <= set(range(didired_odds.WHEEL_SIZE))


def test_the_chances_are_the_share_of_each_class_of_results():
    numbers = set(didired_odds.STRAIGHT_UP_NUMBERS)
    six_lines = {n for line_numbers in didired_odds.SIX_LINES.values() for n in line_numbers} - numbers
    misses = set(range(didired_odds.WHEEL_SIZE)) - numbers - six_lines
    chances = didired_odds.OUTCOME_CHANCES
    assert list(chances) == ["number_hit", "six_line_hit", "miss"]
    assert chances == {"number_hit": len(numbers) / 37, "six_line_hit": len(six_lines) / 37,
                       "miss": len(misses) / 37}
    assert chances == {"number_hit": 6 / 37, "six_line_hit": 12 / 37, "miss": 19 / 37}
    assert all(type(value) is float for value in chances.values())
    assert math.isclose(sum(chances.values()), 1)


def test_the_first_stake_is_the_statements():
    assert re.fullmatch(rf"bet_amount = round\({didired_odds.FIRST_STAKE_UNITS} \* base_unit, 2\)",
                        statement_line("run.first_stake"))
    # 1 unit on each number and 5 on each six-line.
    assert didired_odds.FIRST_STAKE_UNITS == len(didired_odds.STRAIGHT_UP_NUMBERS) + 5 * len(didired_odds.SIX_LINES)


def test_the_progressions_are_the_names_the_statement_compares_in_its_order():
    compared = [ast.literal_eval(parsed(tag).body[0].test.operand.comparators[0])
                for tag in ("run.martingale_test", "run.fibonacci_test")]
    assert didired_odds.PROGRESSIONS == tuple(compared) == ("Martingale", "Fibonacci")


@pytest.mark.parametrize("name", ["Martingale", "Fibonacci"])
def test_each_progression_named_is_one_the_odds_take(name):
    assert name in didired_odds.PROGRESSIONS
    assert set(didired_odds.odds(1, 100, 10, 50, option=name)) >= set(didired_odds.OUTCOMES)


def test_the_outcomes_are_the_keys_of_the_odds_and_the_statements():
    assert didired_odds.OUTCOMES == ("Won", "Lost", "Table Limit", "Tied")
    assert list(didired_odds.odds(1, 100, 10, 50))[:4] == list(didired_odds.OUTCOMES)
    text = "\n".join(STATEMENT)
    for outcome in didired_odds.OUTCOMES:
        assert f'"{outcome}"' in text


def cached_setting(name):
    cache = BUILD_DIR / "CMakeCache.txt"
    match = re.search(rf"^{name}:STRING=(.*)$", cache.read_text(), re.M) if cache.exists() else None
    return match.group(1) if match else ""


# The defaults restated on purpose: what a build with none of the settings must give.
@pytest.mark.parametrize("attribute, setting, default", [
    ("EXCLUDED_SITE_KEY", "DIDIRED_EXCLUDED_SITE_KEY", "quorvex"),
    ("EXCLUDED_SITE_NAME", "DIDIRED_EXCLUDED_SITE_NAME", "Quorvex Casino"),
    ("SENDER_ADDRESS", "DIDIRED_SENDER_ADDRESS", "support@didired.example"),
])
def test_the_build_settings_are_the_builds(attribute, setting, default):
    assert getattr(didired_odds, attribute) == (cached_setting(setting) or default)


# ---- the search's eligibility ----------------------------------------------

def statement_rule(base_unit, initial_balance, goal, max_loss):
    """The line tagged @optimal.eligible, evaluated as the statement writes it."""
    condition = statement_line("optimal.eligible").removeprefix("if ").rstrip(":")
    return eval(condition, {}, dict(base_unit=base_unit, initial_balance=initial_balance, goal=goal,
                                    max_loss=max_loss))


@pytest.mark.parametrize("settings, answer", [
    ((1, 100, 10, 50), None),
    ((10, 100, 10, 50), None),
    ((11, 100, 10, 50), "goal"),
    ((11, 5, 20, 50), "initial_balance"),
    ((11, 100, 20, 5), "max_loss"),
    ((200, 100, 10, 50), "goal"),
    ((0.5, 0.25, 10, 0.1), "initial_balance"),
    ((math.nan, 100, 10, 50), "goal"),
    ((fractions.Fraction(1, 3), 1, 1, fractions.Fraction(1, 4)), "max_loss"),
])
def test_ineligibility_names_the_first_setting_exceeded(settings, answer):
    assert didired_odds.ineligibility(*settings) == answer
    assert statement_rule(*settings) == (answer is None)


amounts = st.one_of(st.integers(-5, 300), st.floats(-5, 300), st.sampled_from([math.inf, math.nan, -0.0]))


@given(base_unit=amounts, initial_balance=amounts, goal=amounts, max_loss=amounts)
def test_ineligibility_is_the_statements_rule(base_unit, initial_balance, goal, max_loss):
    answer = didired_odds.ineligibility(base_unit, initial_balance, goal, max_loss)
    assert (answer is None) == statement_rule(base_unit, initial_balance, goal, max_loss)
    if answer is not None:
        settings = dict(initial_balance=initial_balance, goal=goal, max_loss=max_loss)
        order = ["goal", "initial_balance", "max_loss"]
        assert not base_unit <= settings[answer]
        assert all(base_unit <= settings[name] for name in order[:order.index(answer)])


class Recorded:
    """A number that records each comparison made with it."""

    def __init__(self, log, name, value):
        self.log, self.name, self.value = log, name, value

    def __ge__(self, other):
        self.log.append(self.name)
        return self.value >= other


def test_ineligibility_compares_as_the_statement_does_and_stops_at_the_first():
    log = []
    settings = dict(initial_balance=Recorded(log, "initial_balance", 5), goal=Recorded(log, "goal", 20),
                    max_loss=Recorded(log, "max_loss", 50))
    assert didired_odds.ineligibility(11, **settings) == "initial_balance"
    assert log == ["goal", "initial_balance"]
    log.clear()
    statement_rule(11, **settings)
    assert log == ["goal", "initial_balance"]


def test_ineligibility_passes_the_comparisons_errors():
    class Refusing:
        def __ge__(self, other):
            raise ArithmeticError("no comparison")

    with pytest.raises(ArithmeticError, match="no comparison"):
        didired_odds.ineligibility(1, 100, Refusing(), 50)
    with pytest.raises(TypeError):
        didired_odds.ineligibility(1, 100, "10", 50)
    with pytest.raises(TypeError):
        didired_odds.ineligibility(1, 100, 10)


def test_best_base_unit_skips_what_ineligibility_refuses():
    # Chip value 20 is above the goal: it counts as 0 against eligible ones
    # with a chance.
    chips = [0.5, 1, 20]
    assert didired_odds.ineligibility(20, 1000, 10, 500) == "goal"
    assert didired_odds.best_base_unit(chips, 1000, 10, 500)[0] != 20
