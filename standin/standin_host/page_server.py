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
and Didired_Strategy starts with `number` 0 in a worker thread, on the
table's virtual clock; the run reads the file and empties it. The page
polls /status for the run's figures, its outcome and the exact odds, and
links to the report at /report.

Only the page that this process served can act: every request must name
this server in Host, and a POST must come from its origin and carry the
token that the served page holds.

    python -m standin_host.page_server [--port N] [--no-browser] [--seed S]
"""

import argparse
import errno
import hmac
import importlib.util
import http.server
import json
import math
import os
import pathlib
import re
import secrets
import shutil
import subprocess
import sys
import threading
import time
import traceback
import urllib.parse
import webbrowser

from . import roulette_layout
from .chip_breakdown import break_into_chips
from .host_records import PROJECT_DIR, default_data_dir
from .money import to_cents
from .played_table import PlayedTable
from .simulated_table import DEFAULT_CHIPS, TableError
from .virtual_clock import clock_datetime

SAMPLE_PAGE = PROJECT_DIR / "installer" / "sample_page"
PAGE_FILES = ("index.html", "scripts.js", "styles.css")
ASSETS = pathlib.Path(__file__).resolve().parent / "page"

DEFAULT_PORT = 8765
CASINO, TABLE, CURRENCY = "stand-in casino", "roulette 1", "EUR"
TO_ADDR = "player@example.com"
VERSION = "stand-in host"

# The form's fields that Panelgraft added, spelled as the strategy reads them.
OPTION_KEY = "option_menu_zeruviv_your_option"
SCAN_KEY = "option_menu_zeruviv_your_scan"
STRATEGY_KEY = "option_menu_strategy"
PROGRESSIONS = ("Martingale", "Fibonacci")

# Bounds that keep one run at the simulated table to seconds: a wait of n
# misses in a row costs about (37/19)**n spins per bet, and a goal of k base
# units takes some thousand spins per hundred units.
MAX_WAIT = 10
MAX_GOAL_UNITS = 10_000
MAX_BALANCE = 1_000_000
MAX_BODY = 64 * 1024

COVERED = frozenset((3, 7, 19, 30, 34, 36, *roulette_layout.six_line_numbers(4),
                     *roulette_layout.six_line_numbers(8)))


class PageError(Exception):
    """What keeps the page from being served, in one line."""


class RunStopped(TableError):
    """Raised by the table at the run's next host call once the server is
    asked to stop it: the strategy catches nothing, so the run ends there."""


# -- the page ------------------------------------------------------------------

def appdata_folder():
    """The host's data folder: $APPDATA/Quillmoor_Roulette. The stand-in
    host sets APPDATA to <data>/appdata when it is unset, so that the run,
    which reads the variable itself, finds the same folder."""
    return pathlib.Path(os.environ["APPDATA"]) / "Quillmoor_Roulette"


def install_page(folder):
    """Copies the pristine sample page into `folder` and lets Panelgraft's
    install run edit it there, in a child interpreter with sys._MEIPASS set
    to `folder`. Returns the folder; PageError when the install run fails or
    leaves the page without the strategy's controls."""
    spec = importlib.util.find_spec("Panelgraft")
    if spec is None or not spec.origin:
        raise PageError("the module Panelgraft is not built (run ./tools/build)")
    folder = pathlib.Path(folder)
    folder.mkdir(parents=True, exist_ok=True)
    for name in PAGE_FILES:
        shutil.copyfile(SAMPLE_PAGE / name, folder / name)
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
    html = (folder / "index.html").read_text(encoding="utf-8")
    script_text = (folder / "scripts.js").read_text(encoding="utf-8")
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


def _insert_before(text, marker, addition):
    at = text.rfind(marker)
    return text + addition if at < 0 else text[:at] + addition + text[at:]


# -- the form ------------------------------------------------------------------

