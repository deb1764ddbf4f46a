"""Helpers of the page tests: the stand-in host's page server as a child
process on a free port, with its own data folders."""

import atexit
import functools
import json
import os
import pathlib
import queue
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time
import urllib.error
import urllib.request

# The wheel seed the page tests serve with.
SEED = 11

from standin_host.project_paths import JOB_DIR

# The main job's --page as a child process: python -c MAIN_JOB_PAGE PORT DATA.
MAIN_JOB_PAGE = ("import argparse, pathlib, sys\n"
                 f"sys.path.insert(0, {str(JOB_DIR)!r})\n"
                 "import didired_job\n"
                 "didired_job.PROG = 'tools/main'\n"
                 "from didired_job.page import run_page\n"
                 "data = pathlib.Path(sys.argv[2])\n"
                 "sys.exit(run_page(argparse.Namespace(port=int(sys.argv[1]), no_browser=True, data_dir=data,\n"
                 "                                     seed=11, table_limit=500, report=data / 'report.html')))\n")

STARTUP_SECONDS = 120


class PageServerProcess:
    """`python -m standin_host.page_server` in a child process. `data` is
    its host data folder and `appdata` its APPDATA."""

    def __init__(self, tmp_path, *arguments, env=None, browser=False, command=("-m", "standin_host.page_server")):
        self.data = tmp_path / "host-data"
        self.appdata = tmp_path / "appdata"
        environment = dict(os.environ, DIDIRED_STANDIN_DATA=str(self.data), APPDATA=str(self.appdata))
        environment.update(env or {})
        self.process = subprocess.Popen(
            [sys.executable, *command, *([] if browser else ["--no-browser"]), *arguments],
            stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, env=environment)
        self._lines = queue.Queue()
        self._ended = False
        threading.Thread(target=self._read, daemon=True).start()
        self.url = self.port = None

    def _read(self):
        for line in self.process.stdout:
            self._lines.put(line)
        self._lines.put(None)

    def next_line(self, timeout=STARTUP_SECONDS):
        """The server's next line of output; None once it has ended."""
        if self._ended:
            return None
        line = self._lines.get(timeout=timeout)
        self._ended = line is None
        return line

    def wait_until_serving(self):
        line = self.next_line()
        if line is None:
            self.process.wait(timeout=30)
            raise AssertionError(f"the server ended ({self.process.returncode}): {self.process.stderr.read()}")
        match = re.search(r"(http://127\.0\.0\.1:(\d+)/)", line)
        assert match, line
        self.url, self.port = match.group(1), int(match.group(2))
        return self

    @property
    def form_data_file(self):
        return self.appdata / "Quillmoor_Roulette" / "form_data.txt"

    @property
    def records_file(self):
        return self.data / "records.csv"

    def token(self):
        page = get(self.url).read().decode("utf-8")
        return re.search(r'<meta name="didired-token" content="([^"]+)">', page).group(1)

    def status(self):
        return json.loads(get(self.url + "status").read())

    def interrupt(self, timeout=30):
        """Ctrl-C: returns (exit status, rest of stdout, stderr)."""
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGINT)
        returncode = self.process.wait(timeout=timeout)
        rest = []
        while (line := self.next_line(timeout=10)) is not None:
            rest.append(line)
        return returncode, "".join(rest), self.process.stderr.read()

    def kill(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait(timeout=30)


def get(url, headers=None):
    return urllib.request.urlopen(urllib.request.Request(url, headers=headers or {}), timeout=30)


def post(url, body, headers):
    """(HTTP status, the answer: decoded JSON, or text) of a POST, refusals
    included."""
    data = json.dumps(body).encode("utf-8")
    request = urllib.request.Request(url, data=data, method="POST",
                                     headers={"Content-Type": "application/json", **headers})
    try:
        with urllib.request.urlopen(request, timeout=30) as answer:
            return answer.status, _decoded(answer.read())
    except urllib.error.HTTPError as error:
        return error.code, _decoded(error.read())


def _decoded(body):
    try:
        return json.loads(body)
    except ValueError:
        return body.decode("utf-8", "replace")


def didired_form(option="Fibonacci", wait="1", base_unit="1", goal="10", max_loss="50", strategy="Didired"):
    """A form as the page's FormData sends it."""
    return {"base_unit": base_unit, "goal": goal, "max_loss": max_loss, "option_menu_strategy": strategy,
            "lumoraPick_center": "", "option_menu_zeruviv_your_option": option,
            "option_menu_zeruviv_your_scan": wait}


def own_headers(server, token):
    """The headers of a POST from the server's own page."""
    return {"Origin": f"http://127.0.0.1:{server.port}", "X-Didired-Token": token}


def child_processes(pid):
    """The ids of the processes whose parent is `pid` (Linux: from /proc)."""
    children = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat", encoding="utf-8", errors="replace") as file:
                fields = file.read().rsplit(")", 1)[1].split()
        except OSError:
            continue  # ended meanwhile
        if int(fields[1]) == pid:
            children.append(int(entry))
    return children


def run_process(server, timeout=60):
    """The id of the child process that plays the server's run (the only
    child of the server that runs standin_host.page_run)."""
    deadline = time.monotonic() + timeout
    while True:
        for child in child_processes(server.process.pid):
            try:
                with open(f"/proc/{child}/cmdline", "rb") as file:
                    command = file.read()
            except OSError:
                continue
            if b"standin_host.page_run" in command:
                return child
        assert time.monotonic() < deadline, "no run process"
        time.sleep(0.02)


def wait_for_end(server, timeout=60):
    """The server's status once its run is over."""
    deadline = time.monotonic() + timeout
    while (status := server.status())["busy"]:
        assert time.monotonic() < deadline, status
        time.sleep(0.05)
    return status


def long_form():
    """A form whose run goes on far longer than any test: it waits for 10
    misses in a row before every bet toward a goal of 1000 base units."""
    return didired_form(option="Martingale", wait="10", base_unit="0.1", goal="100", max_loss="500")


@functools.cache
def installed_progressions():
    """The progressions the page offers once Panelgraft has installed it
    (installed once, into a folder of its own)."""
    from standin_host import safe_files, served_page

    made = tempfile.mkdtemp(prefix="didired-page-")
    atexit.register(shutil.rmtree, made, True)
    folder = pathlib.Path(made) / "page"
    served_page.install_page(folder)
    return served_page.page_progressions(safe_files.read_regular_file(folder / "index.html").decode("utf-8"))


def validate(form, balance, **settings):
    """The host's check of a Start request, with the installed page's menu."""
    from standin_host import form_rules

    return form_rules.validate(form, balance, progressions=installed_progressions(), **settings)
