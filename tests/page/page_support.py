"""Helpers of the page tests: the stand-in host's page server as a child
process on a free port, with its own data folders."""

import json
import os
import queue
import re
import signal
import subprocess
import sys
import threading
import urllib.error
import urllib.request

# The wheel seed the page tests serve with.
SEED = 11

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
