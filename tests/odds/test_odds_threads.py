"""didired_odds beside the interpreter: its solves let other Python threads
run, the main thread's Ctrl-C still ends them, an interpreter that ends
while one runs in a daemon thread exits cleanly, and the answers of solves
shared among C++ threads (DIDIRED_ODDS_THREADS) are the one-thread answers
to the last bit."""

import math
import os
import subprocess
import sys
import textwrap
import threading
import time

import pytest

import didired_odds
from interrupted_child import assert_answered_within_the_call
from standin_host.project_paths import BUILD_DIR

THREADS = [1, 2, 3, 8, 15]


@pytest.fixture(params=THREADS, ids=[f"{n} threads" for n in THREADS])
def threads(request, monkeypatch):
    monkeypatch.setenv("DIDIRED_ODDS_THREADS", str(request.param))
    return request.param


def won(base_unit, initial_balance, goal, cents, option, limit):
    return didired_odds.odds(base_unit, initial_balance, goal, cents / 100, option=option, table_limit=limit)["Won"]


def bisection(target, base_unit, initial_balance, goal, option="Martingale", limit=None):
    """The search by hand over odds(), one probe at a time."""
    high = math.floor(initial_balance * 100) + 1
    while high / 100 > initial_balance:
        high -= 1
    if high < 0 or not won(base_unit, initial_balance, goal, high, option, limit) >= target:
        return None
    if won(base_unit, initial_balance, goal, 0, option, limit) >= target:
        return 0.0
    low, reach = 0, high
    while reach - low > 1:
        middle = low + (reach - low) // 2
        if won(base_unit, initial_balance, goal, middle, option, limit) >= target:
            reach = middle
        else:
            low = middle
    return reach / 100


SEARCHES = [
    (0.7, (1, 100, 10), "Martingale", None),
    (0.999, (0.1, 100, 10), "Martingale", None),
    (0.5, (0.37, 100.005, 7.3), "Martingale", None),
    (0.9, (0.5, 300, 30), "Fibonacci", 2),
    (0.5, (0.5, 100, 20), "Fibonacci", None),
    (0.3, (0.05, 30, 2), "Fibonacci", None),
    (1.0, (1, 100, 10), "Martingale", None),
    (0.0, (1, 100, 10), "Fibonacci", None),
    # Rounds planned by simulated runs: a target that is exactly one
    # limit's chance (the runs may place it either side), cycles that lose
    # (sweeps), a table limit, and a target of the whole balance's chance
    # (every probe below it falls short).
    (didired_odds.odds(0.05, 30, 2, 7.5, option="Fibonacci")["Won"], (0.05, 30, 2), "Fibonacci", None),
    (didired_odds.odds(0.1, 100, 10, 31.5)["Won"], (0.1, 100, 10), "Martingale", None),
    (0.5, (0.004, 10, 1), "Martingale", None),
    (0.8, (0.07, 20, 3), "Martingale", 0.5),
    (didired_odds.odds(0.25, 60, 6, 60, option="Fibonacci")["Won"], (0.25, 60, 6), "Fibonacci", None),
    # The whole balance's probe solved alone on every thread (its cycles in
    # a pipeline), its chance the one-thread chance to the last bit.
    (didired_odds.odds(0.1, 300, 30, 300, option="Fibonacci")["Won"], (0.1, 300, 30), "Fibonacci", None),
]


@pytest.mark.parametrize("target, amounts, option, limit", SEARCHES)
def test_the_search_on_threads_is_the_search_by_hand(threads, target, amounts, option, limit):
    answer = didired_odds.loss_limit_for(target, *amounts, option=option, table_limit=limit)
    expected = bisection(target, *amounts, option, limit)
    assert answer == expected and type(answer) is type(expected)


CHIPS = [
    ([0.1, 0.2, 0.5, 1, 2, 5], (100, 10, 50), "Martingale", None),
    ([0.05, 0.1, 0.25, 0.5, 1, 2], (300, 30, 200), "Fibonacci", 2),
    ([5, 0.5, 1, 0.2, 0.1], (100, 10, 4), "Martingale", None),
    ([0.003, 0.01, 0.3], (50, 5, 20), "Martingale", None),
    ([0.1], (1000, 100, 500), "Fibonacci", None),
    ([500, 0.5], (300, 30, 200), "Fibonacci", 2),
    ([0.5, 0.05, 1, 2], (300, 30, 200), "Fibonacci", None),  # the dearest alone on every thread first
]


