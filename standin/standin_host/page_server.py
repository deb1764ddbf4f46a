"""The stand-in host's user interface: its page in a browser, served on
127.0.0.1, with a Start button that plays Didired at the simulated table.

The page is the sample host page after Panelgraft's own install run: at each
start the pristine sample page is copied into <data>/page/ and a child
interpreter imports Panelgraft there with sys._MEIPASS pointing at it, as a
packaged host that unpacks fresh copies of its files would. The server adds
the stand-in host's own panel and script (standin_host/page/) when it sends
index.html; the installed files themselves carry only Panelgraft's edits.

Start posts the form to /start. A valid form is saved as JSON to
form_data.txt under $APPDATA/Quillmoor_Roulette, as the real host saves it,
and Didired_Strategy starts with `number` 0 in a child process
(standin_host.page_run), on the table's virtual clock; the run reads the
file and empties it. The page polls /status for the run's figures and its
outcome, and links to the report at /report. Stop posts to /stop. Whoever
drives the host (the main job) adds to a run through its hooks
(page_run.RunHooks: the figures of the strategy's bet, the exact odds, the
report); the stand-in alone adds nothing. A run that hangs or crashes ends only its own process: the page
shows it failed, and the server goes on.

One writer per data folder: the server holds the data folder's lock
(standin_host.writer_lock, the main job's own) from its start, and its runs
through it; the form data folder's from its first Start. A second writer
(another server, a main job) is told who holds the folder and ends. The
folders and files follow the one folder rule (standin_host.folder_rules):
nothing another user may write or own, no links. Files are written through
a temporary file in the same folder and moved into place, never through a
link, and only regular files are served (standin_host.safe_files).
Every connection has a deadline, at most MAX_CONNECTIONS are served at once
(the next ones are answered 503) and the listening queue holds
REQUEST_QUEUE_SIZE.

Only the page that this process served can act: every request must name
this server in Host, and a POST must come from its origin and carry the
token that the served page holds.

    python -m standin_host.page_server [--port N] [--no-browser] [--seed S]
"""

import argparse
import collections
import contextlib
import errno
import hmac
import importlib.util
import io
import json
import math
import os
import pathlib
import re
import secrets
import signal
import socket
import subprocess
import sys
import threading
import time
import traceback
import urllib.parse
import webbrowser
import http.server

from . import folder_rules, page_run, safe_files, writer_lock
from .chip_breakdown import break_into_chips
from .host_records import OUTBOX_DIR, default_data_dir, unmailed_run
from .project_paths import SAMPLE_PAGE
from .money import to_cents
from .page_run import CASINO, CURRENCY, TABLE, TO_ADDR, VERSION  # noqa: F401 - the run's names, for its callers
from .simulated_table import DEFAULT_CHIPS, DEFAULT_STAKE_LIMIT
from .virtual_clock import clock_datetime  # noqa: F401 - the page run's dates, for the tests that play its runs

PAGE_FILES = ("index.html", "scripts.js", "styles.css")
ASSETS = pathlib.Path(__file__).resolve().parent / "page"
LOCK_FILE = writer_lock.LOCK_FILE
HOLDER = "the page server"
FORM_FILE = "form_data.txt"

DEFAULT_PORT = 8765

# The form's fields that Panelgraft added, spelled as the strategy reads them.
OPTION_KEY = "option_menu_zeruviv_your_option"
SCAN_KEY = "option_menu_zeruviv_your_scan"
STRATEGY_KEY = "option_menu_strategy"

# The stand-in host's own bounds, for a server given no rule set: a wait of
# n misses in a row costs about (37/19)**n spins per bet, and a goal of k
# base units takes some thousand spins per hundred units.
MAX_WAIT = 10
MAX_GOAL_UNITS = 10_000
MAX_BALANCE = 1_000_000
# What any form must keep to, rule set or not: the largest amount the table
# keeps, and digits enough for any wait count a run could play.
LARGEST_AMOUNT = 10**9
WAIT_DIGITS = 6
MAX_BODY = 64 * 1024

# The connections: seconds a client has to send its whole request (and for
# each write of the answer), how many are served at once, and the queue of
# connections not yet taken.
IDLE_TIMEOUT = 10.0
MAX_CONNECTIONS = 64
REQUEST_QUEUE_SIZE = 128
# Seconds a connection turned away keeps its 503 answer open to the client.
TURNED_AWAY_SECONDS = 1.0
# Seconds a run has to stop by itself before its process is ended.
STOP_GRACE = 1.0


class PageError(Exception):
    """What keeps the page from being served, in one line."""


# -- the page ------------------------------------------------------------------

def appdata_folder():
    """The host's data folder: $APPDATA/Quillmoor_Roulette. The stand-in
    host sets APPDATA to <data>/appdata when it is unset, so that the run,
    which reads the variable itself, finds the same folder."""
    return pathlib.Path(os.environ["APPDATA"]) / "Quillmoor_Roulette"


