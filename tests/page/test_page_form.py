"""The host's checks of a Start request, before anything is written."""

import math

import pytest
from hypothesis import given, strategies as st

from page_support import didired_form, installed_progressions, validate
from standin_host import form_rules
from standin_host.money import to_cents


def run_wait_count(scan):
    """The wait count as the live run converts the stored value."""
    if scan is False or scan == " " or scan == "" or scan is None:
        return 0
    return int(scan)


@pytest.mark.parametrize("form, balance, expected", [
    (didired_form(), "100", dict(option="Fibonacci", wait=1, base_unit=1, goal=10, max_loss=50, balance=100)),
    (didired_form(option="Martingale", wait="", base_unit="0.5", goal="2.5"), 80.5,
     dict(option="Martingale", wait=0, base_unit=0.5, goal=2.5, max_loss=50, balance=80.5)),
    (didired_form(wait=" "), "50", dict(option="Fibonacci", wait=0, base_unit=1, goal=10, max_loss=50, balance=50)),
    (didired_form(wait="010"), "100", dict(option="Fibonacci", wait=10, base_unit=1, goal=10, max_loss=50,
                                           balance=100)),
])
def test_a_good_form_gives_the_run_its_settings(form, balance, expected):
    assert validate(form, balance) == (expected, [])


@pytest.mark.parametrize("form, balance, message", [
    (None, "100", "the form must be an object of texts"),
    ({"base_unit": 1}, "100", "the form must be an object of texts"),
    (didired_form(strategy="Verrand"), "100", "the stand-in host plays only Didired"),
    ({"base_unit": "1"}, "100", "the stand-in host plays only Didired"),
    (didired_form(option="Super Martingale"), "100", "choose a betting progression"),
    (didired_form(option="fibonacci"), "100", "choose a betting progression"),
    (didired_form(wait="  "), "100", "the wait count must be"),
    (didired_form(wait="+1"), "100", "the wait count must be"),
    (didired_form(wait="1e1"), "100", "the wait count must be"),
    (didired_form(wait="\u0663"), "100", "the wait count must be"),
    (didired_form(base_unit="nan"), "100", "the base unit must be a plain decimal number"),
    (didired_form(base_unit="inf"), "100", "the base unit must be a plain decimal number"),
    (didired_form(base_unit="1" * 25), "100", "the base unit must be a plain decimal number"),
    (didired_form(base_unit="0.3333"), "100", "the base unit must be a whole number of cents"),
    (didired_form(base_unit="0.15"), "100", "the base unit must be an amount the table's chips make"),
    (didired_form(goal="20000"), "1000000", "the goal may be at most 10000 base units"),
    (didired_form(max_loss="0"), "100", "the maximum loss must be above 0"),
    (didired_form(), "2000000", "the table's balance may be at most 1000000"),
    (didired_form(), float("inf"), "the table's balance must be a finite number"),
    (didired_form(), 10**400, "the table's balance may be at most 1000000"),
    (didired_form(), True, "the table's balance must be a number"),
    (didired_form(), None, "the table's balance is missing"),
    (didired_form(), "40", "the maximum loss cannot be above the table's balance"),
])
def test_a_bad_form_is_refused_with_a_message(form, balance, message):
    settings, problems = validate(form, balance)
    assert settings is None and any(message in problem for problem in problems), problems


json_values = st.recursive(st.none() | st.booleans() | st.integers() | st.floats() | st.text(max_size=30),
                           lambda inner: st.lists(inner, max_size=3) | st.dictionaries(st.text(max_size=5), inner,
                                                                                       max_size=3), max_leaves=8)
digits = st.from_regex(r"\A[0-9]{1,3}(\.[0-9]{1,3})?\Z")
field_values = st.one_of(st.text(max_size=12), digits, st.sampled_from(["", " ", "0", "1", "10", "11", "Didired",
                                                                        "Martingale", "Fibonacci"]))
