"""The host's records: run durations, CSV rows and the report e-mail."""

import csv
import email
import email.policy
import email.utils
import pathlib

import os

import pytest

from standin_host import host_records
from standin_host.host_records import HostRecords, safe_name
from table_player import CASINO, TABLE
from standin_host.time_format import format_time
from standin_host.virtual_clock import VirtualClock

RECORD = ["05/03/2025", CASINO, "Didired", 0.1, 100.456, 10, 110.6, "Won", "0:08:31"]


def report(host, **changes):
    """Sends the report of a won run, with some values changed."""
    values = dict(casino=CASINO, table=TABLE, to_addr="player@example.org", result="Won", currency="EUR",
                  base_unit=0.1, initial_balance=100, balance=110.6, goal=10, total_time="0:08:31",
                  strategy_name="Didired", from_addr="support@didired.example")
    values.update(changes)
    from_addr = values.pop("from_addr")
    return host.send_email(*values.values(), from_addr=from_addr)


def read_message(path):
    return email.message_from_bytes(path.read_bytes(), policy=email.policy.default)


@pytest.mark.parametrize("seconds, text", [
    (0, "0:00:00"), (59, "0:00:59"), (125, "0:02:05"), (125.9, "0:02:05"), (3599, "0:59:59"),
    (3725, "1:02:05"), (86399, "23:59:59"), (90000, "25:00:00"),
])
def test_format_time_gives_hours_minutes_seconds(table, seconds, text):
    assert format_time(seconds) == table.format_time(seconds) == text


@pytest.mark.parametrize("seconds", [-1, float("nan"), "125", None, True])
def test_format_time_refuses_what_is_no_duration(seconds):
    with pytest.raises(ValueError):
        format_time(seconds)


def record_a_run(host, spins, balances, record=RECORD):
    host.save_balance(spins)
    host.save_balance(balances)
    host.save_data(record)


def read_rows(path):
    return list(csv.reader(path.open(newline="", encoding="utf-8")))


def test_balances_are_written_in_long_form_one_row_per_point(table):
    record_a_run(table, [0, 1, 1, 2], [100.0, 98.4, 96.8, 101.05])
    record_a_run(table, [0], [100])
    assert read_rows(table.records.balances_file) == [
        ["run", "spin", "balance"], ["1", "0", "100.0"], ["1", "1", "98.4"], ["1", "1", "96.8"],
        ["1", "2", "101.05"], ["2", "0", "100"]]


def test_run_records_go_under_one_header_numbered_by_run(table):
    record_a_run(table, [0], [100])
    record_a_run(table, [0], [100], RECORD[:7] + ["Lost", "1:00:00"])
    rows = list(csv.DictReader(table.records.records_file.open(newline="")))
    assert [(row["run"], row["result"]) for row in rows] == [("1", "Won"), ("2", "Lost")]
    assert rows[0] == dict(zip(host_records.RECORD_FIELDS, map(str, [1] + RECORD)))
    assert table.records.last_run == 2


def test_a_new_host_on_the_same_folder_numbers_on(make_table):
    record_a_run(make_table(), [0], [100])
    record_a_run(make_table(), [0, 1], [100, 84])
    later = make_table()
    later.save_balance([0])  # a run that never got as far as its record
    later.save_balance([100])
    record_a_run(make_table(), [0], [100])
    runs = [row[0] for row in read_rows(later.records.balances_file)[1:]]
    assert runs == ["1", "2", "2", "3", "4"]
    assert [row[0] for row in read_rows(later.records.records_file)[1:]] == ["1", "2", "4"]


@pytest.mark.parametrize("name, old", [
    ("balances.csv", "0,1,2\r\n100,98.4,101.05\r\n"),
    ("records.csv", "date,casino,strategy\r\n05/03/2025,x,Didired\r\n"),
])
def test_a_file_in_another_format_is_set_aside_not_appended_to(table, name, old):
    table.records.data_dir.mkdir(parents=True)
    (table.records.data_dir / name).write_bytes(old.encode())
    record_a_run(table, [0, 1], [100, 84])
    stem, suffix = name.split(".")
    aside = table.records.data_dir / f"{stem}.old-1.{suffix}"
    assert aside.read_bytes() == old.encode()  # kept as it was
    assert table.records.set_aside == [(table.records.data_dir / name, aside)]
    assert read_rows(table.records.data_dir / name)[0][0] == "run"
    assert read_rows(table.records.records_file)[1][0] == "1"