def install_page(folder):
    """Copies the pristine sample page into `folder` (a private folder; a
    link in place of a file is replaced, never written through) and lets
    Panelgraft's install run edit it there, in a child interpreter with
    sys._MEIPASS set to `folder`. Returns the folder; PageError when the
    install run fails or leaves the page without the strategy's controls."""
    spec = importlib.util.find_spec("Panelgraft")
    if spec is None or not spec.origin:
        raise PageError("the module Panelgraft is not built (run ./tools/build)")
    folder = pathlib.Path(folder)
    safe_files.make_private_folder(folder)
    problem = folder_rules.inner_folder_problem(folder, "the page folder")
    if problem:
        raise PageError(problem)
    for name in PAGE_FILES:
        safe_files.write_file(folder / name, (SAMPLE_PAGE / name).read_bytes(), mode=0o644)
    script = (f"import sys\nsys._MEIPASS = {str(folder)!r}\n"
              f"sys.path.insert(0, {os.path.dirname(spec.origin)!r})\nimport Panelgraft\n")
    try:
        finished = subprocess.run([sys.executable, "-c", script], cwd=folder, capture_output=True, text=True,
                                  timeout=120)
    except (OSError, subprocess.SubprocessError) as error:
        raise PageError(f"could not run Panelgraft's install run: {error}") from None
    said = (finished.stdout + finished.stderr).strip().splitlines()
    if finished.returncode != 0 or said:
        raise PageError("Panelgraft's install run failed: " + (said[-1] if said else f"exit {finished.returncode}"))
    try:
        html = safe_files.read_regular_file(folder / "index.html").decode("utf-8")
        script_text = safe_files.read_regular_file(folder / "scripts.js").decode("utf-8")
    except (OSError, UnicodeDecodeError) as error:
        raise PageError(f"Panelgraft's install run left {folder} without a readable page: {error}") from None
    if 'value="Didired"' not in html or f'id="{SCAN_KEY}"' not in html or "toggleDidiredOptions" not in script_text:
        raise PageError(f"Panelgraft's install run left {folder} without the strategy's controls")
    return folder


def host_page(installed_html, token):
    """index.html as the stand-in host sends it: the installed page with the
    stand-in's stylesheet, token, panel and script added."""
    panel = (ASSETS / "panel.html").read_text(encoding="utf-8")
    head = (f'    <meta name="didired-token" content="{token}">\n'
            '    <link rel="stylesheet" href="/standin/host.css">\n')
    html = _insert_before(installed_html, "</head>", head)
    html = _insert_before(html, "</main>", panel)
    return _insert_before(html, "</body>", '    <script src="/standin/host.js"></script>\n')


def page_progressions(installed_html):
    """The progressions the installed page's menu offers, as (value, label)
    pairs in its order: what the host's form can hold in OPTION_KEY."""
    menu = re.search(r'<select id="%s"[^>]*>(.*?)</select>' % OPTION_KEY, installed_html, re.S)
    if menu is None:
        return ()
    return tuple((value, label.strip()) for value, label in
                 re.findall(r'<option value="([^"]+)"[^>]*>([^<]*)</option>', menu.group(1)))


def _insert_before(text, marker, addition):
    at = text.rfind(marker)
    return text + addition if at < 0 else text[:at] + addition + text[at:]


# -- the form ------------------------------------------------------------------

def parse_amount(value, what, largest=MAX_BALANCE):
    """A money setting as the host hands it to the strategy: an int for a
    whole number, a float otherwise, at most `largest`. ValueError with the
    reason."""
    if value is None or (isinstance(value, str) and not value.strip()):
        raise ValueError(f"{what} is missing")
    if isinstance(value, bool) or not isinstance(value, (int, float, str)):
        raise ValueError(f"{what} must be a number, not {_shown(value)}")
    if isinstance(value, str):
        text = value.strip()
        if len(text) > 20 or not re.fullmatch(r"[+-]?(?:[0-9]+\.?[0-9]*|\.[0-9]+)", text):
            raise ValueError(f"{what} must be a plain decimal number, not {_shown(value)}")
        value = float(text) if "." in text else int(text)
    if isinstance(value, int) and abs(value) > largest:
        raise ValueError(f"{what} may be at most {largest}")
    if not math.isfinite(value) or abs(value) > largest:
        raise ValueError(f"{what} must be a finite number up to {largest}")
    if value <= 0:
        raise ValueError(f"{what} must be above 0")
    try:
        to_cents(value)
    except ValueError:
        raise ValueError(f"{what} must be a whole number of cents") from None
    return value