def parse_amount(value, what):
    """A money setting as the host hands it to the strategy: an int for a
    whole number, a float otherwise. ValueError with the reason."""
    if value is None or (isinstance(value, str) and not value.strip()):
        raise ValueError(f"{what} is missing")
    if isinstance(value, bool) or not isinstance(value, (int, float, str)):
        raise ValueError(f"{what} must be a number, not {_shown(value)}")
    if isinstance(value, str):
        text = value.strip()
        if len(text) > 20 or not re.fullmatch(r"[+-]?(?:[0-9]+\.?[0-9]*|\.[0-9]+)", text):
            raise ValueError(f"{what} must be a plain decimal number, not {_shown(value)}")
        value = float(text) if "." in text else int(text)
    if isinstance(value, int) and abs(value) > MAX_BALANCE:
        raise ValueError(f"{what} may be at most {MAX_BALANCE}")
    if not math.isfinite(value) or abs(value) > MAX_BALANCE:
        raise ValueError(f"{what} must be a finite number up to {MAX_BALANCE}")
    if value <= 0:
        raise ValueError(f"{what} must be above 0")
    try:
        to_cents(value)
    except ValueError:
        raise ValueError(f"{what} must be a whole number of cents") from None
    return value


def validate(form, balance, chips=DEFAULT_CHIPS):
    """Checks a Start request: the form's values (a JSON object of texts, as
    the page's FormData gives them) and the simulated table's balance.
    Returns (settings, []) for a form the stand-in host plays, or
    (None, [messages]) otherwise."""
    if not isinstance(form, dict) or not all(isinstance(key, str) and isinstance(value, str)
                                             for key, value in form.items()):
        return None, ["the form must be an object of texts"]
    if form.get(STRATEGY_KEY) != "Didired":
        return None, ["the stand-in host plays only Didired: choose Didired in the strategy menu"]
    problems = []
    option = form.get(OPTION_KEY)
    if option not in PROGRESSIONS:
        problems.append("choose a betting progression (Super Martingale or Fibonacci)")
    scan = form.get(SCAN_KEY, "")
    wait = None
    if scan in ("", " "):
        wait = 0  # as the strategy reads an empty wait count
    elif re.fullmatch(r"[0-9]+", scan) and int(scan) <= MAX_WAIT:
        wait = int(scan)
    else:
        problems.append(f"the wait count must be a whole number from 0 to {MAX_WAIT}, not {_shown(scan)}")
    amounts = {}
    for key, what in (("base_unit", "the base unit"), ("goal", "the goal"), ("max_loss", "the maximum loss")):
        try:
            amounts[key] = parse_amount(form.get(key), what)
        except ValueError as error:
            problems.append(str(error))
    try:
        amounts["balance"] = parse_amount(balance, "the table's balance")
    except ValueError as error:
        problems.append(str(error))
    if "base_unit" in amounts:
        try:
            break_into_chips(amounts["base_unit"], chips)
        except ValueError:
            problems.append(f"the base unit must be an amount the table's chips make "
                            f"({', '.join(map(str, chips))})")
        if "goal" in amounts and amounts["goal"] > MAX_GOAL_UNITS * amounts["base_unit"]:
            problems.append(f"the goal may be at most {MAX_GOAL_UNITS} base units")
    if "max_loss" in amounts and "balance" in amounts and amounts["max_loss"] > amounts["balance"]:
        problems.append("the maximum loss cannot be above the table's balance")
    if problems:
        return None, problems
    return dict(amounts, option=option, wait=wait), []


def _shown(value, limit=20):
    text = repr(value)
    return text if len(text) <= limit else text[:limit] + "..."


def write_form_data(form):
    """Saves the form's values as the real host does: one JSON object in
    form_data.txt in its data folder. Returns the file's path."""
    folder = appdata_folder()
    folder.mkdir(parents=True, exist_ok=True)
    path = folder / "form_data.txt"
    # ASCII JSON: the strategy reads the file in the platform's encoding.
    with open(path, "w") as file:
        json.dump(form, file)
    return path


# -- the run ---------------------------------------------------------------------

