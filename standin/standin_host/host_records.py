"""The host's records of a run: statistics and summary rows in CSV files,
and the report e-mail as an RFC 5322 message in an outbox folder.

Both CSV files have a header and a fixed set of columns, the same for every
run: records.csv one row per run (its number first, then the nine values of
the run's record); balances.csv the run's statistics in long form, one row
per point (run, spin, balance). A run gets the next number after the last
one in either file when it hands over its first list; the process holds
the data folder's lock (writer_lock) while it writes, so no other writer
gives a number at the same time. A file found in another format is set
aside (renamed, never overwritten) before the first row is appended; a file
whose last line was cut (a writer killed in the middle of a line) is cut
back to its last whole line.

Every write is whole or not at all: an append that fails is cut off again,
and a run whose record cannot be appended has its balance points cut off
too, so that both files hold the same runs; the error (NotRecorded) names
the file, the run and the cause. The e-mail is written to a temporary file
in the outbox and renamed into place. While a run's e-mail is due, the file
.mail-due names the run: a process killed between the record and the
e-mail leaves it behind, and the next writer tells of it (unmailed_run).

Everything goes under one data folder of the stand-in's own, never the
user's real host data (no APPDATA): the folder a table is given, else
project_paths.default_data_dir() (DIDIRED_STANDIN_DATA, or <project>/var/host-data
in a source tree). Folders are made only when something is written.
"""

import csv
import datetime
import errno
import io
import itertools
import email.message
import email.policy
import email.utils
import os
import pathlib
import re
import typing
import uuid

from . import safe_files
from .project_paths import default_data_dir

BALANCES_FILE = "balances.csv"
RECORDS_FILE = "records.csv"
OUTBOX_DIR = "outbox"
MAIL_DUE_FILE = ".mail-due"

_CAUSES = {errno.ENOSPC: "no space left on the device", errno.EDQUOT: "the disk quota is used up",
           errno.EFBIG: "the file is too large", errno.EIO: "an input/output error",
           errno.EROFS: "the file system is read-only", errno.EACCES: "permission denied",
           errno.EPERM: "the operation is not permitted"}


class NotRecorded(OSError):
    """A host file could not be written: its message names the file (within
    the data folder), the run and the cause, in one line."""

    def __init__(self, message, cause):
        super().__init__(getattr(cause, "errno", None) or errno.EIO, message)
        self.message = message

    def __str__(self):
        return self.message


def cause_text(error):
    """What went wrong, in a few words, for an error of the system (or the
    interrupt that cut a write off)."""
    if isinstance(error, KeyboardInterrupt):
        return "interrupted"
    number = getattr(error, "errno", None)
    if number in _CAUSES:
        return _CAUSES[number]
    text = getattr(error, "strerror", None) or str(error) or type(error).__name__
    return text[:1].lower() + text[1:]

class HostRecord(typing.NamedTuple):
    """The summary the strategy hands to the host at a run's end
    (Rotaplay.save_data): nine values, in this order."""

    date: object
    casino: object
    strategy: object
    base_unit: object
    initial_balance: object
    goal: object
    balance: object
    result: object
    total_time: object

    @classmethod
    def of(cls, values):
        """The record of the nine values the strategy handed over;
        ValueError for any other number of values."""
        values = tuple(values)
        if len(values) != len(cls._fields):
            raise ValueError(f"a run record has {len(cls._fields)} values ({', '.join(cls._fields)}), "
                             f"not {len(values)}")
        return cls(*values)


BALANCE_FIELDS = ("run", "spin", "balance")
RECORD_FIELDS = ("run", *HostRecord._fields)


def safe_name(text, fallback="unnamed", limit=40):
    """A piece of a file name made from untrusted text (a casino or table
    name): letters, digits, "-" and "_" only, so no separator, no "..",
    no drive letter; `fallback` when nothing is left."""
    cleaned = re.sub(r"[^A-Za-z0-9_-]+", "_", str(text)).strip("_")[:limit]
    return cleaned or fallback


class FileMemory:
    """What the records last wrote to their files, kept so that the next
    run need not read them again: per file, its last run number and the
    file as it was right after that write (device, inode, size and
    modification time). A file no longer exactly so (another writer, an
    editor, a replacement, a link in its place) is read and checked again
    as when first met. One memory can serve the HostRecords of many runs (the runs
    of one job, each at a table of its own)."""

    def __init__(self):
        self._files = {}

    def last_run(self, path, changed=None):
        """The run number of the file's last row, when the file is as it
        was written last; else None, after calling changed(path) when the
        file is no longer as it was written."""
        known = self._files.get(path)
        if known is None:
            return None
        try:
            info = os.lstat(path)
        except OSError:
            info = None
        if info is None or _written_state(info) != known[0]:
            del self._files[path]
            if changed is not None:
                changed(path)
            return None
        return known[1]

    def wrote(self, path, info, last_run):
        self._files[path] = (_written_state(info), last_run)

    def forget(self, path):
        self._files.pop(path, None)


