"""What didired_odds costs, and that the cost is what it says: a setting's
chain is priced before any of it is built (cost()); beyond 1 GiB or 10 s it
is refused at once with its figures; an accepted chain's real peak memory is
within half again of its price; Ctrl-C ends a long solve."""

import re
import time

import pytest

import didired_odds
from standin_host.project_paths import BUILD_DIR

import measured_child
from interrupted_child import assert_answered_within_the_call

FIGURES = re.compile(r"about (\S+) states, (\S+) bytes and (\S+) s, beyond the bound of (1 GiB|10 s)")


def measured(amounts, **options):
    call = measured_child.measured(BUILD_DIR, "odds", amounts, options)
    return call.seconds, call.peak, call.cost, call.said


REFUSED = {
    # (amounts, option): the error and the bound it names
    "Martingale, 1e10 balances": (((0.01, 10 ** 9, 10 ** 8, 5 * 10 ** 8), "Martingale"), MemoryError, "1 GiB"),
    "Martingale, 1.95e7 balances with cycles that lose": (((0.003, 10 ** 5, 10 ** 5, 95000), "Martingale"),
                                                          MemoryError, "1 GiB"),
    "Martingale, cycles that lose, sweeps beyond 10 s": (((0.001, 10 ** 4, 10 ** 4, 9000), "Martingale"),
                                                         ValueError, "10 s"),
    "Fibonacci, 2.3e7 states in one cycle": (((1, 2 * 10 ** 6, 2, 2 * 10 ** 6), "Fibonacci"), MemoryError, "1 GiB"),
    "Fibonacci, many cycles": (((0.01, 10000, 1000, 5000), "Fibonacci"), ValueError, "10 s"),
    "Fibonacci, 1e6 balances": (((0.01, 10 ** 7, 10 ** 6, 10 ** 6), "Fibonacci"), MemoryError, "1 GiB"),
    "Fibonacci, a fraction of a cent": (((0.003, 20, 4, 16), "Fibonacci"), ValueError, "10 s"),
}


@pytest.mark.parametrize("case, error, bound", REFUSED.values(), ids=REFUSED.keys())
def test_refused_at_once_with_its_figures(case, error, bound):
    amounts, option = case
    seconds, peak, cost, answer = measured(amounts, option=option)
    assert answer.startswith(error.__name__ + ":"), answer
    figures = FIGURES.search(answer)
    assert figures and figures[4] == bound, answer
    # The message's figures are the ones cost() tells.
    assert float(figures[1]) == pytest.approx(cost["states"], rel=1e-2)
    assert float(figures[2]) == pytest.approx(cost["bytes"], rel=1e-2)
    assert float(figures[3]) == pytest.approx(cost["seconds"], rel=1e-2)
    assert cost["bytes"] > 2 ** 30 if bound == "1 GiB" else cost["seconds"] > 10
    # Nothing of the chain was built: the child's peak stays within a few
    # megabytes, and the answer came at once (generous: the refusal comes
    # before any work, in well under 10 ms).
    assert peak < 8 * 2 ** 20
    assert seconds < 2


ACCEPTED = {
    # the largest chains the tests afford: a few hundred megabytes
    "Martingale, 2.5e7 balances": ((0.01, 10 ** 6, 50000, 1500000), "Martingale"),
    "Martingale, 5.2e6 balances": ((0.01, 100000, 10000, 160000), "Martingale"),
    "Fibonacci, one cycle of 2.5e6 states": ((1, 256000, 2, 256000), "Fibonacci"),
    "Fibonacci, 0.01 over 500": ((0.01, 100, 0.5, 500), "Fibonacci"),
}


@pytest.mark.parametrize("amounts, option", ACCEPTED.values(), ids=ACCEPTED.keys())
def test_accepted_chains_peak_within_their_price(amounts, option):
    seconds, peak, cost, answer = measured(amounts, option=option)
    assert answer.startswith("{'Won'"), answer
    assert cost["bytes"] <= 2 ** 30 and cost["seconds"] <= 10
    # The real peak, beyond the interpreter's own, within half again of the
    # price, either way.
    assert cost["bytes"] / 1.5 <= peak <= cost["bytes"] * 1.5, (peak, cost)


def test_cycles_that_gain_by_two_cents_are_priced_as_one_pass(monkeypatch):
    # A base unit whose cycles gain two cents at the least (the rounding to
    # cents eats the rest of their gain): every cycle still ends higher, so
    # one pass from the goal line down solves the chain, and its price is
    # that pass's; priced as the sweeps of cycles that lose, it would be
    # some forty times the work. The work is the solve's processor time on
    # this thread, which the machine's other load does not lengthen.
    monkeypatch.setenv("DIDIRED_ODDS_THREADS", "1")
    amounts = (0.0222, 1000, 200, 400)
    price = didired_odds.cost(*amounts)["seconds"]
    worked = []
    for _ in range(5):
        start = time.thread_time()
        didired_odds.odds(*amounts)
        worked.append(time.thread_time() - start)
    assert price <= 5 * min(worked), (price, worked)