def validate(form, balance, chips=DEFAULT_CHIPS, rules=None, table_limit=DEFAULT_STAKE_LIMIT, progressions=None):
    """Checks a Start request: the form's values (a JSON object of texts, as
    the page's FormData gives them) and the simulated table's balance.
    Returns (settings, []) for a form the stand-in host plays, or
    (None, [messages]) otherwise.

    Every form must be well made: texts, Didired, a progression, a wait
    count of at most WAIT_DIGITS digits, amounts in whole cents up to
    LARGEST_AMOUNT, and a progression the page's menu offers
    (`progressions`: page_progressions of the installed page; None takes
    any chosen one). What can be played is then the rule set's to say:
    rules(base_unit=, balance=, goal=, max_loss=, progression=, wait=,
    table_limit=, chips=) gives every reason why not ([] when it can be).
    Without one the stand-in host's own bounds apply (MAX_WAIT,
    MAX_BALANCE, MAX_GOAL_UNITS, a base unit the chips make)."""
    if not isinstance(form, dict) or not all(isinstance(key, str) and isinstance(value, str)
                                             for key, value in form.items()):
        return None, ["the form must be an object of texts"]
    if form.get(STRATEGY_KEY) != "Didired":
        return None, ["the stand-in host plays only Didired: choose Didired in the strategy menu"]
    own = rules is None
    problems = []
    option = form.get(OPTION_KEY)
    offered = None if progressions is None else [value for value, _ in progressions]
    if not option or (offered is not None and option not in offered):
        labels = " or ".join(label for _, label in progressions or ())
        problems.append(f"choose a betting progression ({labels})" if labels else "choose a betting progression")
    scan = form.get(SCAN_KEY, "")
    wait = None
    if scan in ("", " "):
        wait = 0  # as the strategy reads an empty wait count
    elif re.fullmatch(r"[0-9]{1,%d}" % WAIT_DIGITS, scan) and (not own or int(scan) <= MAX_WAIT):
        wait = int(scan)
    else:
        bound = f"from 0 to {MAX_WAIT}" if own else "of misses in a row"
        problems.append(f"the wait count must be a whole number {bound}, not {_shown(scan)}")
    largest = MAX_BALANCE if own else LARGEST_AMOUNT
    amounts = {}
    for key, what in (("base_unit", "the base unit"), ("goal", "the goal"), ("max_loss", "the maximum loss")):
        try:
            amounts[key] = parse_amount(form.get(key), what, largest)
        except ValueError as error:
            problems.append(str(error))
    try:
        amounts["balance"] = parse_amount(balance, "the table's balance", largest)
    except ValueError as error:
        problems.append(str(error))
    if own and "base_unit" in amounts:
        try:
            break_into_chips(amounts["base_unit"], chips)
        except ValueError:
            problems.append(f"the base unit must be an amount the table's chips make "
                            f"({', '.join(map(str, chips))})")
        if "goal" in amounts and amounts["goal"] > MAX_GOAL_UNITS * amounts["base_unit"]:
            problems.append(f"the goal may be at most {MAX_GOAL_UNITS} base units")
    if own and "max_loss" in amounts and "balance" in amounts and amounts["max_loss"] > amounts["balance"]:
        problems.append("the maximum loss cannot be above the table's balance")
    if problems:
        return None, problems
    if not own:
        refusals = rules(base_unit=amounts["base_unit"], balance=amounts["balance"], goal=amounts["goal"],
                         max_loss=amounts["max_loss"], progression=option, wait=wait, table_limit=table_limit,
                         chips=tuple(chips))
        problems = [str(reason) for reason in refusals]
        if problems:
            return None, problems
    return dict(amounts, option=option, wait=wait), []


def _shown(value, limit=20):
    text = repr(value)
    return text if len(text) <= limit else text[:limit] + "..."


def write_form_data(form):
    """Saves the form's values as the real host does: one JSON object in
    form_data.txt in its data folder (made whole beside it, then moved into
    place). Returns the file's path."""
    folder = safe_files.make_private_folder(appdata_folder())
    # ASCII JSON: the strategy reads the file in the platform's encoding.
    return safe_files.write_file(folder / FORM_FILE, json.dumps(form).encode("ascii"))


# -- the run ---------------------------------------------------------------------

FIGURES = ("state", "balance", "spins", "bets", "waited", "streak", "waiting", "outcome", "record", "odds",
           "odds_note", "report", "message")
ENDED = ("finished", "stopped", "failed")


