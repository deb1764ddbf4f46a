"""An append is whole or not at all: wherever the disk fills up (or a
signal cuts the write off), the file ends where it ended before; and a
run whose record fails has its balance points taken off again, so that
both files hold the same runs."""

import errno
import os

import pytest
from hypothesis import example, given, settings, strategies as st

from standin_host import host_records, safe_files
from standin_host.host_records import HostRecords


class FillingDisk:
    """os for safe_files, whose writes take `room` bytes in all, in pieces
    of at most `piece`, then fail as a full disk (or a signal) fails."""

    def __init__(self, room, piece, failure):
        self.room, self.piece, self.failure = room, piece, failure

    def __getattr__(self, name):
        return getattr(os, name)

    def write(self, fd, data):
        if self.room <= 0:
            raise self.failure()
        count = os.write(fd, bytes(data)[:min(self.room, self.piece, len(data))])
        self.room -= count
        return count


FAILURES = [lambda: OSError(errno.ENOSPC, "No space left on device"), lambda: OSError(errno.EIO, "I/O error"),
            lambda: OSError(errno.EFBIG, "File too large"), KeyboardInterrupt]


@settings(max_examples=60, deadline=None)
@given(before=st.binary(max_size=300), data=st.binary(min_size=1, max_size=300), room=st.integers(0, 400),
       piece=st.integers(1, 64), failure=st.sampled_from(FAILURES))
@example(before=b"a,b\n", data=b"1,2\n3,4\n", room=5, piece=64, failure=FAILURES[0])
def test_an_append_ends_whole_or_not_at_all(tmp_path_factory, before, data, room, piece, failure):
    path = tmp_path_factory.mktemp("append") / "file.csv"
    path.write_bytes(before)
    saved = safe_files.os
    safe_files.os = FillingDisk(room, piece, failure)
    try:
        safe_files.append_to_file(path, data)
    except (OSError, KeyboardInterrupt):
        assert room < len(data)
        assert path.read_bytes() == before
    else:
        assert room >= len(data)
        assert path.read_bytes() == before + data
    finally:
        safe_files.os = saved


RECORD = ["05/03/2025", "stand-in casino", "Didired", 0.1, 100, 10, 110.6, "Won", "0:08:31"]


@pytest.mark.parametrize("failing", ["balances.csv", "records.csv"])
def test_a_run_whose_record_fails_leaves_both_files_as_they_were(tmp_path, monkeypatch, failing):
    host = HostRecords(tmp_path)
    host.save_balance([0, 1])
    host.save_balance([100, 110.6])
    host.save_data(RECORD)
    before = {name: (tmp_path / name).read_bytes() for name in ("balances.csv", "records.csv")}
    append = safe_files.append_to_file

    def full(path, data, mode=0o600):
        if path.name == failing:
            raise OSError(errno.ENOSPC, "No space left on device")
        return append(path, data, mode)

    monkeypatch.setattr(host_records.safe_files, "append_to_file", full)
    host = HostRecords(tmp_path)
    host.save_balance([0, 1, 2])
    with pytest.raises(host_records.NotRecorded) as failed:
        host.save_balance([100, 98.4, 110.6])
        host.save_data(RECORD)
    assert str(failed.value) == f"{failing}: no space left on the device; run 2 was not recorded"
    assert {name: (tmp_path / name).read_bytes() for name in before} == before
    monkeypatch.undo()
    host = HostRecords(tmp_path)
    host.save_balance([0])
    host.save_balance([100])
    host.save_data(RECORD)
    assert host.last_run == 2
