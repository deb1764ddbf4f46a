"""The page server at its edges: one server per data folder, folders and
files that another user could steer, connections that never finish, the
run in a process of its own that may hang or crash, and requests that must
all be answered."""

import io
import json
import os
import select
import signal
import socket
import threading
import time
import urllib.error

import pytest

from page_support import (MAIN_JOB_PAGE, SEED, didired_form, get, long_form, own_headers, post,
                          run_process, wait_for_end)
from standin_host import page_server, run_start, served_page

if not os.path.isdir("/proc/self"):
    pytest.skip("these tests find the run's process in /proc", allow_module_level=True)

SECRET = "only its owner may read this\n"


def start_run(server, form=None, balance="1000"):
    status, answer = post(server.url + "start", {"form": form or long_form(), "balance": balance},
                          own_headers(server, server.token()))
    assert (status, answer["ok"]) == (200, True), answer
    return answer


def refusal(server, form=None, balance="100"):
    """The messages of a Start the host refuses (200, "ok" false)."""
    status, answer = post(server.url + "start", {"form": form or didired_form(), "balance": balance},
                          own_headers(server, server.token()))
    assert (status, answer["ok"]) == (200, False), answer
    return answer["messages"]


def ended(pid):
    """True once the process has ended (gone, or a zombie nobody reaped)."""
    try:
        with open(f"/proc/{pid}/stat", encoding="utf-8") as file:
            return file.read().rsplit(")", 1)[1].split()[0] in ("Z", "X")
    except FileNotFoundError:
        return True


def wait_until(condition, timeout=30, what="the condition"):
    deadline = time.monotonic() + timeout
    while not condition():
        assert time.monotonic() < deadline, f"{what} did not come within {timeout} s"
        time.sleep(0.02)


def status_of(server, expected_state):
    wait_until(lambda: server.status()["state"] == expected_state, what=f"state {expected_state}")
    return server.status()


# -- one server per data folder ----------------------------------------------------

@pytest.mark.parametrize("main_job", [False, True], ids=["stand-in", "main job"])
def test_a_second_server_on_the_same_data_folder_says_so_in_one_line_and_ends(start_server, tmp_path, main_job):
    data = tmp_path / "shared" / "host-data"
    command = ["-c", MAIN_JOB_PAGE, "0", str(data)] if main_job else None
    first = start_server("--seed", str(SEED), folder=tmp_path / "shared", command=command)
    second = start_server(folder=tmp_path / "shared", command=command, serving=False)
    assert second.process.wait(timeout=120) == 2
    lead = "tools/main: error: " if main_job else "error: "
    assert second.process.stderr.read().splitlines() == [
        f"{lead}the data folder {data} is in use by process {first.process.pid}, the page server: one process "
        f"writes there at a time; wait for its end or stop it, or give this one another folder (--data-dir)"]
    assert second.next_line() is None
    # The first one serves on, and plays.
    start_run(first, didired_form(), "100")
    assert wait_for_end(first)["state"] == "finished"
    assert first.interrupt() == (0, "stopped\n", "")


def test_servers_with_one_form_data_folder_never_play_each_others_settings(start_server, tmp_path):
    shared = tmp_path / "appdata"
    first = start_server("--seed", str(SEED), env={"APPDATA": str(shared)})
    second = start_server("--seed", str(SEED), env={"APPDATA": str(shared)})
    start_run(first)
    [message] = refusal(second, didired_form(option="Fibonacci", wait="0"))
    assert message == (f"another page server (process {first.process.pid}) plays with the form data in "
                       f"{shared / 'Quillmoor_Roulette'}: stop it first")
    assert second.status() == {"state": "idle", "busy": False}
    status = first.status()
    assert (status["state"], status["progression"], status["wait"]) == ("running", "Martingale", 10)
    assert first.interrupt() == (0, "stopped\n", "")
    # Once the first is gone, the second takes the folder.
    start_run(second, didired_form(), "100")
    assert wait_for_end(second)["state"] == "finished"


# -- folders and files another user could steer -------------------------------------