@pytest.mark.parametrize("amounts, option", [
    ((1, 100, 0, 50), "Martingale"),        # at the goal line from the start
    ((1, 100, 10, 15), "Fibonacci"),        # the first stake passes the floor
    ((1, 100, 10, 50), "Martingale"),
    ((1, 1000, 100, 500), "Fibonacci"),
    ((0.0004, 1, 0.1, 0.3), "Fibonacci"),   # stakes of a cent: swept
    ((0.003, 1000, 100, 500), "Martingale"),  # cycles that lose: swept
])
def test_cost_of_settings_that_are_answered(amounts, option):
    cost = didired_odds.cost(*amounts, option=option)
    assert set(cost) == {"states", "bytes", "seconds"}
    assert cost["bytes"] <= 2 ** 30 and cost["seconds"] <= 10
    didired_odds.odds(*amounts, option=option)


def test_cost_checks_its_arguments_as_odds_does():
    with pytest.raises(TypeError, match="base_unit"):
        didired_odds.cost("1", 100, 10, 50)
    with pytest.raises(ValueError, match="option"):
        didired_odds.cost(1, 100, 10, 50, option="Paroli")
    with pytest.raises(ValueError, match="first stake"):
        didired_odds.cost(0, 100, 10, 50)
    # No bet, no chain.
    assert didired_odds.cost(1, 100, 0, 50) == {"states": 0.0, "bytes": 0.0, "seconds": 0.0}


LONG = {
    # each takes a second or so: Ctrl-C comes a third into it
    "Martingale, the one sweep of 2.5e7 balances": ((0.01, 10 ** 6, 50000, 1500000), "Martingale"),
    "Martingale, the sweeps of cycles that lose": ((0.003, 1000, 100, 500), "Martingale"),
    # (The solve by levels ends within a second at every setting its price
    # accepts; its signal check is the same clock as the sweeps'.)
    "Fibonacci, the sweeps of sub-cent stakes": ((0.003, 10, 2, 4), "Fibonacci"),
}


@pytest.mark.parametrize("amounts, option", LONG.values(), ids=LONG.keys())
def test_ctrl_c_ends_a_long_solve(amounts, option):
    assert_answered_within_the_call(f"lambda: didired_odds.odds(*{amounts!r}, option={option!r})")


# The settings that took 30 s to 436 s: now answered, as the solver of
# before (Gauss-Seidel sweeps, checked against the exact chain) answered them.
BEFORE = {
    ((0.01, 100, 0.5, 200), "Fibonacci"): {
        "Won": 0.9915909827013816, "Lost": 0.008409017298618367, "Table Limit": 0.0, "Tied": 0.0,
        "bets": 12.740726530980456, "staked": 11.339686363415026, "net": -0.3064780098220271},
    ((0.003, 1000, 100, 500), "Martingale"): {
        "Won": 0.7399068562714539, "Lost": 0.26009314372839815, "Table Limit": 0.0, "Tied": 1.838037878829946e-41,
        "bets": 3059.1421715669217, "staked": 1337.1217092024847, "net": -40.00972251184651},
    ((1, 1000, 100, 500), "Fibonacci"): {
        "Won": 0.7459212523626559, "Lost": 0.254078747637344, "Table Limit": 0.0, "Tied": 0.0,
        "bets": 20.097573647588, "staked": 680.2497395820703, "net": -18.385128096812675},
}


@pytest.mark.parametrize("case", BEFORE, ids=[f"{option} {amounts}" for amounts, option in BEFORE])
def test_slow_settings_answer_as_before(case):
    amounts, option = case
    ours = didired_odds.odds(*amounts, option=option)
    for key, value in BEFORE[case].items():
        assert ours[key] == pytest.approx(value, rel=1e-12, abs=1e-12), key


@pytest.mark.parametrize("amounts", [(0.01, 100, 0.5, 500), (1, 41244, 100, 41244), (1, 256000, 2, 256000)])
def test_large_fibonacci_settings_keep_the_identities(amounts):
    ours = didired_odds.odds(*amounts, option="Fibonacci")
    assert sum(ours[key] for key in ("Won", "Lost", "Table Limit", "Tied")) == pytest.approx(1, abs=1e-12)
    # Whole cents at a fair wheel: a run loses a 37th of what it stakes.
    assert ours["net"] == pytest.approx(-ours["staked"] / 37, rel=1e-11)
