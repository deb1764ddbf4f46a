"""What the host's records must be whatever happened to the writers: every
line whole, every run once, each run's balance points together under its
own number, and both files holding the same runs. Read afresh from the
files with the csv module, never through the records' own code."""

import csv
import io
import os
import signal
import time

RECORD_FIELDS = 10
BALANCE_FIELDS = 3


def _rows(path, fields):
    data = path.read_bytes() if path.exists() else b""
    if not data:
        return []
    assert data.endswith(b"\n"), f"{path.name} ends in a cut line: {data[-40:]!r}"
    rows = list(csv.reader(io.StringIO(data.decode("utf-8"), newline="")))
    assert rows[0][0] == "run", f"{path.name} has no header"
    for row in rows[1:]:
        assert len(row) == fields and row[0].isdigit(), f"{path.name}: not a whole row: {row}"
    return rows[1:]


def recorded_runs(data):
    """The run numbers records.csv holds, in order, once everything about
    both files has been checked."""
    records = [int(row[0]) for row in _rows(data / "records.csv", RECORD_FIELDS)]
    assert len(records) == len(set(records)), f"runs recorded twice: {sorted(records)}"
    assert records == sorted(records)
    groups = []  # (run, spins) for each stretch of rows of one run
    for row in _rows(data / "balances.csv", BALANCE_FIELDS):
        run, spin = int(row[0]), int(row[1])
        if groups and groups[-1][0] == run:
            groups[-1][1].append(spin)
        else:
            groups.append((run, [spin]))
    numbers = [run for run, _ in groups]
    assert len(numbers) == len(set(numbers)), f"the points of a run are split or under another's number: {numbers}"
    for run, spins in groups:
        assert spins[0] == 0 and spins == sorted(spins), f"run {run}'s points are mixed: {spins[:20]}"
    assert numbers == records, f"balances.csv holds runs {numbers[-5:]}, records.csv {records[-5:]}"
    return records


def emails(data):
    outbox = data / "outbox"
    return sorted(outbox.iterdir()) if outbox.exists() else []


def lock_holder(data):
    """The process id the data folder's lock file names, or None."""
    try:
        text = (data / ".writer.lock").read_text()
    except FileNotFoundError:
        return None
    first = text.split("\n", 1)[0]
    return int(first) if first.isdigit() else None


def stopped_holding_the_lock(child, data, timeout=120):
    """Waits until `child` holds the data folder's lock, then stops it
    (SIGSTOP): the lock stays held while the test starts other writers."""
    deadline = time.monotonic() + timeout
    while lock_holder(data) != child.pid:
        assert child.poll() is None, f"the job ended ({child.returncode}) before it took the lock"
        assert time.monotonic() < deadline, "the job did not take the data folder's lock"
        time.sleep(0.01)
    os.kill(child.pid, signal.SIGSTOP)