@pytest.mark.parametrize("folder, mode, what", [
    ("host-data", 0o770, "the data folder"),
    ("host-data", 0o757, "the data folder"),
    ("host-data/page", 0o775, "the page folder"),
    ("host-data/outbox", 0o730, "the outbox"),
    ("appdata/Quillmoor_Roulette", 0o777, "the form data folder"),
])
def test_a_folder_that_others_can_write_is_refused(start_server, tmp_path, folder, mode, what):
    path = tmp_path / "server" / folder
    path.mkdir(parents=True)
    path.chmod(mode)
    server = start_server(folder=tmp_path / "server", serving=False)
    assert server.process.wait(timeout=120) == 1
    assert server.process.stderr.read().splitlines() == [
        f"error: {what} {path} can be written by other users (mode {mode:04o}): make it private "
        f"(chmod go-w {path}) or use another folder"]
    assert server.next_line() is None


@pytest.mark.skipif(os.geteuid() != 0, reason="giving a folder to another user takes root")
def test_a_data_folder_of_another_user_is_refused(start_server, tmp_path):
    path = tmp_path / "server" / "host-data"
    path.mkdir(parents=True, mode=0o700)
    os.chown(path, 12345, -1)
    server = start_server(folder=tmp_path / "server", serving=False)
    assert server.process.wait(timeout=120) == 1
    [line] = server.process.stderr.read().splitlines()
    assert line == f"error: the data folder {path} belongs to another user (uid 12345): use a folder of your own"


def test_a_shared_folder_with_the_sticky_bit_is_served(start_server, tmp_path):
    path = tmp_path / "server" / "host-data"
    path.mkdir(parents=True)
    path.chmod(0o1777)
    server = start_server("--seed", str(SEED), folder=tmp_path / "server")
    start_run(server, didired_form(), "100")
    assert wait_for_end(server)["state"] == "finished"
    assert server.interrupt() == (0, "stopped\n", "")


def test_a_linked_form_data_file_is_replaced_never_written_through(server, tmp_path):
    victim = tmp_path / "victim.txt"
    victim.write_text(SECRET)
    folder = server.appdata / "Quillmoor_Roulette"
    folder.mkdir(parents=True, mode=0o700)
    server.form_data_file.symlink_to(victim)
    start_run(server, didired_form(), "100")
    assert wait_for_end(server)["state"] == "finished"
    assert victim.read_text() == SECRET
    assert not server.form_data_file.is_symlink() and server.form_data_file.stat().st_size == 0


def test_linked_page_files_are_replaced_at_the_install_never_written_through(start_server, tmp_path):
    page = tmp_path / "server" / "host-data" / "page"
    page.mkdir(parents=True, mode=0o700)
    victims = {}
    for name in served_page.PAGE_FILES:
        victims[name] = tmp_path / f"victim-{name}"
        victims[name].write_text(SECRET)
        (page / name).symlink_to(victims[name])
    server = start_server(folder=tmp_path / "server")
    assert all(victim.read_text() == SECRET for victim in victims.values())
    assert not any((page / name).is_symlink() for name in served_page.PAGE_FILES)
    assert '<option value="Didired">Didired</option>' in get(server.url).read().decode("utf-8")
    assert server.interrupt() == (0, "stopped\n", "")


@pytest.mark.parametrize("address, file", [
    ("", "page/index.html"),
    ("scripts.js", "page/scripts.js"),
    ("styles.css", "page/styles.css"),
    ("report", "report.html"),
])
def test_only_regular_files_are_served_never_links_or_pipes(server, tmp_path, address, file):
    secret = tmp_path / "secret.txt"
    secret.write_text(SECRET)
    secret.chmod(0o600)
    path = server.data / file
    path.unlink(missing_ok=True)
    path.symlink_to(secret)
    for _ in range(2):
        with pytest.raises(urllib.error.HTTPError) as refused:
            get(server.url + address)
        assert refused.value.code == 403 and SECRET not in refused.value.read().decode("utf-8", "replace")
        # A named pipe would hold a plain read for ever.
        path.unlink()
        os.mkfifo(path)
    assert secret.read_text() == SECRET