class PageTable(PlayedTable):
    """The simulated table of one page run: it tells the run's figures to
    `watch` as the strategy calls it, and stops the run when asked."""

    def __init__(self, watch, **settings):
        self._watch = watch
        self._seen = 0  # ledger entries already counted
        super().__init__(**settings)

    def _check(self, casino, table, currency=None):
        if self._watch.stop_requested.is_set():
            raise RunStopped("the stand-in host stopped the run")
        super()._check(casino, table, currency)
        self._report()

    def save_last_results(self, casino, table):
        self._watch.update(waiting=True)
        super().save_last_results(casino, table)

    def click_on_number(self, casino, table, number):
        self._watch.update(waiting=False)
        super().click_on_number(casino, table, number)

    def click_on_six(self, casino, table, six):
        self._watch.update(waiting=False)
        super().click_on_six(casino, table, six)

    def click_at_repeat(self, casino, table, initial_balance, version):
        self._watch.update(waiting=False)
        super().click_at_repeat(casino, table, initial_balance, version)

    def _report(self):
        # Called on the run's thread, after the table has caught up with its
        # clock; the page's requests read only the figures copied here.
        bets = waited = 0
        for spin in self._ledger[self._seen:]:
            if spin.staked_cents:
                bets += 1
            else:
                waited += 1
        self._seen = len(self._ledger)
        streak = 0
        for result in reversed(self._history):
            if result in COVERED or streak >= MAX_WAIT:
                break
            streak += 1
        self._watch.update(balance=self._balance / 100, spins=self._seen, streak=streak, add_bets=bets,
                           add_waited=waited)


class Run:
    """One run started from the page: its settings, its figures as the run
    goes, and how it ended. Its methods may be called from any thread."""

    def __init__(self, number, settings, seed):
        self.number, self.settings, self.seed = number, settings, seed
        self.stop_requested = threading.Event()
        self._lock = threading.Lock()
        self._figures = dict(state="running", balance=settings["balance"], spins=0, bets=0, waited=0, streak=0,
                             waiting=False, outcome=None, record=None, odds=None, odds_note=None, report=None,
                             message=None)
        self.thread = None

    def update(self, add_bets=0, add_waited=0, **figures):
        with self._lock:
            self._figures.update(figures)
            self._figures["bets"] += add_bets
            self._figures["waited"] += add_waited

    def status(self):
        with self._lock:
            figures = dict(self._figures)
        settings = self.settings
        return dict(figures, run=self.number, seed=self.seed, progression=settings["option"], wait=settings["wait"],
                    base_unit=settings["base_unit"], goal=settings["goal"], max_loss=settings["max_loss"],
                    initial_balance=settings["balance"], busy=self.busy())

    def busy(self):
        return self.thread is not None and self.thread.is_alive()


def exact_odds(settings, table_limit):
    """The exact chances of the run's outcomes, or (None, why not)."""
    try:
        import didired_odds
    except ImportError:
        return None, "exact odds unavailable: the module didired_odds is not built"
    try:
        odds = didired_odds.odds(settings["base_unit"], settings["balance"], settings["goal"], settings["max_loss"],
                                 option=settings["option"], table_limit=table_limit)
    except (ValueError, TypeError, MemoryError, OverflowError) as error:
        return None, f"exact odds unavailable: {error}"
    return {key: float(value) for key, value in odds.items()}, None


def play(run, host):
    """The worker thread's body: plays the run to its end and tells `run`
    how it went. Catches everything: a failed run is a state of the page."""
    import Didired
    import Rotaplay

    settings = run.settings
    try:
        limit = {} if host.stake_limit is None else {"stake_limit": host.stake_limit}
        table = PageTable(run, seed=run.seed, balance=settings["balance"], casino=CASINO, table=TABLE,
                          currency=CURRENCY, data_dir=host.data_dir, **limit)
        Rotaplay.install(table)
        # The run's pauses and dates are the table's: a run of many spins
        # ends in seconds.
        Didired.time = table.clock
        Didired.datetime = clock_datetime(table.clock)
        started, table_started = time.perf_counter(), table.clock.time()
        Didired.Didired_Strategy(CASINO, TABLE, CURRENCY, settings["base_unit"], settings["balance"],
                                 settings["goal"], settings["max_loss"], 0, TO_ADDR, VERSION, False)
    except RunStopped as error:
        run.update(state="stopped", waiting=False, message=str(error))
        return
    except BaseException as error:  # noqa: BLE001 - the page shows it; the server goes on
        run.update(state="failed", waiting=False, message=f"the run failed: {type(error).__name__}: {error}")
        return
    record = table.record or []
    run.update(waiting=False, balance=table.balance_cents / 100,
               outcome=record[7] if len(record) > 7 else None, record=[_plain(value) for value in record],
               odds_note="computing the exact odds ...")
    odds, note = exact_odds(settings, table.max_bets(CASINO, TABLE)[0])
    run.update(odds=odds, odds_note=note)
    report = "no report: the main job (./tools/main) writes one"
    if host.report_writer is not None:
        try:
            host.report_writer(table, dict(settings, odds=odds, odds_note=note, seed=table.seed, started=started,
                                           table_started=table_started))
            report = "the run's report"
        except Exception as error:  # noqa: BLE001 - the run itself is over and recorded
            run.update(message=f"the report could not be written: {type(error).__name__}: {error}")
    elif host.report_path.is_file():
        report = "the latest report (of an earlier run of the main job)"
    run.update(state="finished", report=report)