@pytest.mark.parametrize("name, old, whole", [
    # cut inside a row (no line end): cut back to the last whole line
    ("balances.csv", "run,spin,balance\r\n1,0,100\r\n1,1,98", "run,spin,balance\r\n1,0,100\r\n"),
    ("balances.csv", "run,spin,balance\r\n3,0,100\r\n3", "run,spin,balance\r\n3,0,100\r\n"),
    ("records.csv", "run,date,casino,strategy,base_unit,initial_balance,goal,balance,result,total_time\r\n"
                    "1,05/03/2025,x,Didired,0.1,100,10,110.6,Won,0:08:31\r\n2,05/03/2025,x,Did",
     "run,date,casino,strategy,base_unit,initial_balance,goal,balance,result,total_time\r\n"
     "1,05/03/2025,x,Didired,0.1,100,10,110.6,Won,0:08:31\r\n"),
])
def test_a_file_whose_last_line_was_cut_is_cut_back_to_its_last_whole_line(table, name, old, whole):
    data = table.records.data_dir
    data.mkdir(parents=True)
    (data / name).write_bytes(old.encode())
    record_a_run(table, [0, 1], [100, 84])
    assert table.records.set_aside == [] and sorted(os.listdir(data)) == [".mail-due", "balances.csv", "records.csv"]
    assert (data / name).read_bytes().startswith(whole.encode())
    # The next number follows the highest of either file: the cut run's
    # whole lines keep theirs, and it is never given again.
    last = max(int(line.split(",")[0]) for line in whole.splitlines()[1:])
    assert table.records.last_run == last + 1
    for path, fields in ((table.records.balances_file, 3), (table.records.records_file, 10)):
        rows = read_rows(path)
        assert rows[0][0] == "run" and all(len(row) == fields for row in rows)


def test_a_whole_last_line_that_is_no_row_has_the_file_set_aside(table):
    data = table.records.data_dir
    data.mkdir(parents=True)
    old = "run,spin,balance\r\n1,0,100\r\n1,1\r\n"  # cut at a comma, then a line end
    (data / "balances.csv").write_bytes(old.encode())
    record_a_run(table, [0, 1], [100, 84])
    aside = data / "balances.old-1.csv"
    assert aside.read_bytes() == old.encode()
    assert table.records.set_aside == [(data / "balances.csv", aside)]


def test_a_whole_file_is_appended_to(table):
    record_a_run(table, [0], [100])
    record_a_run(table, [0, 1], [100, 84])
    assert table.records.set_aside == []
    assert [row[0] for row in read_rows(table.records.balances_file)[1:]] == ["1", "2", "2"]


@pytest.mark.parametrize("relative, owned", [
    ("records.csv", True), ("balances.csv", True), ("records.old-3.csv", True), ("outbox/x.eml", True),
    ("page/index.html", True), ("appdata/Quillmoor_Roulette/form_data.txt", True), ("", True),
    ("report.html", False), ("records.csv.html", False), ("other/records.csv", False),
])
def test_the_host_s_own_files_are_known(tmp_path, relative, owned):
    data = tmp_path / "data"
    assert (host_records.host_owned(data / relative, data) is not None) == owned


def test_a_link_to_a_host_file_is_the_host_s_file(tmp_path):
    data = tmp_path / "data"
    data.mkdir()
    (tmp_path / "link.html").symlink_to(data / "records.csv")
    assert "records.csv" in host_records.host_owned(tmp_path / "link.html", data)


@pytest.mark.parametrize("record", [RECORD[:8], RECORD + ["extra"]])
def test_a_run_record_has_nine_values(table, record):
    with pytest.raises(ValueError, match="nine|9"):
        table.save_data(record)
    assert not table.records.records_file.exists()


def test_the_report_is_an_rfc_5322_message_in_the_outbox(make_table, tmp_path):
    table = make_table(clock=VirtualClock(1_741_176_000.0))  # 5 March 2025, 12:00 UTC
    path = report(table)
    assert path.parent == tmp_path / "host-data" / "outbox" and path.suffix == ".eml"
    raw = path.read_bytes()
    assert b"\r\n" in raw and b"\n" not in raw.replace(b"\r\n", b"")  # CRLF line ends
    message = read_message(path)
    assert message["From"] == "support@didired.example"
    assert message["To"] == "player@example.org"
    assert message["Subject"] == f"Didired report: Won at {CASINO}, {TABLE}"
    assert email.utils.parsedate_to_datetime(message["Date"]).timestamp() == 1_741_176_000.0
    assert message["Message-ID"].startswith("<") and message["Message-ID"].endswith(">")
    body = message.get_content()
    for line in ("Didired finished a run: Won.", "Base unit:        0.1",
                 "Initial balance:  100", "Final balance:    110.6", "Profit:           10.6",
                 "Goal:             10", "Time played:      0:08:31", "Currency:         EUR"):
        assert line in body