@pytest.mark.parametrize("chips, settings, option, limit", CHIPS)
def test_the_chip_values_on_threads_are_the_one_by_one_answers(threads, chips, settings, option, limit):
    chosen, odds = didired_odds.best_base_unit(chips, *settings, option=option, table_limit=limit)
    eligible = [c for c in chips if didired_odds.ineligibility(c, *settings) is None]
    chances = [didired_odds.odds(c, *settings, option=option, table_limit=limit)["Won"] if c in eligible else 0
               for c in chips]
    best = chips[chances.index(max(chances))]
    assert chosen is best
    assert odds == didired_odds.odds(best, *settings, option=option, table_limit=limit)


ODDS = [
    ((0.1, 1000, 100, 500), {"option": "Fibonacci"}),
    ((1, 120000, 2000, 10000), {"option": "Fibonacci", "table_limit": 100}),
    ((0.5, 30000, 500, 4000), {"option": "Fibonacci", "table_limit": 7}),
    ((0.5, 300, 30, 200), {"option": "Fibonacci", "table_limit": 2}),
    ((0.01, 100, 0.5, 500), {"option": "Fibonacci"}),
    ((1, 41244, 100, 41244), {"option": "Fibonacci"}),
    ((0.003, 10, 1, 2), {"option": "Fibonacci"}),
    ((0.1, 1000, 100, 500), {}),
    # Martingale cycles that lose: the sweeps in a pipeline of threads, as
    # many as fit the chain a cycle's reach apart (all of them; a few; more
    # than a block of balances each), with and without a table limit.
    ((0.003, 50, 5, 20), {}),
    ((0.002, 30, 3, 20), {}),
    ((0.007, 600, 50, 300), {"table_limit": 0.5}),
    # Sweeps that stop before every last bit of the answer has settled: a
    # balance updated from a value of the wrong sweep shows in the answer.
    ((0.001, 5, 1, 3), {}),
    ((0.0015, 20, 3, 16), {}),
    ((0.0015, 20, 10, 6), {"table_limit": 1}),
    ((0.0015, 10, 5, 3), {"table_limit": 0.5}),
    ((0.001, 30, 2, 15), {"table_limit": 1}),
    ((0.003, 10, 5, 5), {"table_limit": 0.5}),
    ((0.003, 5, 5, 1.5), {}),
    ((0.007, 100, 0.5, 50), {}),
]


DISTRIBUTIONS = [
    ((0.25, 1000, 100, 500), {"option": "Fibonacci"}),  # many cycle starts played at once
    ((0.5, 300, 30, 200), {"option": "Fibonacci", "table_limit": 2}),
    ((1, 100, 10, 50), {"option": "Fibonacci"}),  # fewer starts than threads
    ((0.1, 1000, 100, 500), {}),
    # The cycle starts' solves in blocks on the threads: many blocks, a few
    # deep cycles in one block, a table limit that stops the cycles early.
    ((0.1, 1000, 100, 500), {"option": "Fibonacci"}),
    ((0.1, 1000, 10, 900), {"option": "Fibonacci"}),
    ((1, 20000, 2000, 10000), {"option": "Fibonacci", "table_limit": True}),
    # At a fraction of a cent: each cycle solved by sweeps, in blocks.
    ((0.0025, 20, 1, 5), {"option": "Fibonacci"}),
    ((0.002, 50, 0.54, 10.0), {"option": "Fibonacci", "table_limit": 1}),
    # Martingale cycles that lose: the visits by sweeps in a pipeline of
    # threads (all of them; a few; more than a block of balances each),
    # which stop on the mass left, before the last bits have settled.
    ((0.003, 50, 5, 20), {}),
    ((0.002, 30, 3, 20), {}),
    ((0.007, 600, 50, 300), {"table_limit": 0.5}),
    ((0.001, 5, 1, 3), {}),
    ((0.0015, 20, 10, 6), {"table_limit": 1}),
    ((0.003, 5, 5, 1.5), {}),
    ((0.007, 100, 0.5, 50), {}),
    ((0.003, 600, 50, 300), {}),
]