class Run:
    """One run started from the page, played in its child process: its
    settings, its figures as the child tells them, and how it ended. Its
    methods may be called from any thread."""

    def __init__(self, number, settings, seed):
        self.number, self.settings, self.seed = number, settings, seed
        self._lock = threading.Lock()
        self._figures = dict(state="running", balance=settings["balance"], spins=0, bets=0, waited=0, streak=None,
                             waiting=False, outcome=None, record=None, odds=None, odds_note=None, report=None,
                             message=None)
        self.process = None
        self._said = collections.deque(maxlen=5)  # the child's last lines on standard error
        self._ended = threading.Event()
        self._stopping = False

    def begin(self, job, locks=()):
        """Starts the child that plays the run (holding the `locks`, open
        descriptors, with the server), and the threads that listen to it."""
        self.process = page_run.launch(job, locks=locks)
        errors = threading.Thread(target=self._read_errors, name=f"run {self.number} errors", daemon=True)
        errors.start()
        threading.Thread(target=self._follow, args=(errors,), name=f"run {self.number}", daemon=True).start()

    def _follow(self, errors):
        try:
            for line in self.process.stdout:
                figures = page_run.parse_line(line)
                if figures is not None:
                    self.update(**{key: value for key, value in figures.items() if key in FIGURES})
        except (OSError, ValueError):
            pass
        finally:
            returncode = self.process.wait()
            errors.join(5)
            with self._lock:
                if self._figures["state"] not in ENDED:
                    if self._stopping:
                        self._figures.update(state="stopped", waiting=False,
                                             message="the stand-in host stopped the run (its process was ended)")
                    else:
                        self._figures.update(state="failed", waiting=False, message=self._failure(returncode))
            self._ended.set()

    def _read_errors(self):
        try:
            for line in self.process.stderr:
                text = line.decode("utf-8", "replace").strip()
                if text:
                    self._said.append(text)
        except (OSError, ValueError):
            pass

    def _failure(self, returncode):
        if returncode < 0:
            try:
                how = f"was ended by signal {signal.Signals(-returncode).name}"
            except ValueError:
                how = f"was ended by signal {-returncode}"
        else:
            how = f"ended with exit status {returncode}"
        said = f": {self._said[-1]}" if self._said else ""
        return f"the run failed: its process {how} before the run was over{said}"

    def update(self, **figures):
        with self._lock:
            self._figures.update(figures)

    def status(self):
        with self._lock:
            figures = dict(self._figures)
        settings = self.settings
        return dict(figures, run=self.number, seed=self.seed, progression=settings["option"], wait=settings["wait"],
                    base_unit=settings["base_unit"], goal=settings["goal"], max_loss=settings["max_loss"],
                    initial_balance=settings["balance"], busy=self.busy())

    def busy(self):
        return self.process is not None and not self._ended.is_set()

    def stop(self, grace=STOP_GRACE):
        """Asks the run to stop, ends its process when it has not stopped
        within `grace` seconds, and waits for the end."""
        if not self.busy():
            return
        self._stopping = True
        try:
            self.process.stdin.write(b"stop\n")
            self.process.stdin.flush()
        except (OSError, ValueError):
            pass
        if not self._ended.wait(grace):
            try:
                self.process.kill()
            except OSError:
                pass
            self._ended.wait(10)


class Host:
    """The stand-in host behind the page: its page folder, its token and at
    most one run at a time.

    rules, when given, is the rule set that decides what can be played (see
    validate); hooks (page_run.RunHooks, picklable) add the driver's work
    to every run, in the run's process; report_path is what /report
    serves."""

    def __init__(self, page_dir, data_dir, seed=None, hooks=None, report_path=None, stake_limit=None,
                 rules=None, chips=DEFAULT_CHIPS):
        self.page_dir = pathlib.Path(page_dir)
        self.data_dir = pathlib.Path(data_dir)
        self.report_path = pathlib.Path(report_path) if report_path is not None else self.data_dir / "report.html"
        self.seed = seed
        self.hooks = hooks
        self.stake_limit = stake_limit
        self.rules = rules
        self.chips = tuple(chips)
        self.token = secrets.token_urlsafe(32)
        self.progressions = None  # the installed page's menu (install)
        self._lock = threading.Lock()
        self._form_lock = None
        self.data_lock = None  # the data folder's writer_lock.WriterLock, held by the server (_serve)
        self._runs = 0
        self.run = None

    def held_locks(self):
        """The descriptors of the locks a run writes under: it holds them
        too, so that they last while it may write, the server gone or not."""
        return tuple(lock.fileno() for lock in (self.data_lock, self._form_lock)
                     if lock is not None and lock.held)

    def install(self):
        """Installs the page (install_page) and takes the progressions its
        menu offers."""
        install_page(self.page_dir)
        html = safe_files.read_regular_file(self.page_dir / "index.html").decode("utf-8")
        self.progressions = page_progressions(html)

    def start(self, form, balance):
        """Starts a run for a Start request; (HTTP status, answer). A form
        or a host the run cannot be played with is an answer for the page to
        show (status 200, "ok" false), not a failed request; nothing is
        written then."""
        with self._lock:
            if self.run is not None and self.run.busy():
                return 200, {"ok": False, "messages": ["a run is already going: wait for its end, or stop it"]}
            limit = self.stake_limit if self.stake_limit is not None else DEFAULT_STAKE_LIMIT
            settings, problems = validate(form, balance, self.chips, self.rules, limit, self.progressions)
            if problems:
                return 200, {"ok": False, "messages": problems}
            problems = self._form_folder_problems() or self.file_problems()
            if problems:
                return 200, {"ok": False, "messages": problems}
            try:
                # Made private here: the records would make it with the umask's mode.
                safe_files.make_private_folder(self.data_dir / OUTBOX_DIR)
                write_form_data(form)
            except OSError as error:
                return 200, {"ok": False, "messages": [f"could not save the form: {_os_error(error)}"]}
            self._runs += 1
            run = Run(self._runs, settings, self.seed)
            try:
                run.begin(dict(settings=settings, seed=self.seed, data_dir=str(self.data_dir),
                               stake_limit=self.stake_limit, hooks=self.hooks), self.held_locks())
            except OSError as error:
                return 200, {"ok": False, "messages": [f"could not start the run: {_os_error(error)}"]}
            self.run = run
            return 200, {"ok": True, "status": run.status()}

    def _form_folder_problems(self):
        """Takes the form data folder for this server at its first start: no
        other server may write form_data.txt while this one may play."""
        if self._form_lock is not None:
            return []
        folder = appdata_folder()
        problem = folder_rules.folder_problem(folder, "the form data folder") or folder_rules.folder_problem(
            folder.parent, "the folder APPDATA")
        if problem:
            return [problem]
        try:
            safe_files.make_private_folder(folder)
            lock = writer_lock.WriterLock(folder, HOLDER)
            if _same_folder(folder, self.data_dir):
                self._form_lock = lock  # the data folder's lock holds it already
                return []
            self._form_lock = lock.acquire()
        except writer_lock.FolderTaken as taken:
            return [f"another page server{_pid_text(taken.pid)} plays with the form data in {folder}: "
                    f"stop it first"]
        except OSError as error:
            return [f"the form data folder {folder} cannot be used: {_os_error(error)}"]
        return []

    def file_problems(self):
        """Why the run's files could not all be written, checked before
        anything is played: a run that bets and then finds records.csv
        read-only would leave balances.csv holding a run that records.csv
        lacks."""
        problems = folder_rules.data_folder_problems(self.data_dir)
        form_folder = appdata_folder()
        problems.append(folder_rules.folder_write_problem(form_folder, "the form data folder"))
        if (form_folder / FORM_FILE).is_dir():
            problems.append(f"{form_folder / FORM_FILE} is a folder, not the form data file")
        if self.hooks is not None:
            problems += [str(problem) for problem in self.hooks.problems(self)]
        return [problem for problem in problems if problem]

    def status(self):
        run = self.run
        return {"state": "idle", "busy": False} if run is None else run.status()

    def stop(self, grace=STOP_GRACE):
        """Stops a run that is going and waits for its end."""
        run = self.run
        if run is not None:
            run.stop(grace)

    def close(self):
        self.stop()
        if self._form_lock is not None:
            self._form_lock.release()