def test_the_main_jobs_page_run_writes_its_report_never_through_a_link(start_server, tmp_path):
    data = tmp_path / "data"
    server = start_server(command=["-c", MAIN_JOB_PAGE, "0", str(data)])
    server.data = data
    victim = tmp_path / "victim.html"
    victim.write_text(SECRET)
    # A file in the report's place while it is made: never used.
    (data / "report.html.partial").symlink_to(victim)
    start_run(server, didired_form(), "100")
    finished = wait_for_end(server)
    assert (finished["state"], finished["report"], finished["message"]) == ("finished", "the run's report", None)
    assert victim.read_text() == SECRET
    assert "Didired report" in get(server.url + "report").read().decode("utf-8")
    # A link in the report's own place: the run is refused before it plays.
    (data / "report.html").unlink()
    (data / "report.html").symlink_to(victim)
    [message] = refusal(server)
    assert message == (f"the report {data / 'report.html'} is a link: the job writes no file through a link; "
                       f"give another file")
    assert victim.read_text() == SECRET
    assert server.interrupt() == (0, "stopped\n", "")


HEADER = {"records.csv": "run,date,casino,strategy,base_unit,initial_balance,goal,balance,result,total_time\n",
          "balances.csv": "run,spin,balance\n"}


@pytest.mark.parametrize("make, expected", [
    (lambda data: _read_only_file(data, "records.csv"), "the records file {data}/records.csv is read-only"),
    (lambda data: _read_only_file(data, "balances.csv"), "the balances file {data}/balances.csv is read-only"),
    (lambda data: (data / "records.csv").symlink_to(data / "elsewhere.csv"),
     "the records file {data}/records.csv is a link"),
    (lambda data: data.chmod(0o500), "the data folder {data} is read-only"),
    (lambda data: (data / "outbox").mkdir(mode=0o500), "the outbox {data}/outbox is read-only"),
], ids=["records read-only", "balances read-only", "records a link", "data folder read-only",
        "outbox read-only"])
def test_a_host_file_that_cannot_be_written_refuses_the_run_before_it_plays(server, make, expected):
    make(server.data)
    try:
        messages = refusal(server)
        assert any(message.startswith(expected.format(data=server.data)) for message in messages), messages
        assert server.status() == {"state": "idle", "busy": False}
        # Nothing was played or written: no form, no balances of a run that
        # the records lack.
        assert not server.form_data_file.exists()
        balances = server.data / "balances.csv"
        assert not balances.exists() or balances.read_text() == HEADER["balances.csv"]
    finally:
        server.data.chmod(0o700)


def _read_only_file(data, name):
    (data / name).write_text(HEADER[name])
    (data / name).chmod(0o444)


# -- connections ------------------------------------------------------------------------

def closed_by_server(connection):
    """True when the server has closed the connection (what it sent
    before, a 408 for instance, is read and dropped)."""
    try:
        while connection.recv(4096):
            pass
        return True
    except ConnectionError:
        return True


def test_an_idle_connection_is_closed_at_its_deadline(start_server):
    server = start_server("--idle-timeout", "0.5")
    with socket.create_connection(("127.0.0.1", server.port), timeout=30) as idle:
        assert closed_by_server(idle)
    assert server.status() == {"state": "idle", "busy": False}
    assert server.interrupt() == (0, "stopped\n", "")


def test_a_request_sent_slowly_is_cut_off_at_its_deadline(start_server):
    server = start_server("--idle-timeout", "0.5")
    with socket.create_connection(("127.0.0.1", server.port), timeout=30) as slow:
        slow.sendall(f"GET /status HTTP/1.0\r\nHost: 127.0.0.1:{server.port}\r\n".encode())
        cut_off = False
        for _ in range(300):  # a header line every 0.1 s: 30 s at the most
            try:
                slow.sendall(b"X-Slow: 1\r\n")
            except OSError:
                cut_off = True
                break
            if select.select([slow], [], [], 0.1)[0]:
                cut_off = closed_by_server(slow)
                break
        assert cut_off
    assert server.interrupt() == (0, "stopped\n", "")


