"""The host's records written run after run from what the records know of
their last write: the same bytes, the same run numbers and the same files
set aside as when every run reads its files afresh, whatever was done to
the files between the runs."""

import os
import pathlib
import tempfile

import pytest
from hypothesis import given, settings, strategies as st

from standin_host import host_records
from standin_host.host_records import FileMemory, HostRecords

RECORD = ["05/03/2025", "casino", "Didired", 0.1, 100, 10, 110.6, "Won", "0:08:31"]
NAMES = (host_records.RECORDS_FILE, host_records.BALANCES_FILE)
START = 1_700_000_000.0  # a fixed start of the job's clock, so the runs' dates do not depend on the day

_amounts = st.one_of(st.integers(min_value=-10**6, max_value=10**6),
                     st.floats(allow_nan=False, allow_infinity=False, width=32))
# A run: its spin numbers and balances (None: it handed over its spins but
# no balances before its record), or only a first list (no record).
_runs = st.lists(st.tuples(st.lists(st.integers(min_value=0, max_value=50), max_size=6),
                           st.none() | st.lists(_amounts, max_size=6),
                           st.booleans()),
                 min_size=1, max_size=6)


def record_run(host, spins, balances, recorded=True):
    host.save_balance(spins)
    if balances is not None:
        host.save_balance(balances)
    if recorded:
        host.save_data(RECORD)


def contents(folder):
    return {name: (folder / name).read_bytes() if (folder / name).exists() else None
            for name in sorted(os.listdir(folder))} if folder.exists() else {}


def write_three_ways(runs, base, between=None):
    """Writes the runs into three folders: one host for them all, a host per
    run sharing one memory, a host per run reading its files afresh.
    `between(folder, index)` may change the files before each run after
    the first. Returns the folders and for each way (run number when recorded, files set aside) of each run."""
    folders = [base / way for way in ("one host", "shared memory", "afresh")]
    memory = FileMemory()
    single = HostRecords(folders[0])
    ways = [[], [], []]
    for index, (spins, balances, recorded) in enumerate(runs):
        if index and between is not None:
            for folder in folders:
                between(folder, index)
        for way, host in enumerate((single, HostRecords(folders[1], memory=memory), HostRecords(folders[2]))):
            already = len(host.set_aside)
            record_run(host, spins, balances, recorded)
            ways[way].append((host.last_run if recorded else None, [(path.name, aside.name) for path, aside in host.set_aside[already:]]))
        if not recorded:  # the run went no further: a new host takes the next run
            single = HostRecords(folders[0])
    return folders, ways


@settings(deadline=None, max_examples=60)
@given(_runs)
def test_runs_written_from_memory_are_the_runs_written_afresh(runs):
    with tempfile.TemporaryDirectory() as base:
        folders, ways = write_three_ways(runs, pathlib.Path(base))
        assert contents(folders[0]) == contents(folders[1]) == contents(folders[2])
        assert ways[0] == ways[1] == ways[2]


def append(name, data):
    def change(folder, index):
        with open(folder / name, "ab") as file:
            file.write(data)
    return change


def append_keeping_the_time(name, data):
    def change(folder, index):
        before = os.stat(folder / name)
        append(name, data)(folder, index)
        os.utime(folder / name, ns=(before.st_atime_ns, before.st_mtime_ns))  # as cp -p or rsync -t leave it
    return change


def replace(name, data):
    def change(folder, index):
        (folder / f"new-{name}").write_bytes(data)
        os.replace(folder / f"new-{name}", folder / name)
    return change


def remove(name):
    def change(folder, index):
        (folder / name).unlink()
    return change


def remove_folder(folder, index):
    for name in os.listdir(folder):
        (folder / name).unlink()
    folder.rmdir()


@pytest.mark.parametrize("between", [
    pytest.param(append("balances.csv", b"7,0,100\r\n"), id="another writer's row"),
    pytest.param(append("records.csv", b"9,05/03/2025,x,Didired,1,100,10,50,Lost,0:01:01\r\n"), id="a later record"),
    pytest.param(append_keeping_the_time("balances.csv", b"7,0,100\r\n"), id="a row under the old time"),
    pytest.param(append("balances.csv", b"8,0,1"), id="a cut last line"),
    pytest.param(append("records.csv", b"8,05/03/2025,x\r\n"), id="a short last row"),
    pytest.param(replace("records.csv", b"date,casino\r\n1,2\r\n"), id="a file in another format"),
    pytest.param(replace("balances.csv", b"run,spin,balance\r\n"), id="only a header"),
    pytest.param(replace("balances.csv", b""), id="an empty file"),
    pytest.param(remove("records.csv"), id="a removed file"),
    pytest.param(remove_folder, id="a removed folder"),
])
def test_files_changed_between_runs_are_read_again(tmp_path, between):
    runs = [([0, 1], [100, 84], True), ([0], [100], True), ([0, 1, 2], [100, 98, 96], True)]
    folders, ways = write_three_ways(runs, tmp_path, between)
    assert contents(folders[0]) == contents(folders[1]) == contents(folders[2])
    assert ways[0] == ways[1] == ways[2]