def _same_folder(one, other):
    try:
        return os.path.samefile(one, other)
    except OSError:
        return False


def _pid_text(pid):
    return f" (process {pid})" if pid else ""


def _os_error(error):
    where = f": {error.filename}" if getattr(error, "filename", None) else ""
    return f"{error.strerror or error}{where}"


# -- the server ------------------------------------------------------------------

class _DeadlineReader(io.RawIOBase):
    """A connection's reading side with one deadline for the whole request:
    a client that sends slowly, or not at all, is cut off at it."""

    def __init__(self, connection, seconds):
        self._connection = connection
        self._deadline = time.monotonic() + seconds

    def readable(self):
        return True

    def readinto(self, buffer):
        left = self._deadline - time.monotonic()
        if left <= 0:
            raise TimeoutError("the request took too long")
        self._connection.settimeout(left)
        return self._connection.recv_into(buffer)


class PageServer(http.server.HTTPServer):
    """An HTTP server on 127.0.0.1 with one thread per connection, at most
    `max_connections` at once (the next are answered 503 and closed), and a
    deadline of `idle_timeout` seconds for each request."""

    request_queue_size = REQUEST_QUEUE_SIZE
    # One server per port: never share it with another process.
    allow_reuse_address = os.name != "nt"

    _BUSY_TEXT = b"the stand-in host is busy: try it again\n"
    BUSY = (b"HTTP/1.0 503 Service Unavailable\r\nContent-Type: text/plain; charset=utf-8\r\n"
            b"Content-Length: %d\r\nRetry-After: 1\r\nConnection: close\r\n\r\n%s" % (len(_BUSY_TEXT), _BUSY_TEXT))

    def __init__(self, port, host, idle_timeout=IDLE_TIMEOUT, max_connections=MAX_CONNECTIONS, err=None):
        self.host = host
        self.idle_timeout = idle_timeout
        self.err = err or sys.stderr
        self._slots = threading.BoundedSemaphore(max_connections)
        self._turned_away = collections.deque(maxlen=REQUEST_QUEUE_SIZE)  # (when to close, connection)
        super().__init__(("127.0.0.1", port), PageHandler)

    @property
    def port(self):
        return self.server_address[1]

    @property
    def origins(self):
        return {f"http://127.0.0.1:{self.port}", f"http://localhost:{self.port}"}

    def process_request(self, request, client_address):
        if not self._slots.acquire(blocking=False):
            self._turn_away(request)
            return
        try:
            threading.Thread(target=self._serve_one, args=(request, client_address), daemon=True).start()
        except RuntimeError:  # no thread to be had
            self._slots.release()
            self._turn_away(request)

    def _serve_one(self, request, client_address):
        try:
            self.finish_request(request, client_address)
        except Exception:  # noqa: BLE001 - one connection's trouble, not the server's
            self.handle_error(request, client_address)
        finally:
            self.shutdown_request(request)
            self._slots.release()

    def _turn_away(self, request):
        """A connection beyond the cap: 503 at once, without a thread. The
        connection is closed a second later (service_actions): closed while
        the client's request is still unread, it would be reset, and the
        answer lost with it."""
        try:
            request.setblocking(False)
            request.send(self.BUSY)
            request.shutdown(socket.SHUT_WR)
        except OSError:
            self.close_request(request)
            return
        if len(self._turned_away) == self._turned_away.maxlen:
            self._close_turned_away(self._turned_away.popleft()[1])
        self._turned_away.append((time.monotonic() + TURNED_AWAY_SECONDS, request))

    def service_actions(self):
        # Called by serve_forever between two polls.
        now = time.monotonic()
        while self._turned_away and self._turned_away[0][0] <= now:
            self._close_turned_away(self._turned_away.popleft()[1])

    def _close_turned_away(self, request):
        try:
            while request.recv(65536):  # what the client sent, read before the close
                pass
        except OSError:
            pass
        self.close_request(request)

    def server_close(self):
        super().server_close()
        while self._turned_away:
            self._close_turned_away(self._turned_away.popleft()[1])

    def handle_error(self, request, client_address):
        kind, error, _ = sys.exc_info()
        if isinstance(error, (ConnectionError, TimeoutError)):
            return  # the client went away or was too slow
        print(f"error: a request failed: {kind.__name__}: {error}", file=self.err, flush=True)