def test_every_report_gets_its_own_file(table):
    paths = [report(table) for _ in range(3)]
    assert len(set(paths)) == 3
    assert all(read_message(path)["To"] == "player@example.org" for path in paths)


def test_the_report_is_on_the_disk_before_it_takes_its_name(table, monkeypatch):
    # The report is the mark of a mailed run (the mail-due mark goes once it
    # is written): after a power cut it must not be there empty.
    synced = []
    real_fsync = os.fsync

    def fsync(fd):
        synced.append(os.fstat(fd).st_size)
        real_fsync(fd)

    monkeypatch.setattr(os, "fsync", fsync)
    path = report(table)
    assert path.stat().st_size in synced


@pytest.mark.parametrize("casino, table_name", [
    ("../../escape", "../up"), ("/etc/passwd", "C:\\Windows\\x"), ("..", "."), ("", "con"), ("a" * 500, "\x00\t"),
])
def test_names_from_the_table_cannot_lead_the_report_out_of_the_outbox(table, casino, table_name):
    path = report(table, casino=casino, table=table_name)
    assert path.parent == table.records.outbox
    assert path.resolve().parent == table.records.outbox.resolve()
    assert list(table.records.outbox.iterdir()) == [path]


@pytest.mark.parametrize("text, name", [
    ("stand-in casino", "stand-in_casino"), ("../../x", "x"), ("a/b\\c:d", "a_b_c_d"), ("...", "unnamed"),
    ("Zürich 1", "Z_rich_1"),
])
def test_safe_name_keeps_only_plain_characters(text, name):
    assert safe_name(text) == name


@pytest.mark.parametrize("field", ["to_addr", "from_addr", "result"])
def test_line_breaks_cannot_smuggle_headers_into_the_report(table, field):
    with pytest.raises(ValueError):
        report(table, **{field: "x@example.org\r\nBcc: eve@example.org"})
    assert not table.records.outbox.exists() or not any(table.records.outbox.iterdir())


def test_records_stay_in_the_stand_in_s_own_folder(monkeypatch, tmp_path):
    monkeypatch.delenv("DIDIRED_STANDIN_DATA", raising=False)
    monkeypatch.setenv("APPDATA", str(tmp_path / "appdata"))
    project = pathlib.Path(host_records.__file__).resolve().parents[2]
    assert HostRecords().data_dir == project / "var" / "host-data"
    monkeypatch.setenv("DIDIRED_STANDIN_DATA", str(tmp_path / "elsewhere"))
    records = HostRecords()
    records.save_balance([0, 1])
    records.save_balance([100, 84])
    assert (tmp_path / "elsewhere" / "balances.csv").exists()
    assert not (tmp_path / "appdata").exists()


def test_the_record_is_a_named_host_record_and_other_lengths_are_refused(tmp_path):
    record = host_records.HostRecord.of(RECORD)
    assert (record.result, record.balance, record.total_time) == ("Won", 110.6, "0:08:31")
    assert host_records.RECORD_FIELDS == ("run", *host_records.HostRecord._fields)
    with pytest.raises(ValueError, match="a run record has 9 values"):
        HostRecords(tmp_path).save_data(RECORD[:-1])
    assert not (tmp_path / host_records.RECORDS_FILE).exists()


@pytest.mark.parametrize("name, fields", [(host_records.RECORDS_FILE, host_records.RECORD_FIELDS),
                                          (host_records.BALANCES_FILE, host_records.BALANCE_FIELDS)])
def test_a_link_in_place_of_a_records_file_is_never_written_through(tmp_path, name, fields):
    # A file of the records' own format behind the link: not set aside, so
    # the append meets the link itself.
    mine = ",".join(fields) + "\r\n"
    victim = tmp_path / "victim.csv"
    victim.write_bytes(mine.encode())
    data = tmp_path / "data"
    data.mkdir()
    (data / name).symlink_to(victim)
    host = HostRecords(data)
    with pytest.raises(OSError):
        host.save_balance([0, 1])
        host.save_balance([100, 101])
        host.save_data(RECORD)
    assert victim.read_bytes() == mine.encode()


def test_the_folders_the_records_make_are_private(tmp_path, monkeypatch):
    import os

    monkeypatch.setattr(os, "umask", os.umask)
    old = os.umask(0o022)
    try:
        host = HostRecords(tmp_path / "made" / "data")
        host.save_balance([0])
        host.save_balance([100])
        report(host)
    finally:
        os.umask(old)
    for folder in (tmp_path / "made", tmp_path / "made" / "data", tmp_path / "made" / "data" / "outbox"):
        assert folder.stat().st_mode & 0o077 == 0, folder