# Searches and chip values whose solves have Martingale cycles that lose:
# the dearest alone in a pipeline of threads, and the others side by side.
SWEPT_SEARCHES = [
    ("best_base_unit", ([0.003, 0.005, 0.007, 0.01], 200, 20, 100), {}),
    ("best_base_unit", ([0.002, 0.003, 0.001], 30, 3, 20), {"table_limit": 0.5}),
    # The dearest chosen, its odds those of sweeps whose last bits are unsettled.
    ("best_base_unit", ([0.001, 0.03], 5, 1, 3), {}),
    ("loss_limit_for", (0.6, 0.003, 50, 5), {}),
    ("loss_limit_for", (0.4, 0.002, 30, 3), {"table_limit": 0.5}),
]


@pytest.mark.parametrize("operation, amounts, options",
                         [("odds", *case) for case in ODDS] + [("distribution", *case) for case in DISTRIBUTIONS]
                         + SWEPT_SEARCHES)
def test_the_answer_on_threads_is_the_one_thread_answer(monkeypatch, operation, amounts, options):
    solve = getattr(didired_odds, operation)
    monkeypatch.setenv("DIDIRED_ODDS_THREADS", "1")
    alone = solve(*amounts, **options)
    for threads in (2, 3, 4, 8, 15):
        monkeypatch.setenv("DIDIRED_ODDS_THREADS", str(threads))
        assert repr(solve(*amounts, **options)) == repr(alone), threads


# Limits of the whole balance: the dearest probe of its round, alone on
# every thread.
@pytest.mark.parametrize("amounts, max_loss, options", [
    ((0.003, 5, 5), 5, {}),
    ((0.0015, 10, 5), 10, {"table_limit": 0.5}),
])
def test_a_search_on_threads_for_a_chance_of_sweeps_meets_it_where_one_thread_does(threads, monkeypatch, amounts,
                                                                                  max_loss, options):
    # A target of one limit's chance to the last bit (and the next double
    # above it): a probe whose chance differs by a bit either way moves the
    # answer. The chances and the one-thread answers on one thread.
    monkeypatch.setenv("DIDIRED_ODDS_THREADS", "1")
    chance = didired_odds.odds(*amounts, max_loss, **options)["Won"]
    targets = [chance, math.nextafter(chance, 1)]
    alone = [didired_odds.loss_limit_for(target, *amounts, **options) for target in targets]
    assert alone[0] <= max_loss and alone[1] != alone[0]
    monkeypatch.setenv("DIDIRED_ODDS_THREADS", str(threads))
    assert [didired_odds.loss_limit_for(target, *amounts, **options) for target in targets] == alone


@pytest.mark.parametrize("call", [
    lambda: didired_odds.odds(0.003, 1000, 100, 500),
    lambda: didired_odds.odds(0.003, 10, 2, 4, option="Fibonacci"),
    lambda: didired_odds.best_base_unit([0.003, 0.004, 0.005], 1000, 100, 500),
    lambda: didired_odds.distribution(0.01, 15000, 3000, 8000),  # half a second: its push got faster
    lambda: didired_odds.distribution(0.1, 1000, 100, 500, option="Fibonacci"),
], ids=["odds", "odds of sweeps", "best_base_unit", "distribution", "distribution of cycle starts"])
def test_a_long_solve_lets_the_other_threads_run(call):
    done = threading.Event()
    raised = []

    def solve():
        try:
            call()
        except ValueError as error:  # given up past the clock's bound on a loaded machine: it ran all the same
            raised.append(error)
        finally:
            done.set()

    solver = threading.Thread(target=solve)
    solver.start()
    turns = 0
    while not done.is_set():
        time.sleep(0.005)
        turns += 1
    solver.join()
    assert all("did not settle within" in str(error) for error in raised), raised
    # Each of these takes a good half second at least: a solve that held
    # the interpreter would have let this thread run once, at its end.
    assert turns >= 20