class PageHandler(http.server.BaseHTTPRequestHandler):
    server_version = "StandinHost"
    sys_version = ""

    STATIC = {"/scripts.js": "text/javascript", "/styles.css": "text/css"}
    ASSET_FILES = {"/standin/host.js": ("host.js", "text/javascript"),
                   "/standin/host.css": ("host.css", "text/css")}

    def setup(self):
        self.timeout = self.server.idle_timeout
        super().setup()
        self.rfile.close()  # the plain one: its deadline is the reader's below
        self.rfile = io.BufferedReader(_DeadlineReader(self.connection, self.server.idle_timeout))
        self._answered = False

    def log_message(self, format, *args):  # noqa: A002 - the base class's name
        pass  # the terminal shows the address and errors, not every request

    def do_GET(self):  # noqa: N802 - the base class's name
        self._answer(self._get)

    def do_POST(self):  # noqa: N802 - the base class's name
        self._answer(self._post)

    def _answer(self, handle):
        """Every request gets an answer: an unexpected error is a 500 with a
        message, and one line on the terminal."""
        try:
            handle()
        except TimeoutError:
            if not self._answered:
                self._send(408, b"the request took too long\n", "text/plain; charset=utf-8")
            self.close_connection = True
        except ConnectionError:
            self.close_connection = True
        except Exception as error:  # noqa: BLE001 - answered, the server goes on
            print(f"error: {self.command} {self.path[:60]} failed: {type(error).__name__}: {error}",
                  file=self.server.err, flush=True)
            if not self._answered:
                self._send_json(500, {"ok": False, "messages": [
                    f"the stand-in host failed: {type(error).__name__}: {error}"]})
            self.close_connection = True

    def _get(self):
        if not self._host_is_ours():
            return
        path = urllib.parse.urlsplit(self.path).path
        host = self.server.host
        if path in ("/", "/index.html"):
            html = self._page_file(host.page_dir / "index.html")
            if html is not None:
                page = host_page(html.decode("utf-8"), host.token).encode("utf-8")
                self._send(200, page, "text/html; charset=utf-8", page=True)
        elif path in self.STATIC:
            body = self._page_file(host.page_dir / path[1:])
            if body is not None:
                self._send(200, body, self.STATIC[path] + "; charset=utf-8")
        elif path in self.ASSET_FILES:
            name, kind = self.ASSET_FILES[path]
            self._send(200, (ASSETS / name).read_bytes(), kind + "; charset=utf-8")
        elif path == "/status":
            self._send_json(200, host.status())
        elif path == "/favicon.ico":
            self._send(204, b"", "image/x-icon")  # the stand-in host has no icon
        elif path == "/report":
            body = self._page_file(host.report_path, missing=(
                b"<!DOCTYPE html><title>No report</title><p>No report has been written yet.</p>"))
            if body is not None:
                self._send(200, body, "text/html; charset=utf-8")
        else:
            self._send(404, b"not found\n", "text/plain; charset=utf-8")

    def _page_file(self, path, missing=None):
        """The bytes of a file to serve; None when it was answered already
        (404 when missing, 403 when it is a link or not a regular file)."""
        try:
            return safe_files.read_regular_file(path)
        except safe_files.NotRegularFile:
            self._send(403, b"not served: not a regular file\n", "text/plain; charset=utf-8")
        except FileNotFoundError:
            if missing is not None:
                self._send(404, missing, "text/html; charset=utf-8", page=True)
            else:
                self._send(404, b"not found\n", "text/plain; charset=utf-8")
        return None

    def _post(self):
        if not self._host_is_ours():
            return
        path = urllib.parse.urlsplit(self.path).path
        if path not in ("/start", "/stop"):
            return self._send_json(404, {"ok": False, "messages": ["no such action"]})
        if self.headers.get("Origin") not in self.server.origins:
            return self._send_json(403, {"ok": False, "messages": ["actions are taken only from this host's page"]})
        token = self.headers.get("X-Didired-Token", "")
        if not hmac.compare_digest(token.encode("utf-8", "replace"), self.server.host.token.encode("ascii")):
            return self._send_json(403, {"ok": False, "messages": ["actions are taken only from this host's page "
                                                                   "(reload it)"]})
        if self.headers.get_content_type() != "application/json":
            return self._send_json(415, {"ok": False, "messages": ["the request must be JSON"]})
        try:
            length = int(self.headers.get("Content-Length", ""))
        except ValueError:
            return self._send_json(411, {"ok": False, "messages": ["the request needs a Content-Length"]})
        if not 0 <= length <= MAX_BODY:
            return self._send_json(413, {"ok": False, "messages": ["the request is too large"]})
        try:
            body = json.loads(self.rfile.read(length).decode("utf-8"))
        except (UnicodeDecodeError, ValueError, RecursionError):
            return self._send_json(400, {"ok": False, "messages": ["the request is not valid JSON"]})
        if not isinstance(body, dict):
            return self._send_json(400, {"ok": False, "messages": ["the request must be a JSON object"]})
        host = self.server.host
        if path == "/stop":
            run = host.run
            if run is None or not run.busy():
                return self._send_json(200, {"ok": False, "messages": ["no run is going"]})
            threading.Thread(target=run.stop, name="stop", daemon=True).start()
            return self._send_json(200, {"ok": True, "status": run.status()})
        status, answer = host.start(body.get("form"), body.get("balance"))
        self._send_json(status, answer)

    def _host_is_ours(self):
        # A page of another site that resolves its own name to 127.0.0.1
        # still sends its own name here.
        if self.headers.get("Host") in {origin.split("//", 1)[1] for origin in self.server.origins}:
            return True
        self._send(421, b"this server answers only as 127.0.0.1 or localhost on its port\n",
                   "text/plain; charset=utf-8")
        return False

    def _send_json(self, status, value):
        self._send(status, json.dumps(value).encode("utf-8"), "application/json")

    def _send(self, status, body, kind, page=False):
        self._answered = True
        try:
            self.connection.settimeout(self.server.idle_timeout)
            self.send_response(status)
            self.send_header("Content-Type", kind)
            self.send_header("Content-Length", str(len(body)))
            self.send_header("Cache-Control", "no-store")
            self.send_header("X-Content-Type-Options", "nosniff")
            self.send_header("X-Frame-Options", "DENY")
            if page:
                self.send_header("Content-Security-Policy",
                                 "default-src 'self'; frame-ancestors 'none'; form-action 'none'")
            self.end_headers()
            self.wfile.write(body)
        except (ConnectionError, TimeoutError):
            self.close_connection = True  # the browser went away