def _written_state(info):
    return info.st_dev, info.st_ino, info.st_size, info.st_mtime_ns


class HostRecords:
    """Writes the records under `data_dir`; `clock` dates the e-mails;
    `memory` a FileMemory to share with other HostRecords (else one of its
    own)."""

    def __init__(self, data_dir=None, clock=None, memory=None):
        self.data_dir = pathlib.Path(data_dir) if data_dir is not None else default_data_dir()
        self.clock = clock
        self.memory = memory if memory is not None else FileMemory()
        self.run = None  # the number of the run being recorded
        self.last_run = None  # the number of the run recorded last
        self.mail_due = True  # whether a run's e-mail follows its record (.mail-due meanwhile)
        self._points_from = None  # balances.csv's size before the run's points, until its record is in
        self.set_aside = []  # (file in another format, where it went)
        self._spins = None  # the run's spin numbers, until its balances come
        self._checked = set()

    @property
    def data_dir(self):
        return self._data_dir

    @data_dir.setter
    def data_dir(self, folder):
        # The paths made once: a run looks them up many times (a Path
        # keeps its hash once it has made it).
        self._data_dir = folder
        self._balances_file, self._records_file = folder / BALANCES_FILE, folder / RECORDS_FILE

    @property
    def balances_file(self):
        return self._balances_file

    @property
    def records_file(self):
        return self._records_file

    @property
    def outbox(self):
        return self.data_dir / OUTBOX_DIR

    def save_balance(self, values):
        """The run hands over its spin numbers, then its balances: once both
        are here they are written as (run, spin, balance) rows."""
        values = list(values)
        if self._spins is None:
            self._start_run()
            self._spins = values
            return
        self._write_points(self._spins, values)
        self._spins = None

    def save_data(self, record):
        """Appends a run's nine-value summary, after its number, to the
        records file (under a header line when the file is new). When it
        cannot be, the run's balance points are cut off again and
        NotRecorded tells why."""
        row = list(HostRecord.of(record))
        if self._spins is not None:  # spin numbers without balances: kept all the same
            self._write_points(self._spins, [])
            self._spins = None
        run = self.run if self.run is not None else self._start_run()
        try:
            self._append_rows(self.records_file, [[run] + row], RECORD_FIELDS)
        except BaseException as error:
            self._cut_points()
            self.run = None
            if isinstance(error, OSError):
                raise self._not_recorded(self.records_file, run, error) from error
            raise
        self.run, self.last_run, self._points_from = None, run, None
        if self.mail_due:
            self._mark_mail_due(run)

    def _start_run(self):
        self.run = max(self._last_run(self.records_file), self._last_run(self.balances_file)) + 1
        return self.run

    def _write_points(self, spins, balances):
        points = itertools.zip_longest(spins, balances, fillvalue="")
        try:
            size = self._append_rows(self.balances_file, [[self.run, spin, balance] for spin, balance in points],
                                     BALANCE_FIELDS)
        except OSError as error:
            run, self.run = self.run, None
            raise self._not_recorded(self.balances_file, run, error) from error
        if self._points_from is None:
            self._points_from = size

    def _cut_points(self):
        """Takes the balance points of a run whose record failed off again."""
        size, self._points_from = self._points_from, None
        if size is None:
            return
        self.memory.forget(self.balances_file)
        self._checked.discard(self.balances_file)
        try:
            safe_files.cut_file(self.balances_file, size)
        except OSError:
            pass  # the record's own error is the one to tell

    def _not_recorded(self, path, run, error, what="was not recorded"):
        name = path.relative_to(self.data_dir).as_posix() if path.is_relative_to(self.data_dir) else str(path)
        return NotRecorded(f"{name}: {cause_text(error)}; run {run} {what}", error)

    def _mark_mail_due(self, run):
        try:
            safe_files.write_file(self.data_dir / MAIL_DUE_FILE, f"{run}\n".encode("ascii"), fsync=False)
        except OSError:
            pass  # a hint only: the e-mail itself tells whether it was written

    def _mail_sent(self):
        try:
            os.unlink(self.data_dir / MAIL_DUE_FILE)
        except OSError:
            pass

    def _last_run(self, path):
        """The run number of the file's last row (0 for none)."""
        known = self.memory.last_run(path, self._checked.discard)
        if known is not None:
            return known
        self._check_format(path, BALANCE_FIELDS if path == self.balances_file else RECORD_FIELDS)
        try:
            with open(path, "rb") as file:
                file.seek(0, os.SEEK_END)
                size = file.tell()
                file.seek(max(0, size - 4096))
                tail = file.read().decode("utf-8", errors="replace")
        except FileNotFoundError:
            return 0
        for line in reversed(tail.splitlines()):
            first = line.split(",", 1)[0]
            if first.isdigit():
                return int(first)
        return 0

    def _check_format(self, path, header):
        """Cuts a file of this format back to its last whole line when its
        last line has no line end (a writer killed in the middle of it:
        appending would glue the next row onto the cut one, and setting the
        file aside would give its last run's number again). Sets the file
        aside when it is not in this format (an older layout, something else
        by that name, or a last line that is not a row of it)."""
        if path in self._checked:
            return
        try:
            with open(path, newline="", encoding="utf-8", errors="replace") as file:
                first = next(csv.reader(file), None)
        except FileNotFoundError:
            first = None
        if first == list(header):
            whole = _whole_size(path)
            if whole is not None:
                self.memory.forget(path)
                safe_files.cut_file(path, whole)
        if first is not None and (first != list(header) or _last_line_cut(path, len(header))):
            for number in itertools.count(1):
                aside = path.with_name(f"{path.stem}.old-{number}{path.suffix}")
                if not aside.exists():
                    break
            path.rename(aside)
            self.set_aside.append((path, aside))
        self._checked.add(path)

    def send_email(self, casino, table, to_addr, result, currency, base_unit, initial_balance, balance, goal,
                   total_time, strategy_name, *, from_addr):
        """Writes the run's report as an .eml file into the outbox and
        returns its path. Header values with line breaks are refused by the
        email package (no header injection). The file is on the disk before
        it takes its name: it is what tells a mailed run once the mail-due
        mark is gone."""
        message = email.message.EmailMessage()
        message["From"] = str(from_addr)
        message["To"] = str(to_addr)
        message["Subject"] = f"{strategy_name} report: {result} at {casino}, {table}"
        message["Date"] = email.utils.format_datetime(self._now())
        # Not email.utils.make_msgid: it draws from the shared `random` generator.
        message["Message-ID"] = f"<{uuid.uuid4().hex}@didired-standin.invalid>"
        message.set_content(_report_text(casino, table, result, currency, base_unit, initial_balance, balance, goal,
                                         total_time, strategy_name))
        run = self.last_run
        stem = f"{self._now():%Y%m%d-%H%M%S}-{safe_name(casino)}-{safe_name(table)}"
        data = message.as_bytes(policy=email.policy.SMTP)
        path = self.outbox / f"{stem}.eml"
        try:
            safe_files.make_private_folder(self.outbox)
            for sequence in range(1, 10_000):
                path = self.outbox / f"{stem}-{sequence:03d}.eml"
                if os.path.lexists(path):
                    continue  # taken (the folder's one writer: no other takes a name meanwhile)
                try:
                    safe_files.write_new_file(path, data, mode=0o644, fsync=True)
                except FileExistsError:
                    if os.path.lexists(path):
                        continue
                    raise
                self._mail_sent()
                return path
            raise FileExistsError(errno.EEXIST, f"too many reports named {stem}", str(self.outbox))
        except OSError as error:
            raise self._not_recorded(path, run, error, "was recorded without its report e-mail") from error

    def _append_rows(self, path, rows, header):
        """Appends the rows (after the header when the file is new or
        empty) in one write, whole or not at all, and returns the size the
        file had before them (0 for a new file: its header goes with the
        first rows). Never through a link: a link in the file's
        place is an error, and nothing is written. A file the memory knows
        as written last is neither checked nor looked at again; one changed
        since is checked again."""
        last_run = self.memory.last_run(path, self._checked.discard)
        if last_run is None:
            safe_files.make_private_folder(path.parent)
            self._check_format(path, header)
            new = not os.path.lexists(path) or os.lstat(path).st_size == 0
        else:
            new = False  # it holds at least its header
        text = io.StringIO(newline="")
        writer = csv.writer(text)
        if new:
            writer.writerow(header)
        writer.writerows(rows)
        if rows:
            last_run = rows[-1][0]
        elif new:
            last_run = 0
        self.memory.forget(path)
        size = safe_files.append_to_file(path, text.getvalue().encode("utf-8"), mode=0o644)
        if last_run is not None:
            self.memory.wrote(path, os.lstat(path), last_run)
        return size if not new else 0

    def _now(self):
        seconds = self.clock.time() if self.clock is not None else datetime.datetime.now().timestamp()
        return datetime.datetime.fromtimestamp(seconds, datetime.timezone.utc)


