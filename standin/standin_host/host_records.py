"""The host's records of a run: statistics and summary rows in CSV files,
and the report e-mail as an RFC 5322 message in an outbox folder.

Everything goes under one data folder of the stand-in's own, never the
user's real host data (no APPDATA): by default <project>/var/host-data
(ignored by git), or the folder in DIDIRED_STANDIN_DATA, or the one a
table is given. Folders are made only when something is written.
"""

import csv
import datetime
import email.message
import email.policy
import email.utils
import os
import pathlib
import re
import uuid

PROJECT_DIR = pathlib.Path(__file__).resolve().parents[2]

BALANCES_FILE = "balances.csv"
RECORDS_FILE = "records.csv"
OUTBOX_DIR = "outbox"

RECORD_FIELDS = ("date", "casino", "strategy", "base_unit", "initial_balance", "goal", "balance", "result",
                 "total_time")


def default_data_dir():
    configured = os.environ.get("DIDIRED_STANDIN_DATA")
    return pathlib.Path(configured) if configured else PROJECT_DIR / "var" / "host-data"


def safe_name(text, fallback="unnamed", limit=40):
    """A piece of a file name made from untrusted text (a casino or table
    name): letters, digits, "-" and "_" only, so no separator, no "..",
    no drive letter; `fallback` when nothing is left."""
    cleaned = re.sub(r"[^A-Za-z0-9_-]+", "_", str(text)).strip("_")[:limit]
    return cleaned or fallback


class HostRecords:
    """Writes the records under `data_dir`; `clock` dates the e-mails."""

    def __init__(self, data_dir=None, clock=None):
        self.data_dir = pathlib.Path(data_dir) if data_dir is not None else default_data_dir()
        self.clock = clock

    @property
    def balances_file(self):
        return self.data_dir / BALANCES_FILE

    @property
    def records_file(self):
        return self.data_dir / RECORDS_FILE

    @property
    def outbox(self):
        return self.data_dir / OUTBOX_DIR

    def save_balance(self, values):
        """Appends one row: a run's spin numbers or its balances."""
        self._append_row(self.balances_file, list(values))

    def save_data(self, record):
        """Appends a run's nine-value summary to the records file (under a
        header line when the file is new)."""
        row = list(record)
        if len(row) != len(RECORD_FIELDS):
            raise ValueError(f"a run record has {len(RECORD_FIELDS)} values ({', '.join(RECORD_FIELDS)}), "
                             f"not {len(row)}")
        self._append_row(self.records_file, row, header=RECORD_FIELDS)

    def send_email(self, casino, table, to_addr, result, currency, base_unit, initial_balance, balance, goal,
                   total_time, strategy_name, *, from_addr):
        """Writes the run's report as an .eml file into the outbox and
        returns its path. Header values with line breaks are refused by the
        email package (no header injection)."""
        message = email.message.EmailMessage()
        message["From"] = str(from_addr)
        message["To"] = str(to_addr)
        message["Subject"] = f"{strategy_name} report: {result} at {casino}, {table}"
        message["Date"] = email.utils.format_datetime(self._now())
        # Not email.utils.make_msgid: it draws from the shared `random` generator.
        message["Message-ID"] = f"<{uuid.uuid4().hex}@didired-standin.invalid>"
        message.set_content(_report_text(casino, table, result, currency, base_unit, initial_balance, balance, goal,
                                         total_time, strategy_name))
        self.outbox.mkdir(parents=True, exist_ok=True)
        stem = f"{self._now():%Y%m%d-%H%M%S}-{safe_name(casino)}-{safe_name(table)}"
        data = message.as_bytes(policy=email.policy.SMTP)
        for sequence in range(1, 10_000):
            path = self.outbox / f"{stem}-{sequence:03d}.eml"
            try:
                with open(path, "xb") as file:
                    file.write(data)
            except FileExistsError:
                continue
            return path
        raise FileExistsError(f"too many reports named {stem} in {self.outbox}")

    def _append_row(self, path, row, header=None):
        path.parent.mkdir(parents=True, exist_ok=True)
        new = not path.exists() or path.stat().st_size == 0
        with open(path, "a", newline="", encoding="utf-8") as file:
            writer = csv.writer(file)
            if header and new:
                writer.writerow(header)
            writer.writerow(row)

    def _now(self):
        seconds = self.clock.time() if self.clock is not None else datetime.datetime.now().timestamp()
        return datetime.datetime.fromtimestamp(seconds, datetime.timezone.utc)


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
