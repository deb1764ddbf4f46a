"""The page server itself: who may act, the one-line errors, the clean
stop, the installed page, the report link and the main job's way in."""

import json
import os
import shlex
import socket
import subprocess
import sys
import time
import urllib.error
import urllib.request

import pytest

from page_support import MAIN_JOB_PAGE, PageServerProcess, didired_form, get, own_headers, post, wait_for_end
import statement_modules
from standin_host import request_guard
from standin_host.project_paths import SAMPLE_PAGE


def test_a_start_from_the_page_origin_with_its_token_plays(server):
    status, answer = post(server.url + "start", {"form": didired_form(), "balance": "100"},
                          own_headers(server, server.token()))
    assert (status, answer["ok"]) == (200, True)
    assert wait_for_end(server)["state"] == "finished"
    assert server.form_data_file.stat().st_size == 0 and server.records_file.is_file()


def test_the_stand_in_alone_tells_only_the_hosts_figures_and_the_main_job_adds_its_own(server, job_server):
    figures = {}
    for which, served in (("stand-in", server), ("main job", job_server)):
        _, answer = post(served.url + "start", {"form": didired_form(), "balance": "100"},
                         own_headers(served, served.token()))
        assert answer["ok"], answer
        figures[which] = wait_for_end(served)
    alone, driven = figures["stand-in"], figures["main job"]
    # The same run at the same wheel: the host's figures agree.
    for name in ("state", "outcome", "record", "balance", "spins", "bets", "waited"):
        assert alone[name] == driven[name], name
    # Only the job knows the strategy's bet, the odds and the report.
    assert (alone["streak"], alone["odds"], alone["odds_note"], alone["report"]) == (None, None, None, None)
    assert isinstance(driven["streak"], int) and driven["report"] == "the run's report"
    assert driven["odds"] is not None or driven["odds_note"].startswith("exact odds unavailable")


@pytest.mark.parametrize("headers", [
    {"Origin": "http://evil.example"},
    {"Origin": "null"},
    {"Origin": None},
    {"X-Didired-Token": None},
    {"X-Didired-Token": "not the token"},
    {"X-Didired-Token": ""},
], ids=["foreign origin", "null origin", "no origin", "no token", "wrong token", "empty token"])
def test_a_post_not_from_the_page_is_refused_and_nothing_is_written(server, headers):
    sent = {name: value for name, value in {**own_headers(server, server.token()), **headers}.items()
            if value is not None}
    status, answer = post(server.url + "start", {"form": didired_form(), "balance": "100"}, sent)
    assert status == 403 and answer["ok"] is False
    assert not server.appdata.exists()
    assert server.status() == {"state": "idle", "busy": False}


def test_a_request_naming_another_host_is_refused(server):
    headers = {"Host": "evil.example", **own_headers(server, server.token())}
    with pytest.raises(urllib.error.HTTPError) as refused:
        get(server.url, {"Host": "evil.example"})
    assert refused.value.code == 421
    status, _ = post(server.url + "start", {"form": didired_form(), "balance": "100"}, headers)
    assert status == 421
    assert not server.appdata.exists()


@pytest.mark.parametrize("body, content_type", [
    (b"{not json", "application/json"),
    (b"[1, 2]", "application/json"),
    (json.dumps({"form": didired_form()}).encode(), "text/plain"),
    (b'{"form": ' * 100_000, "application/json"),
])
def test_a_malformed_request_is_refused(server, body, content_type):
    headers = {**own_headers(server, server.token()), "Content-Type": content_type}
    request = urllib.request.Request(server.url + "start", data=body, method="POST", headers=headers)
    with pytest.raises(urllib.error.HTTPError) as refused:
        urllib.request.urlopen(request, timeout=30)
    assert refused.value.code in (400, 413, 415)
    assert not server.appdata.exists()


@pytest.mark.parametrize("beyond", [1, 1000])
def test_a_request_beyond_the_body_cap_is_refused_unread(server, beyond):
    # Valid JSON, a good form with a field of padding: refused for its size alone.
    form = json.dumps({"form": didired_form(), "padding": ""}).encode()
    body = form.replace(b'"padding": ""', b'"padding": "' + b"x" * (request_guard.MAX_BODY - len(form) + beyond) + b'"')
    assert len(body) == request_guard.MAX_BODY + beyond
    headers = {**own_headers(server, server.token()), "Content-Type": "application/json"}
    request = urllib.request.Request(server.url + "start", data=body, method="POST", headers=headers)
    with pytest.raises(urllib.error.HTTPError) as refused:
        urllib.request.urlopen(request, timeout=30)
    assert refused.value.code == 413
    assert not server.appdata.exists()


def test_the_answer_to_a_request_refused_while_it_is_still_coming_in_reaches_the_client(server):
    # The server answers 413 once it has the headers, and reads on what the
    # client sends before it closes: closed with the body unread, the
    # connection is reset and the client never sees the answer.
    length = 16 * request_guard.MAX_BODY
    headers = {**own_headers(server, server.token()), "Host": f"127.0.0.1:{server.port}",
               "Content-Type": "application/json", "Content-Length": str(length)}
    head = "POST /start HTTP/1.1\r\n" + "".join(f"{name}: {value}\r\n" for name, value in headers.items()) + "\r\n"
    with socket.create_connection(("127.0.0.1", server.port), timeout=30) as client:
        client.sendall(head.encode("ascii") + b"x" * request_guard.MAX_BODY)
        time.sleep(0.3)  # answered and shut on the server's side meanwhile
        client.sendall(b"x" * (length - request_guard.MAX_BODY))
        answer = b""
        while chunk := client.recv(65536):
            answer += chunk
    assert answer.split(b"\r\n", 1)[0].split(b" ")[1] == b"413", answer[:200]
    assert not server.appdata.exists()