def _whole_size(path):
    """The size of the file up to the end of its last whole line when its
    last line has no line end; None when it ends with one (or is empty)."""
    with open(path, "rb") as file:
        file.seek(0, os.SEEK_END)
        size = file.tell()
        if size == 0:
            return None
        file.seek(size - 1)
        if file.read(1) == b"\n":
            return None
        end = size
        while end > 0:
            start = max(0, end - 65536)
            file.seek(start)
            chunk = file.read(end - start)
            at = chunk.rfind(b"\n")
            if at >= 0:
                return start + at + 1
            end = start
        return 0


def unmailed_run(data_dir):
    """At a writer's start, under the folder's lock: the number of a run
    recorded without its report e-mail (its process was killed between the
    record and the e-mail), or None. It is told once: the mark goes, and
    so do the temporary files of e-mails that were being written."""
    data = pathlib.Path(data_dir)
    mark = data / MAIL_DUE_FILE
    try:
        text = safe_files.read_regular_file(mark).decode("ascii", "replace").strip()
    except OSError:
        text = None
    run = int(text) if text and text.isdigit() else None
    for path in (mark, *_temporary_mails(data / OUTBOX_DIR)):
        try:
            if os.path.lexists(path):
                os.unlink(path)
        except OSError:
            pass
    return run