def test_connections_beyond_the_cap_are_answered_503_and_the_server_recovers(start_server):
    server = start_server("--max-connections", "3", "--idle-timeout", "60")
    idle = [socket.create_connection(("127.0.0.1", server.port), timeout=30) for _ in range(3)]
    try:
        with socket.create_connection(("127.0.0.1", server.port), timeout=30) as extra:
            extra.sendall(f"GET /status HTTP/1.0\r\nHost: 127.0.0.1:{server.port}\r\n\r\n".encode())
            answer = b""
            while chunk := extra.recv(4096):
                answer += chunk
        assert answer.startswith(b"HTTP/1.0 503 ") and answer.endswith(b"the stand-in host is busy: try it again\n")
    finally:
        for connection in idle:
            connection.close()

    def answers():
        try:
            return server.status() == {"state": "idle", "busy": False}
        except urllib.error.HTTPError as error:
            assert error.code == 503
            return False

    wait_until(answers, what="an answer once the idle connections closed")
    assert server.interrupt() == (0, "stopped\n", "")


def test_the_listening_queue_holds_a_hundred_connections(tmp_path):
    server = page_server.PageServer(0, run_start.Host(tmp_path / "page", tmp_path))
    waiting = []
    try:
        # Nobody accepts them: each must still be taken into the queue.
        for _ in range(100):
            waiting.append(socket.create_connection(("127.0.0.1", server.port), timeout=5))
    finally:
        for connection in waiting:
            connection.close()
        server.server_close()


# -- the run in its own process ---------------------------------------------------------

def test_the_run_plays_in_a_child_process_while_the_server_answers(start_server):
    server = start_server("--seed", str(SEED))
    start_run(server)
    child = run_process(server)
    assert child != server.process.pid
    seen = [server.status() for _ in range(20)]
    assert all(status["state"] == "running" and status["busy"] for status in seen)
    # The figures come from the run as it goes.
    wait_until(lambda: server.status()["spins"] > seen[-1]["spins"], what="more spins")
    assert server.interrupt() == (0, "stopped\n", "")
    assert ended(child)


# A crash as an abort: under AddressSanitizer the child's SIGSEGV is the
# sanitizer's to report, and the process exits instead of dying by it.
@pytest.mark.parametrize("kill", [signal.SIGABRT, signal.SIGKILL], ids=["crash", "killed"])
def test_a_run_whose_process_dies_is_failed_and_the_server_plays_on(start_server, kill):
    server = start_server("--seed", str(SEED))
    start_run(server)
    os.kill(run_process(server), kill)
    status = wait_for_end(server)
    assert status["state"] == "failed"
    assert status["message"].startswith(f"the run failed: its process was ended by signal {kill.name} before the "
                                        f"run was over")
    start_run(server, didired_form(), "100")
    assert wait_for_end(server)["state"] == "finished"
    assert server.interrupt() == (0, "stopped\n", "")


@pytest.mark.parametrize("stop", ["the page's stop", "ctrl-c"])
def test_a_hung_run_leaves_the_server_answering_and_is_ended_by_a_stop(start_server, stop):
    server = start_server("--seed", str(SEED))
    start_run(server)
    child = run_process(server)
    os.kill(child, signal.SIGSTOP)  # the run hangs
    try:
        seen = [server.status() for _ in range(10)]
        assert all(status["state"] == "running" and status["busy"] for status in seen)
        if stop == "ctrl-c":
            assert server.interrupt() == (0, "stopped\n", "")
        else:
            status, answer = post(server.url + "stop", {}, own_headers(server, server.token()))
            assert (status, answer["ok"]) == (200, True)
            status = wait_for_end(server)
            assert (status["state"], status["message"]) == (
                "stopped", "the stand-in host stopped the run (its process was ended)")
            start_run(server, didired_form(), "100")
            assert wait_for_end(server)["state"] == "finished"
            assert server.interrupt() == (0, "stopped\n", "")
        assert ended(child)
    finally:
        if not ended(child):
            os.kill(child, signal.SIGKILL)


def test_a_stop_from_the_page_ends_the_run_at_its_next_call_to_the_host(server):
    start_run(server)
    wait_until(lambda: server.status()["spins"] > 0, what="the first spins")
    status, answer = post(server.url + "stop", {}, own_headers(server, server.token()))
    assert (status, answer["ok"]) == (200, True)
    status = wait_for_end(server)
    # Stopped by the run itself, not by ending its process.
    assert (status["state"], status["message"]) == ("stopped", "the stand-in host stopped the run")
    assert not server.records_file.exists()