def _plain(value):
    return value if isinstance(value, (int, float, str)) or value is None else str(value)


# -- the server ------------------------------------------------------------------

class Host:
    """The stand-in host behind the page: its page folder, its token and at
    most one run at a time."""

    def __init__(self, page_dir, data_dir, seed=None, report_writer=None, report_path=None, stake_limit=None):
        self.page_dir = pathlib.Path(page_dir)
        self.data_dir = pathlib.Path(data_dir)
        self.report_path = pathlib.Path(report_path) if report_path is not None else self.data_dir / "report.html"
        self.seed = seed
        self.report_writer = report_writer
        self.stake_limit = stake_limit
        self.token = secrets.token_urlsafe(32)
        self._lock = threading.Lock()
        self._runs = 0
        self.run = None

    def start(self, form, balance):
        """Starts a run for a Start request; (HTTP status, answer). A form
        the host refuses is an answer for the page to show (status 200,
        "ok" false), not a failed request."""
        with self._lock:
            if self.run is not None and self.run.busy():
                return 200, {"ok": False, "messages": ["a run is already going: wait for its end"]}
            settings, problems = validate(form, balance)
            if problems:
                return 200, {"ok": False, "messages": problems}
            try:
                write_form_data(form)
            except OSError as error:
                return 500, {"ok": False, "messages": [f"could not save the form: {error}"]}
            self._runs += 1
            run = Run(self._runs, settings, self.seed)
            run.thread = threading.Thread(target=play, args=(run, self),
                                          name=f"Didired run {self._runs}", daemon=True)
            self.run = run
            run.thread.start()
            return 200, {"ok": True, "status": run.status()}

    def status(self):
        run = self.run
        return {"state": "idle", "busy": False} if run is None else run.status()

    def stop(self, timeout=10.0):
        """Stops a run that is going and waits for its thread."""
        run = self.run
        if run is not None and run.busy():
            run.stop_requested.set()
            run.thread.join(timeout)


class PageServer(http.server.ThreadingHTTPServer):
    daemon_threads = True
    # One server per port: never share it with another process.
    allow_reuse_address = os.name != "nt"

    def __init__(self, port, host):
        self.host = host
        super().__init__(("127.0.0.1", port), PageHandler)

    @property
    def port(self):
        return self.server_address[1]

    @property
    def origins(self):
        return {f"http://127.0.0.1:{self.port}", f"http://localhost:{self.port}"}


class PageHandler(http.server.BaseHTTPRequestHandler):
    server_version = "StandinHost"
    sys_version = ""

    STATIC = {"/scripts.js": "text/javascript", "/styles.css": "text/css"}
    ASSET_FILES = {"/standin/host.js": ("host.js", "text/javascript"),
                   "/standin/host.css": ("host.css", "text/css")}

    def log_message(self, format, *args):  # noqa: A002 - the base class's name
        pass  # the terminal shows the address and errors, not every request

    def do_GET(self):  # noqa: N802 - the base class's name
        if not self._host_is_ours():
            return
        path = urllib.parse.urlsplit(self.path).path
        host = self.server.host
        if path in ("/", "/index.html"):
            html = (host.page_dir / "index.html").read_text(encoding="utf-8")
            self._send(200, host_page(html, host.token).encode("utf-8"), "text/html; charset=utf-8", page=True)
        elif path in self.STATIC:
            self._send(200, (host.page_dir / path[1:]).read_bytes(), self.STATIC[path] + "; charset=utf-8")
        elif path in self.ASSET_FILES:
            name, kind = self.ASSET_FILES[path]
            self._send(200, (ASSETS / name).read_bytes(), kind + "; charset=utf-8")
        elif path == "/status":
            self._send_json(200, host.status())
        elif path == "/favicon.ico":
            self._send(204, b"", "image/x-icon")  # the stand-in host has no icon
        elif path == "/report":
            report = host.report_path
            if report.is_file():
                self._send(200, report.read_bytes(), "text/html; charset=utf-8")
            else:
                self._send(404, b"<!DOCTYPE html><title>No report</title><p>No report has been written yet.</p>",
                           "text/html; charset=utf-8", page=True)
        else:
            self._send(404, b"not found\n", "text/plain; charset=utf-8")

    def do_POST(self):  # noqa: N802 - the base class's name
        if not self._host_is_ours():
            return
        path = urllib.parse.urlsplit(self.path).path
        if path != "/start":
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
        status, answer = self.server.host.start(body.get("form"), body.get("balance"))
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
        try:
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
        except (BrokenPipeError, ConnectionResetError):
            pass  # the browser went away