def serve(port=DEFAULT_PORT, open_browser=True, data_dir=None, seed=None, hooks=None, report_path=None,
          stake_limit=None, rules=None, prog=None, idle_timeout=IDLE_TIMEOUT, max_connections=MAX_CONNECTIONS,
          out=None, err=None):
    """Installs the page, serves it until Ctrl-C and returns the exit
    status: 0 after a clean stop, 1 when the page cannot be served (a
    folder others may write to), 2 for a port that cannot be had (out of
    range, or taken) or a data folder that another writer holds (another
    server, a main job). Each error is one line,
    "error: ...", after "<prog>: " when `prog` is given.

    rules: the rule set that decides what the page can play (see validate;
    the stand-in host's own bounds without it). hooks: what the driver adds
    to every run (page_run.RunHooks; they run in the run's process, so they
    must be picklable). /report serves report_path (by default
    <data>/report.html)."""
    out = out or sys.stdout
    err = err or sys.stderr
    lead = f"{prog}: error: " if prog else "error: "

    def fail(message, status=1):
        print(lead + message, file=err, flush=True)
        return status

    def note(message):
        print((f"{prog}: " if prog else "") + message, file=err, flush=True)

    if isinstance(port, bool) or not isinstance(port, int) or not 0 <= port <= 65535:
        return fail(f"the port must be a whole number from 1 to 65535 (0: any free port), not {port!r}", 2)
    data_dir = pathlib.Path(data_dir) if data_dir is not None else default_data_dir()
    with _appdata_for(data_dir):
        return _serve(port, open_browser, data_dir, seed, hooks, report_path, stake_limit, rules, idle_timeout,
                      max_connections, out, err, fail, note)


@contextlib.contextmanager
def _appdata_for(data_dir):
    """APPDATA set to <data>/appdata while the server runs when it is unset
    (the runs, which read the variable themselves, find the same folder),
    and unset again after."""
    if "APPDATA" in os.environ:
        yield
        return
    os.environ["APPDATA"] = str(data_dir / "appdata")
    try:
        yield
    finally:
        os.environ.pop("APPDATA", None)


