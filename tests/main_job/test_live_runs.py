"""The live-run functions the main job (and the page) play with, in
process: a run's summary from the table's ledger, many runs on one clock,
the table's bounded memory on endless waits."""

import signal

import pytest

import Didired
import Rotaplay
from didired_job.job import partial_run_lines
from didired_job.live_run import GATE, Interrupted, JobTable, RunSettings, play_live_run, play_runs, run_seeds
from standin_host.played_table import PlayedTable
from standin_host.virtual_clock import VirtualClock


@pytest.mark.parametrize("settings", [
    RunSettings(base_unit=1, balance=100, goal=10, max_loss=50),
    RunSettings(base_unit=0.2, balance=100, goal=10, max_loss=50, progression="Fibonacci", wait=2),
    RunSettings(base_unit=0.1, balance=1000, goal=50, max_loss=900, table_limit=0.5),
])
def test_a_live_run_s_summary_adds_up(tmp_path, settings):
    before = (Didired.time, Didired.datetime, Rotaplay.installed())
    run = play_live_run(settings, seed=3, data_dir=tmp_path)
    assert (Didired.time, Didired.datetime, Rotaplay.installed()) == before  # all put back
    assert run.outcome in ("Won", "Lost", "Table Limit", "Tied") and not run.interrupted
    assert run.ledger_agrees
    assert run.balances[-1] == run.end_balance and run.spins[0] == 0
    assert run.table_spins >= run.bets
    assert run.run_number == 1 and run.email.exists()
    if run.outcome == "Won":
        assert run.end_balance >= settings.goal_line


def test_many_runs_share_one_clock_and_number_on(tmp_path):
    seen = []
    runs = play_runs(RunSettings(base_unit=1, balance=100, goal=10, max_loss=50), 5, seed=9, data_dir=tmp_path,
                     on_run=seen.append)
    assert seen == runs and [run.run_number for run in runs] == [1, 2, 3, 4, 5]
    assert [run.seed for run in runs] == run_seeds(9, 5) and runs[0].seed == 9
    assert len(set(run_seeds(9, 50))) == 50


def test_a_table_that_keeps_few_spins_keeps_its_totals_and_numbers(tmp_path):
    clock = VirtualClock(0)
    kept = PlayedTable(seed=5, clock=clock, data_dir=tmp_path, keep_spins=5)
    whole = PlayedTable(seed=5, clock=VirtualClock(0), data_dir=tmp_path)
    for table in (kept, whole):
        for _ in range(40):
            table.save_last_results("c", "t")
            table.bet_time_closed("c", "t")
            assert table.is_there_a_difference("c", "t")
    assert len(kept.ledger) <= 10 and len(whole.ledger) == 40
    assert kept.spins_settled == whole.spins_settled == 40
    assert [spin.spin for spin in kept.ledger] == list(range(41 - len(kept.ledger), 41))
    assert kept.ledger[-1] == whole.ledger[-1]
    assert kept.history[:5] == whole.history[:5]


class InterruptingTable(JobTable):
    """Sends itself SIGINT at one chosen host call (after doing it)."""

    def __init__(self, at, **settings):
        self.at, self.calls = at, 0
        super().__init__(**settings)

    def _maybe_interrupt(self, name):
        if name == self.at:
            self.calls += 1
            if self.calls == 1:
                signal.raise_signal(signal.SIGINT)

    def click_on_number(self, *args):
        answer = super().click_on_number(*args)
        self._maybe_interrupt("click_on_number")
        return answer

    def save_balance(self, values):
        super().save_balance(values)
        self._maybe_interrupt("save_balance")

    def save_data(self, record):
        super().save_data(record)
        self._maybe_interrupt("save_data")


def interrupting_table(at, settings, tmp_path):
    return InterruptingTable(at, seed=3, balance=settings.balance, data_dir=tmp_path, clock=VirtualClock(),
                             stake_limit=settings.table_limit, goal_line=settings.goal_line,
                             loss_floor=settings.loss_floor, keep_spins=100)


@pytest.fixture
def job_handler():
    previous = signal.getsignal(signal.SIGINT)
    GATE.install()
    yield
    signal.signal(signal.SIGINT, previous)


@pytest.mark.parametrize("at", ["save_balance", "save_data"])
def test_an_interrupt_while_the_run_records_its_end_waits_until_the_record_is_whole(tmp_path, job_handler, at):
    settings = RunSettings(base_unit=1, balance=100, goal=10, max_loss=50)
    table = interrupting_table(at, settings, tmp_path)
    with pytest.raises(Interrupted) as stopped:
        play_live_run(settings, table=table)
    run = stopped.value.run
    assert not run.interrupted and run.outcome in ("Won", "Lost", "Table Limit", "Tied")
    assert run.email is not None and run.email.exists()
    assert run.run_number == 1 and run.ledger_agrees
    assert GATE.depth == 0 and not GATE.pending


def test_a_stopped_run_s_summary_counts_the_stake_still_on_the_table(tmp_path):
    settings = RunSettings(base_unit=1, balance=100, goal=10, max_loss=50)
    table = interrupting_table("click_on_number", settings, tmp_path)
    with pytest.raises(Interrupted) as stopped:
        play_live_run(settings, table=table)
    run = stopped.value.run
    assert run.interrupted and run.unsettled_cents > 0
    assert run.paid_cents - run.staked_cents - run.unsettled_cents == run.table_change_cents
    [line, *_] = partial_run_lines(run, "EUR", 0)
    assert f"staked {(run.staked_cents + run.unsettled_cents) / 100:,.2f}" in line
    assert f"net {(run.table_change_cents) / 100:+,.2f}" in line