def serve(port=DEFAULT_PORT, open_browser=True, data_dir=None, seed=None, report_writer=None, report_path=None,
          stake_limit=None, out=None, err=None):
    """Installs the page, serves it until Ctrl-C and returns the exit
    status: 0 after a clean stop, 1 when the page cannot be served, 2 for a
    port out of range.

    report_writer(table, played), when given, writes the report of a
    finished run to report_path (by default <data>/report.html), which
    /report serves; `played` holds the run's settings (validate's), its
    exact odds ("odds", None or a dict, and "odds_note"), the wheel's
    "seed", and when it started ("started" on time.perf_counter, and
    "table_started" on the table's clock)."""
    out = out or sys.stdout
    err = err or sys.stderr
    if isinstance(port, bool) or not isinstance(port, int) or not 0 <= port <= 65535:
        print(f"error: the port must be a whole number from 1 to 65535 (0: any free port), not {port!r}", file=err)
        return 2
    data_dir = pathlib.Path(data_dir) if data_dir is not None else default_data_dir()
    os.environ.setdefault("APPDATA", str(data_dir / "appdata"))
    try:
        import Didired  # noqa: F401 - the run needs it; say so now rather than at Start
    except ImportError as error:
        print(f"error: the module Didired cannot be imported ({error}): run ./tools/build", file=err)
        return 1
    host = Host(data_dir / "page", data_dir, seed=seed, report_writer=report_writer, report_path=report_path,
                stake_limit=stake_limit)
    try:
        server = PageServer(port, host)
    except OSError as error:
        if error.errno == errno.EADDRINUSE or getattr(error, "winerror", None) in (10048, 10013):
            print(f"error: port {port} on 127.0.0.1 is taken (is the page already served?); "
                  f"choose another with --port N", file=err)
        else:
            print(f"error: cannot serve on 127.0.0.1 port {port}: {error.strerror or error}", file=err)
        return 1
    try:
        install_page(host.page_dir)
    except (PageError, OSError) as error:
        server.server_close()
        print(f"error: {error}", file=err)
        return 1
    url = f"http://127.0.0.1:{server.port}/"
    print(f"the stand-in host's page: {url} (Ctrl-C stops the server)", file=out, flush=True)
    try:
        if open_browser:
            webbrowser.open(url)
        server.serve_forever(poll_interval=0.2)
    except KeyboardInterrupt:
        pass
    finally:
        server.server_close()
        host.stop()
    print("stopped", file=out, flush=True)
    return 0


def main(argv=None):
    parser = argparse.ArgumentParser(prog="python -m standin_host.page_server",
                                     description="Serves the stand-in host's page on 127.0.0.1.",
                                     formatter_class=argparse.ArgumentDefaultsHelpFormatter)
    parser.add_argument("--port", type=int, default=DEFAULT_PORT, help="the port (0: any free one)")
    parser.add_argument("--no-browser", action="store_true", help="do not open the page in the default browser")
    parser.add_argument("--seed", type=int, default=None, help="the seed of every run's wheel (default: fresh ones)")
    parser.add_argument("--data-dir", default=None,
                        help="where the host's records and page go (default: var/host-data or DIDIRED_STANDIN_DATA)")
    args = parser.parse_args(argv)
    try:
        return serve(args.port, not args.no_browser, args.data_dir, args.seed)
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