def _serve(port, open_browser, data_dir, seed, hooks, report_path, stake_limit, rules, idle_timeout,
           max_connections, out, err, fail, note):
    for folder, what, rule in ((data_dir, "the data folder", folder_rules.folder_problem),
                               (data_dir / "page", "the page folder", folder_rules.inner_folder_problem),
                               (data_dir / OUTBOX_DIR, "the outbox", folder_rules.inner_folder_problem),
                               (appdata_folder(), "the form data folder", folder_rules.folder_problem)):
        problem = rule(folder, what)
        if problem:
            return fail(problem)
    try:
        import Didired  # noqa: F401 - the run needs it; say so now rather than at Start
    except ImportError as error:
        return fail(f"the module Didired cannot be imported ({error}): run ./tools/build")
    host = Host(data_dir / "page", data_dir, seed=seed, hooks=hooks, report_path=report_path,
                stake_limit=stake_limit, rules=rules)
    try:
        server = PageServer(port, host, idle_timeout=idle_timeout, max_connections=max_connections, err=err)
    except OSError as error:
        if error.errno == errno.EADDRINUSE or getattr(error, "winerror", None) in (10048, 10013):
            return fail(f"port {port} on 127.0.0.1 is taken (is the page already served?); "
                        f"choose another with --port N", 2)
        return fail(f"cannot serve on 127.0.0.1 port {port}: {error.strerror or error}")
    lock = writer_lock.WriterLock(data_dir, HOLDER)
    try:
        try:
            safe_files.make_private_folder(data_dir)
            lock.acquire()
        except writer_lock.FolderTaken as taken:
            return fail(writer_lock.refusal(taken), 2)
        except OSError as error:
            return fail(f"the data folder {data_dir} cannot be used: {_os_error(error)}")
        host.data_lock = lock
        unmailed = unmailed_run(data_dir)
        if unmailed is not None:
            note(f"run {unmailed} has no report e-mail (the process that played it ended between its record and "
                 f"its e-mail)")
        try:
            host.install()
        except PageError as error:
            return fail(str(error))
        except OSError as error:
            return fail(f"the page cannot be installed in {host.page_dir}: {_os_error(error)}")
        url = f"http://127.0.0.1:{server.port}/"
        print(f"the stand-in host's page: {url} (Ctrl-C stops the server)", file=out, flush=True)
        try:
            with _terminate_as_interrupt():
                if open_browser:
                    webbrowser.open(url)
                server.serve_forever(poll_interval=0.2)
        except KeyboardInterrupt:
            pass
    finally:
        server.server_close()
        host.close()
        lock.release()
    print("stopped", file=out, flush=True)
    return 0


@contextlib.contextmanager
def _terminate_as_interrupt():
    """SIGTERM stops the server as Ctrl-C does (its run with it)."""
    if not hasattr(signal, "SIGTERM") or threading.current_thread() is not threading.main_thread():
        yield
        return

    def interrupt(number, frame):
        raise KeyboardInterrupt

    previous = signal.signal(signal.SIGTERM, interrupt)
    try:
        yield
    finally:
        signal.signal(signal.SIGTERM, previous)


def seconds(text):
    try:
        value = float(text)
    except ValueError:
        raise argparse.ArgumentTypeError(f"{text!r} is not a number of seconds") from None
    if not math.isfinite(value) or value <= 0:
        raise argparse.ArgumentTypeError(f"{text} must be a number of seconds above 0")
    return value


def positive(text):
    try:
        value = int(text)
    except ValueError:
        raise argparse.ArgumentTypeError(f"{text!r} is not a whole number") from None
    if value < 1:
        raise argparse.ArgumentTypeError(f"{text} must be 1 or more")
    return value


def main(argv=None):
    parser = argparse.ArgumentParser(prog="python -m standin_host.page_server",
                                     description="Serves the stand-in host's page on 127.0.0.1.",
                                     formatter_class=argparse.ArgumentDefaultsHelpFormatter)
    parser.add_argument("--port", type=int, default=DEFAULT_PORT, help="the port (0: any free one)")
    parser.add_argument("--no-browser", action="store_true", help="do not open the page in the default browser")
    parser.add_argument("--seed", type=int, default=None, help="the seed of every run's wheel (default: fresh ones)")
    parser.add_argument("--data-dir", default=None,
                        help="where the host's records and page go (default: var/host-data or DIDIRED_STANDIN_DATA)")
    parser.add_argument("--idle-timeout", type=seconds, default=IDLE_TIMEOUT, metavar="SECONDS",
                        help="how long a connection may take to send its request")
    parser.add_argument("--max-connections", type=positive, default=MAX_CONNECTIONS, metavar="N",
                        help="connections served at once (the next ones are answered 503)")
    args = parser.parse_args(argv)
    try:
        return serve(args.port, not args.no_browser, args.data_dir, args.seed, idle_timeout=args.idle_timeout,
                     max_connections=args.max_connections)
    except KeyboardInterrupt:
        print("stopped")
        return 0
    except Exception as error:  # noqa: BLE001 - one line, no traceback
        print(f"error: {type(error).__name__}: {error}", file=sys.stderr)
        if os.environ.get("DIDIRED_DEBUG"):
            traceback.print_exc()
        return 1


if __name__ == "__main__":
    sys.exit(main())