def _temporary_mails(outbox):
    """The temporary files of e-mails in the outbox (safe_files.temporary_name
    of an .eml): only those, never a file of the user's."""
    try:
        names = os.listdir(outbox)
    except OSError:
        return []
    pattern = re.compile(r"\..+\.eml\.[0-9a-f]{12}\.tmp")
    return [outbox / name for name in names if pattern.fullmatch(name)]


def _last_line_cut(path, fields):
    """True when the file's last line has no line end, or is not a row of
    `fields` values."""
    with open(path, "rb") as file:
        file.seek(0, os.SEEK_END)
        size = file.tell()
        file.seek(max(0, size - 4096))
        tail = file.read()
    if not tail.endswith(b"\n"):
        return True
    lines = tail.splitlines()
    last = lines[-1].decode("utf-8", errors="replace") if lines else ""
    row = next(csv.reader([last]), [])
    return len(row) != fields


def host_owned(path, data_dir=None):
    """What of the host's own `path` is (a line's worth, e.g. "the host's
    records file records.csv"), or None when it is none of its files: the
    records, balances and their set-aside copies, anything in the outbox,
    the page's folder or the host's application data (where form_data.txt
    goes), or the data folder itself. Links are followed."""
    data = pathlib.Path(data_dir if data_dir is not None else default_data_dir()).resolve()
    target = pathlib.Path(path).resolve()
    if target == data:
        return "the host's data folder itself"
    if target.parent == data:
        for name in (RECORDS_FILE, BALANCES_FILE):
            stem, suffix = os.path.splitext(name)
            if target.name == name:
                return f"the host's file {name}"
            if re.fullmatch(rf"{re.escape(stem)}\.old-[0-9]+{re.escape(suffix)}", target.name):
                return f"a set-aside copy of the host's file {name}"
    owned = [(data / OUTBOX_DIR, "the host's outbox"), (data / "page", "the host's page folder"),
             (data / "appdata", "the host's application data (form_data.txt)")]
    appdata = os.environ.get("APPDATA")
    if appdata:
        owned.append((pathlib.Path(appdata).resolve() / "Quillmoor_Roulette",
                      "the host's application data (form_data.txt)"))
    for folder, what in owned:
        if target == folder or folder in target.parents:
            return f"in {what}"
    return None


def _report_text(casino, table, result, currency, base_unit, initial_balance, balance, goal, total_time,
                 strategy_name):
    lines = [
        f"{strategy_name} finished a run: {result}.",
        "",
        f"Casino:           {casino}",
        f"Table:            {table}",
        f"Currency:         {currency}",
        f"Base unit:        {base_unit}",
        f"Initial balance:  {initial_balance}",
        f"Final balance:    {balance}",
    ]
    try:
        lines.append(f"Profit:           {round(balance - initial_balance, 2)}")
    except TypeError:
        pass  # figures that are not numbers are reported as they are
    lines += [
        f"Goal:             {goal}",
        f"Time played:      {total_time}",
    ]
    return "\n".join(lines) + "\n"