LONG = {
    "best_base_unit on threads": "lambda: didired_odds.best_base_unit([0.005, 0.006, 0.007], 600, 50, 300)",
    "loss_limit_for on threads": "lambda: didired_odds.loss_limit_for(0.7, 0.1, 1000, 100, option='Fibonacci')",
    "distribution": "lambda: didired_odds.distribution(0.07, 1000, 100, 500, option='Fibonacci')",
    # A third into the call is within its cycle starts' solves.
    "distribution's cycle starts on threads": "lambda: didired_odds.distribution(0.02, 1000, 10, 900, "
                                               "option='Fibonacci')",
    # A fraction of a cent: its cycles by sweeps, then the quantiles' push.
    "distribution at a fraction of a cent": "lambda: didired_odds.distribution(0.001, 8.6, 2.58, 4.3, "
                                            "option='Fibonacci', table_limit=5)",
    "odds by levels in a pipeline of threads": "lambda: didired_odds.odds(1, 384000, 6400, 32000, option='Fibonacci')",
    "odds by sweeps in a pipeline of threads": "lambda: didired_odds.odds(0.001, 50, 10, 300)",
    # A third into the call is within the sweeps of its visits.
    "distribution's visits by sweeps in a pipeline of threads": "lambda: didired_odds.distribution(0.002, 300, "
                                                                 "100, 100)",
}


@pytest.mark.parametrize("call", LONG.values(), ids=LONG.keys())
def test_ctrl_c_ends_the_solves_of_every_thread(call):
    assert_answered_within_the_call(call, DIDIRED_ODDS_THREADS="4")


def run_child(code, *arguments, **env):
    return subprocess.run([sys.executable, "-c", textwrap.dedent(code), str(BUILD_DIR), *arguments],
                          capture_output=True, text=True, timeout=120, env={**os.environ, **env})


def test_the_interpreter_ends_while_a_daemon_thread_solves():
    # The solve outlasts the interpreter; the process ends at once, cleanly.
    result = run_child("""
        import sys, threading, time
        sys.path.insert(0, sys.argv[1])
        import didired_odds
        for call in (lambda: didired_odds.odds(0.003, 1000, 100, 500),
                     lambda: didired_odds.best_base_unit([0.003, 0.004], 1000, 100, 500)):
            threading.Thread(target=call, daemon=True).start()
        time.sleep(0.2)
        print("leaving", flush=True)
    """, DIDIRED_ODDS_THREADS="3")
    assert result.returncode == 0, result.stderr
    assert result.stdout == "leaving\n" and result.stderr == ""


def test_the_interpreter_ends_as_a_daemon_thread_takes_it_back():
    # Solves that end around the interpreter's finalization: whichever
    # takes the interpreter back then is ended by it, and the process ends
    # cleanly each time.
    result = run_child("""
        import sys, threading, time
        sys.path.insert(0, sys.argv[1])
        import didired_odds
        def solve():
            while True:
                didired_odds.best_base_unit([0.1, 0.2, 0.5], 100, 10, 50, option="Fibonacci")
        for _ in range(6):
            threading.Thread(target=solve, daemon=True).start()
        time.sleep(0.3)
    """, DIDIRED_ODDS_THREADS="2")
    assert result.returncode == 0, result.stderr
    assert result.stderr == ""


IN_ITS_OWN = """
import sys
sys.path.insert(0, {build!r})
import didired_odds
from interrupted_child import assert_answered_within_the_call
there = didired_odds.best_base_unit([0.1, 0.2, 0.5], 100, 10, 50, option="Fibonacci")
assert repr(there) == {here!r}, there
assert didired_odds.loss_limit_for(0.5, 0.5, 100, 20, option="Fibonacci") == {limit!r}
"""


def test_an_interpreter_of_its_own_solves_on_threads():
    # An interpreter with its own lock releases that one.
    result = run_child("""
        import sys, _xxsubinterpreters as interpreters
        sys.path.insert(0, sys.argv[1])
        import didired_odds
        here = didired_odds.best_base_unit([0.1, 0.2, 0.5], 100, 10, 50, option="Fibonacci")
        limit = didired_odds.loss_limit_for(0.5, 0.5, 100, 20, option="Fibonacci")
        interp = interpreters.create()
        interpreters.run_string(interp, sys.argv[2].format(build=sys.argv[1], here=repr(here), limit=limit))
        interpreters.destroy(interp)
        print("ok")
    """, IN_ITS_OWN, DIDIRED_ODDS_THREADS="4")
    assert result.stdout.strip() == "ok", result.stderr
