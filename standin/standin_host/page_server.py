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

Only the page that this process served can act (standin_host.request_guard).
The page is standin_host.served_page, the form's rules
standin_host.form_rules, the host that starts runs standin_host.run_start.

    python -m standin_host.page_server [--port N] [--no-browser] [--seed S]
"""

import argparse
import collections
import contextlib
import errno
import io
import json
import math
import os
import pathlib
import signal
import socket
import sys
import threading
import time
import traceback
import urllib.parse
import webbrowser
import http.server

from . import folder_rules, safe_files, writer_lock
from .form_rules import appdata_folder
from .host_records import OUTBOX_DIR, default_data_dir, unmailed_run
from .request_guard import DeadlineReader, Refused, action_body, names_this_server
from .run_start import HOLDER, Host, os_error_text
from .served_page import ASSETS, DEFAULT_PORT, PageError, host_page

# The connections: seconds a client has to send its whole request (and for
# each write of the answer), how many are served at once, and the queue of
# connections not yet taken.
IDLE_TIMEOUT = 10.0
MAX_CONNECTIONS = 64
REQUEST_QUEUE_SIZE = 128
# Seconds a connection turned away keeps its 503 answer open to the client.
TURNED_AWAY_SECONDS = 1.0
# Once a connection's answer is sent, what the client still sends of its
# request is read for this long, and this much, at most, before the close.
LINGER_SECONDS = 1.0
LINGER_BYTES = 4 * 1024 * 1024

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

    def shutdown_request(self, request):
        """Closes a served connection once the client has sent what it
        will of its request (within LINGER_SECONDS and LINGER_BYTES): closed
        while a request refused unread (too large) is still coming in, the
        connection would be reset, and the answer lost with it."""
        try:
            request.shutdown(socket.SHUT_WR)
            deadline = time.monotonic() + LINGER_SECONDS
            drained = 0
            while drained < LINGER_BYTES and (left := deadline - time.monotonic()) > 0:
                request.settimeout(left)
                chunk = request.recv(65536)
                if not chunk:
                    break
                drained += len(chunk)
        except OSError:
            pass
        self.close_request(request)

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
        self.rfile = io.BufferedReader(DeadlineReader(self.connection, self.server.idle_timeout))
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
        try:
            body = action_body(self.headers, self.rfile, self.server.origins, self.server.host.token)
        except Refused as refused:
            return self._send_json(refused.status, {"ok": False, "messages": [refused.message]})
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
        if names_this_server(self.headers, self.server.origins):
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

    rules: the rule set that decides what the page can play (see form_rules.validate;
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
            return fail(f"the data folder {data_dir} cannot be used: {os_error_text(error)}")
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
            return fail(f"the page cannot be installed in {host.page_dir}: {os_error_text(error)}")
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