def test_a_run_whose_server_dies_ends_by_itself(start_server):
    server = start_server("--seed", str(SEED))
    start_run(server)
    child = run_process(server)
    server.kill()
    wait_until(lambda: ended(child), timeout=60, what="the end of the orphaned run")


def test_a_stop_without_a_run_is_answered(server):
    status, answer = post(server.url + "stop", {}, own_headers(server, server.token()))
    assert (status, answer) == (200, {"ok": False, "messages": ["no run is going"]})


# -- every request is answered ------------------------------------------------------------

@pytest.mark.parametrize("wait", ["9" * 9999, "1" * 7, "12345678901234567890"])
def test_a_wait_count_of_many_digits_gets_an_answer(server, wait):
    [message] = refusal(server, didired_form(wait=wait))
    assert message.startswith("the wait count must be a whole number from 0 to 10, not '")
    assert not server.appdata.exists()


def test_an_unexpected_error_is_a_500_answer_and_the_server_goes_on(tmp_path):
    def broken_rules(**settings):
        raise ZeroDivisionError("division by zero")

    host = run_start.Host(tmp_path / "page", tmp_path, rules=broken_rules)
    err = io.StringIO()
    server = page_server.PageServer(0, host, err=err)
    serving = threading.Thread(target=server.serve_forever, kwargs=dict(poll_interval=0.05), daemon=True)
    serving.start()
    try:
        url = f"http://127.0.0.1:{server.port}/"
        headers = {"Origin": f"http://127.0.0.1:{server.port}", "X-Didired-Token": host.token}
        status, answer = post(url + "start", {"form": didired_form(), "balance": "100"}, headers)
        assert (status, answer) == (500, {"ok": False, "messages": [
            "the stand-in host failed: ZeroDivisionError: division by zero"]})
        assert err.getvalue() == "error: POST /start failed: ZeroDivisionError: division by zero\n"
        assert json.loads(get(url + "status").read()) == {"state": "idle", "busy": False}
    finally:
        server.shutdown()
        server.server_close()


def test_sigterm_stops_the_server_and_its_run_as_ctrl_c_does(start_server):
    server = start_server("--seed", str(SEED))
    start_run(server)
    child = run_process(server)
    server.process.send_signal(signal.SIGTERM)
    assert server.process.wait(timeout=30) == 0
    assert server.interrupt() == (0, "stopped\n", "")
    assert ended(child)


def test_a_run_holds_the_data_folder_while_it_may_write_even_with_its_server_gone(start_server, tmp_path):
    from standin_host import writer_lock

    server = start_server("--seed", str(SEED))
    start_run(server)
    run = run_process(server)
    os.kill(run, signal.SIGSTOP)  # the run between two host calls
    try:
        server.kill()  # the server gone at once: nothing of it lets go of the lock
        with pytest.raises(writer_lock.FolderTaken) as taken:
            writer_lock.WriterLock(server.data, "a test").acquire()
        assert (taken.value.pid, taken.value.holder) == (server.process.pid, "the page server")
    finally:
        os.kill(run, signal.SIGKILL)
        os.kill(run, signal.SIGCONT)
    wait_until(lambda: ended(run), what="the run's end")

    # A process whose first thread has ended may still be ending its others,
    # which hold its files until the last of them is gone.
    def free():
        try:
            writer_lock.WriterLock(server.data, "a test").acquire().release()
        except writer_lock.FolderTaken:
            return False
        return True

    wait_until(free, what="the lock let go by the run's end")


def test_a_run_left_without_its_email_is_told_once_when_a_server_starts(start_server, tmp_path):
    data = tmp_path / "told" / "host-data"
    data.mkdir(parents=True, mode=0o700)
    (data / ".mail-due").write_text("7\n")  # what a run killed between its record and its e-mail leaves
    server = start_server("--seed", str(SEED), folder=tmp_path / "told")
    assert server.process.stderr.readline() == ("run 7 has no report e-mail (the process that played it ended "
                                                "between its record and its e-mail)\n")
    assert not (data / ".mail-due").exists()
    start_run(server, didired_form(), "100")
    assert wait_for_end(server)["state"] == "finished"
    assert not (data / ".mail-due").exists() and len(list((data / "outbox").iterdir())) == 1
    assert server.interrupt() == (0, "stopped\n", "")