def test_the_page_is_the_sample_page_after_panelgrafts_install_run(server):
    installed = {name: (server.data / "page" / name).read_text() for name in ("index.html", "scripts.js")}
    sample = {name: (SAMPLE_PAGE / name).read_text() for name in ("index.html", "scripts.js")}
    assert installed == statement_modules.install(sample)
    served = get(server.url).read().decode("utf-8")
    assert served.count('<option value="Didired">Didired</option>') == 1
    assert get(server.url + "scripts.js").read().decode("utf-8") == installed["scripts.js"]


def test_the_report_link_answers_before_and_after_a_report_exists(server):
    with pytest.raises(urllib.error.HTTPError) as missing:
        get(server.url + "report")
    assert missing.value.code == 404
    server.data.mkdir(parents=True, exist_ok=True)
    (server.data / "report.html").write_text("<!DOCTYPE html><title>report</title>")
    assert get(server.url + "report").read() == b"<!DOCTYPE html><title>report</title>"


def test_a_taken_port_gives_a_one_line_error(tmp_path):
    with socket.socket() as taken:
        taken.bind(("127.0.0.1", 0))
        taken.listen()
        port = taken.getsockname()[1]
        server = PageServerProcess(tmp_path, "--port", str(port))
        returncode = server.process.wait(timeout=120)
        err = server.process.stderr.read()
    assert returncode == 2
    assert err.splitlines() == [f"error: port {port} on 127.0.0.1 is taken (is the page already served?); "
                                f"choose another with --port N"]
    assert server.next_line() is None
    assert not server.data.exists()


def test_ctrl_c_stops_an_idle_server_cleanly_and_frees_its_port(start_server):
    server = start_server()
    assert server.interrupt() == (0, "stopped\n", "")
    with socket.socket() as again:
        again.bind(("127.0.0.1", server.port))


def test_the_default_browser_is_opened_at_the_address(start_server, tmp_path):
    # webbrowser runs the command in $BROWSER with the address for %s.
    opened = tmp_path / "opened.txt"
    record = "import sys; open(sys.argv[2], 'w').write(sys.argv[1])"
    command = " ".join([shlex.quote(sys.executable), "-c", shlex.quote(record), "%s", shlex.quote(str(opened))])
    server = start_server(browser=True, env={"BROWSER": command})
    deadline = time.monotonic() + 30
    while not opened.exists() or not opened.read_text():
        assert time.monotonic() < deadline, "the browser was not opened"
        time.sleep(0.05)
    assert opened.read_text() == server.url
    assert server.interrupt() == (0, "stopped\n", "")


def test_the_main_jobs_page_option_writes_the_report_of_a_page_run(start_server, tmp_path):
    server = start_server(command=["-c", MAIN_JOB_PAGE, "0", str(tmp_path / "data")])
    server.data = tmp_path / "data"
    _, answer = post(server.url + "start", {"form": didired_form(), "balance": "100"},
                     own_headers(server, server.token()))
    assert answer["ok"], answer
    finished = wait_for_end(server)
    assert (finished["state"], finished["report"], finished["message"]) == ("finished", "the run's report", None)
    report = get(server.url + "report").read().decode("utf-8")
    # The page's settings, not the command line's (Martingale by default).
    assert "Didired report" in report and finished["outcome"] in report and "Fibonacci" in report
    assert server.interrupt() == (0, "stopped\n", "")


def test_the_main_jobs_page_option_gives_the_one_line_error_of_a_taken_port(tmp_path):
    with socket.socket() as taken:
        taken.bind(("127.0.0.1", 0))
        taken.listen()
        port = taken.getsockname()[1]
        finished = subprocess.run([sys.executable, "-c", MAIN_JOB_PAGE, str(port), str(tmp_path / "data")],
                                  capture_output=True, text=True, timeout=120,
                                  env=dict(os.environ, APPDATA=str(tmp_path / "appdata")))
    assert finished.returncode == 2 and finished.stdout == ""
    assert finished.stderr.splitlines() == [f"tools/main: error: port {port} on 127.0.0.1 is taken (is the page "
                                            f"already served?); choose another with --port N"]
    assert not (tmp_path / "data").exists()


@pytest.mark.parametrize("change, expected", [
    (dict(wait="2000"), "the run would never end: waiting for 2,000 misses in a row"),
    (dict(base_unit="0.3"), "the base unit 0.3 is not a chip of the table"),
    (dict(goal="500000", max_loss="9000"), "the exact odds of the run cannot be computed"),
], ids=["endless wait", "no chip", "odds too large"])
def test_the_main_jobs_page_plays_by_the_main_jobs_rule_set(start_server, tmp_path, change, expected):
    server = start_server(command=["-c", MAIN_JOB_PAGE, "0", str(tmp_path / "data")])
    server.data = tmp_path / "data"
    status, answer = post(server.url + "start", {"form": didired_form(**change), "balance": "10000"},
                          own_headers(server, server.token()))
    assert (status, answer["ok"]) == (200, False)
    assert any(message.startswith(expected) for message in answer["messages"]), answer
    assert not server.form_data_file.exists() and not server.records_file.exists()
    # A wait beyond the stand-in host's own bound of 10, within the rule set's.
    _, answer = post(server.url + "start", {"form": didired_form(wait="11"), "balance": "100"},
                     own_headers(server, server.token()))
    assert answer["ok"], answer
    assert server.interrupt() == (0, "stopped\n", "")