forms = st.fixed_dictionaries({}, optional={
    key: field_values for key in ("option_menu_strategy", "option_menu_zeruviv_your_option",
                                  "option_menu_zeruviv_your_scan", "base_unit", "goal", "max_loss")}).map(
    lambda form: {"option_menu_strategy": "Didired", **form})


@given(form=st.one_of(forms, json_values), balance=st.one_of(digits, json_values))
def test_any_request_is_either_played_as_the_run_reads_it_or_refused(form, balance):
    settings, problems = validate(form, balance)
    if settings is None:
        assert problems and all(isinstance(problem, str) and problem for problem in problems)
        return
    assert problems == []
    assert settings["option"] in ("Martingale", "Fibonacci")
    assert settings["wait"] == run_wait_count(form.get("option_menu_zeruviv_your_scan")) <= form_rules.MAX_WAIT
    for key in ("base_unit", "goal", "max_loss", "balance"):
        value = settings[key]
        assert type(value) in (int, float) and math.isfinite(value) and value > 0
        to_cents(value)
    assert settings["max_loss"] <= settings["balance"]


@pytest.mark.parametrize("rules", [None, lambda **settings: []], ids=["own bounds", "rule set"])
def test_a_wait_count_of_thousands_of_digits_is_refused_with_a_message(rules):
    settings, problems = validate(didired_form(wait="9" * 9999), "100", rules=rules)
    assert settings is None and len(problems) == 1 and problems[0].startswith("the wait count must be a whole number")
    assert len(problems[0]) < 200


class RecordedRules:
    """A rule set that records what it was asked and gives `reasons`."""

    def __init__(self, *reasons):
        self.reasons, self.asked = list(reasons), []

    def __call__(self, **settings):
        self.asked.append(settings)
        return self.reasons


@pytest.mark.parametrize("change", [dict(wait="11"), dict(base_unit="0.3"), dict(goal="20000"),
                                    dict(max_loss="2000")],
                         ids=["wait 11", "base unit 0.3", "goal 20000 units", "loss above the balance"])
def test_the_rule_set_decides_what_is_played_not_the_stand_ins_own_bounds(change):
    form = didired_form(**change)
    accepting = RecordedRules()
    settings, problems = validate(form, "1000", rules=accepting, table_limit=250)
    assert problems == [] and settings is not None
    [asked] = accepting.asked
    assert asked == dict(base_unit=settings["base_unit"], balance=1000, goal=settings["goal"],
                         max_loss=settings["max_loss"], progression="Fibonacci", wait=settings["wait"],
                         table_limit=250, chips=tuple(form_rules.DEFAULT_CHIPS))
    refusing = RecordedRules("the run would take about 3 h of job time", "the base unit 0.3 is not a chip")
    assert validate(form, "1000", rules=refusing) == (None, refusing.reasons)


@pytest.mark.parametrize("form, balance", [
    (didired_form(wait="1234567"), "100"),
    (didired_form(base_unit="nan"), "100"),
    (didired_form(option="Super Martingale"), "100"),
    (didired_form(), "1" * 25),
    (didired_form(goal="2000000000"), "100"),
    (None, "100"),
])
def test_a_malformed_form_is_refused_before_the_rule_set_is_asked(form, balance):
    rules = RecordedRules()
    settings, problems = validate(form, balance, rules=rules)
    assert settings is None and problems and rules.asked == []


def test_the_page_offers_the_strategys_progressions_by_their_names():
    import didired_odds

    if not hasattr(didired_odds, "PROGRESSIONS"):
        pytest.skip("this build of didired_odds does not state the progressions yet")
    assert tuple(value for value, _ in installed_progressions()) == didired_odds.PROGRESSIONS


def test_a_host_whose_page_offers_other_progressions_refuses_these(monkeypatch):
    settings, problems = form_rules.validate(didired_form(option="Fibonacci"), "100",
                                              progressions=(("Labouchere", "Labouchère"),))
    assert settings is None and problems == ["choose a betting progression (Labouchère)"]