@pytest.mark.parametrize("shared", [False, True], ids=["the host of the run before", "a host sharing its memory"])
def test_a_file_replaced_while_a_run_plays_is_checked_again(tmp_path, shared):
    before = HostRecords(tmp_path)
    record_run(before, [0], [100])
    host = HostRecords(tmp_path, memory=before.memory) if shared else before
    host.save_balance([0, 1])  # the run's number is taken here
    replace("balances.csv", b"date,balance\r\n")(tmp_path, 1)
    host.save_balance([100, 84])
    host.save_data(RECORD)
    assert [(path.name, aside.name) for path, aside in host.set_aside] == [("balances.csv", "balances.old-1.csv")]
    assert (tmp_path / "balances.csv").read_bytes() == b"run,spin,balance\r\n2,0,100\r\n2,1,84\r\n"


def test_another_host_on_the_folder_between_runs_is_numbered_around(tmp_path):
    first, second = HostRecords(tmp_path), HostRecords(tmp_path)
    for host in (first, second, first, first, second):
        record_run(host, [0], [100])
    assert [line.split(b",")[0] for line in (tmp_path / "balances.csv").read_bytes().splitlines()[1:]] == \
        [b"1", b"2", b"3", b"4", b"5"]
    assert (first.last_run, second.last_run) == (4, 5)


def test_a_link_put_in_place_between_runs_is_never_written_through(tmp_path):
    memory = FileMemory()
    record_run(HostRecords(tmp_path, memory=memory), [0], [100])
    victim = tmp_path / "victim.csv"
    os.replace(tmp_path / "balances.csv", victim)
    held = victim.read_bytes()
    (tmp_path / "balances.csv").symlink_to(victim)
    with pytest.raises(OSError):
        record_run(HostRecords(tmp_path, memory=memory), [0, 1], [100, 84])
    assert victim.read_bytes() == held


def test_a_write_cut_short_is_cut_off_and_the_next_run_takes_the_number(tmp_path, monkeypatch):
    memory = FileMemory()
    record_run(HostRecords(tmp_path, memory=memory), [0], [100])
    whole = {name: (tmp_path / name).read_bytes() for name in ("balances.csv", "records.csv")}
    write = host_records.safe_files.os.write

    def disk_full(fd, data):  # half of the append goes in, then the disk is full
        if len(data) > 8:
            return write(fd, bytes(data)[:len(data) // 2])
        raise OSError(28, "No space left on device")

    monkeypatch.setattr(host_records.safe_files.os, "write", disk_full)
    with pytest.raises(host_records.NotRecorded) as failed:
        record_run(HostRecords(tmp_path, memory=memory), [0, 1, 2], [100, 84, 68])
    monkeypatch.undo()
    assert str(failed.value) == "balances.csv: no space left on the device; run 2 was not recorded"
    assert {name: (tmp_path / name).read_bytes() for name in whole} == whole  # as before the run
    host = HostRecords(tmp_path, memory=memory)
    record_run(host, [0, 1], [100, 84])
    assert host.set_aside == [] and host.last_run == 2
    assert (tmp_path / "balances.csv").read_bytes() == whole["balances.csv"] + b"2,0,100\r\n2,1,84\r\n"


def test_a_job_s_runs_are_the_runs_written_one_at_a_time(tmp_path, monkeypatch):
    pytest.importorskip("Didired")
    from didired_job import live_run
    from standin_host.virtual_clock import VirtualClock

    settings = live_run.RunSettings(base_unit=1, balance=100, goal=10, max_loss=50, mail=False)
    monkeypatch.setattr(live_run, "VirtualClock", lambda: VirtualClock(START))
    runs = live_run.play_runs(settings, 40, seed=7, data_dir=tmp_path / "job")
    clock = VirtualClock(START)
    alone = [live_run.play_live_run(settings, seed=seed, clock=clock, data_dir=tmp_path / "alone")
             for seed in live_run.run_seeds(7, 40)]
    for name in NAMES:
        assert (tmp_path / "job" / name).read_bytes() == (tmp_path / "alone" / name).read_bytes()
    assert [run.run_number for run in runs] == [run.run_number for run in alone] == list(range(1, 41))
    assert len({id(run.records) for run in runs}) == 40 and len({id(run.records.memory) for run in runs}) == 1
