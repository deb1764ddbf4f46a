"""One folder rule for the main job and the page server: a data folder that
others may write to or that another user owns, links and hard links in the
place of the host's files or of --report/--json, and read-only files (by
their mode, even for root) are refused before any work, in one line; a
missing folder of --report and --json is made, the same for both."""

import os
import stat
import subprocess
import sys

import pytest

from main_job_support import child_environment, start_main
from standin_host.project_paths import ROOT
from standin_host.project_paths import BUILD_DIR

ROOT_ONLY = pytest.mark.skipif(os.name != "posix" or os.geteuid() != 0, reason="giving files away takes root")
OTHER_UID = 12345


def finish(child, timeout=600):
    out, err = child.communicate(timeout=timeout)
    return child.returncode, out, err


def job(tmp_path, *options):
    return finish(start_main(tmp_path, "--no-window", "--seed", "1", *options))


def page_server(tmp_path):
    """The stand-in's page server's own answer to the folder (not the main
    job's checks before it): refused in one line, or served (then
    stopped)."""
    env = child_environment()
    env["PYTHONPATH"] = os.pathsep.join([str(ROOT / "standin"), str(BUILD_DIR)])
    env.pop("APPDATA", None)
    server = subprocess.Popen([sys.executable, "-m", "standin_host.page_server", "--port", "0", "--no-browser",
                               "--data-dir", str(tmp_path / "host-data")], stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE, text=True, env=env)
    line = server.stdout.readline()
    if line:
        server.terminate()
    code, out, err = finish(server, timeout=120)
    return code, line + out, err


def tree(folder):
    return {path.relative_to(folder).as_posix(): path.read_bytes() if path.is_file() else None
            for path in sorted(folder.rglob("*"))} if folder.exists() else {}


def shared_folder_with_a_planted_outbox(tmp_path, owner_other):
    """The data folder as a shared folder (mode 1777), where another user
    planted `outbox` as a link to a folder of theirs."""
    data = tmp_path / "host-data"
    data.mkdir()
    data.chmod(0o1777)
    theirs = tmp_path / "theirs"
    theirs.mkdir()
    (data / "outbox").symlink_to(theirs)
    if owner_other:
        os.chown(theirs, OTHER_UID, OTHER_UID)
        os.lchown(data / "outbox", OTHER_UID, OTHER_UID)
    return data, theirs


@pytest.mark.parametrize("owner_other", [pytest.param(True, marks=ROOT_ONLY), False], ids=["theirs", "a link"])
def test_a_planted_outbox_link_in_a_shared_folder_refuses_the_job(tmp_path, owner_other):
    data, theirs = shared_folder_with_a_planted_outbox(tmp_path, owner_other)
    code, out, err = job(tmp_path, "--runs", "3", "--mail")
    assert (code, out) == (2, "")
    assert err == (f"tools/main: error: --data-dir {data}: the outbox {data / 'outbox'} is a link: the stand-in "
                   f"host writes nothing through a link; remove it\n")
    assert list(theirs.iterdir()) == [] and not (data / "records.csv").exists()


@pytest.mark.parametrize("owner_other", [pytest.param(True, marks=ROOT_ONLY), False], ids=["theirs", "a link"])
def test_the_page_server_refuses_the_same_folder_by_the_same_rule(tmp_path, owner_other):
    data, theirs = shared_folder_with_a_planted_outbox(tmp_path, owner_other)
    code, out, err = page_server(tmp_path)
    assert code == 1 and "the stand-in host's page" not in out
    assert err == (f"error: the outbox {data / 'outbox'} is a link: the stand-in host writes nothing "
                   f"through a link; remove it\n")
    assert list(theirs.iterdir()) == []


@pytest.mark.parametrize("mode", [0o777, 0o770, 0o707, 0o720])
def test_a_data_folder_others_may_write_to_is_refused_by_both(tmp_path, mode):
    data = tmp_path / "host-data"
    data.mkdir()
    data.chmod(mode)
    expected = (f"the data folder {data} can be written by other users (mode {mode:04o}): make it private "
                f"(chmod go-w {data}) or use another folder")
    assert job(tmp_path) == (2, "", f"tools/main: error: --data-dir {data}: {expected}\n")
    code, _, err = page_server(tmp_path)
    assert (code, err) == (1, f"error: {expected}\n")
    assert tree(data) == {}


def test_a_shared_folder_with_the_sticky_bit_and_nothing_planted_is_used(tmp_path):
    data = tmp_path / "host-data"
    data.mkdir()
    data.chmod(0o1777)
    code, _, err = job(tmp_path, "--runs", "2", "--mail")
    assert (code, err) == (0, "")
    assert stat.S_IMODE(os.stat(data / "outbox").st_mode) == 0o700


@ROOT_ONLY
@pytest.mark.parametrize("name", ["host-data", "host-data/records.csv", "host-data/outbox"])
def test_a_folder_or_file_of_another_user_is_refused(tmp_path, name):
    data = tmp_path / "host-data"
    data.mkdir(mode=0o700)
    (data / "outbox").mkdir(mode=0o700)
    (data / "records.csv").write_text("")
    os.chown(tmp_path / name, OTHER_UID, OTHER_UID)
    code, out, err = job(tmp_path)
    assert (code, out) == (2, "")
    assert f"{tmp_path / name} belongs to another user (uid {OTHER_UID})" in err and len(err.splitlines()) == 1


HEADER = {"records.csv": "run,date,casino,strategy,base_unit,initial_balance,goal,balance,result,total_time\r\n",
          "balances.csv": "run,spin,balance\r\n"}


@pytest.mark.parametrize("name", ["records.csv", "balances.csv"])
def test_a_read_only_host_file_is_refused_by_its_mode_even_for_root(tmp_path, name):
    data = tmp_path / "host-data"
    data.mkdir(mode=0o700)
    (data / name).write_bytes(HEADER[name].encode())
    (data / name).chmod(0o444)
    code, out, err = job(tmp_path)
    assert (code, out) == (2, "")
    kind = "records" if name == "records.csv" else "balances"
    assert err == (f"tools/main: error: --data-dir {data}: the {kind} file {data / name} is read-only: make it "
                   f"writable (chmod u+w {data / name}) or move it away\n")
    assert (data / name).read_bytes() == HEADER[name].encode()


def test_a_host_file_with_a_second_name_is_refused(tmp_path):
    data = tmp_path / "host-data"
    data.mkdir(mode=0o700)
    elsewhere = tmp_path / "somebody's.csv"
    elsewhere.write_bytes(HEADER["records.csv"].encode())
    os.link(elsewhere, data / "records.csv")
    code, out, err = job(tmp_path)
    assert (code, out) == (2, "")
    assert "records.csv has 2 names (a hard link)" in err and len(err.splitlines()) == 1
    assert elsewhere.read_bytes() == HEADER["records.csv"].encode()


@pytest.mark.parametrize("flag", ["--report", "--json"])
@pytest.mark.parametrize("make, words", [
    (lambda data, path: os.link(data / "records.csv", path), "has 2 names (a hard link)"),
    (lambda data, path: (path.write_text("mine\n"), path.chmod(0o444)), "is read-only"),
    (lambda data, path: path.symlink_to(data / "nothing.html"), "is a link"),
    (lambda data, path: os.mkfifo(path), "is not a regular file"),
], ids=["hard link to records.csv", "read-only", "dangling link", "fifo"])
def test_a_report_or_json_path_of_those_kinds_is_refused_before_any_work(tmp_path, flag, make, words):
    data = tmp_path / "host-data"
    data.mkdir(mode=0o700)
    (data / "records.csv").write_bytes(HEADER["records.csv"].encode())
    path = tmp_path / "out.file"
    make(data, path)
    before = tree(data)
    code, out, err = job(tmp_path, flag, str(path))
    assert (code, out) == (2, "")
    # (A second name of records.csv is refused as the host's file too.)
    assert err.startswith("tools/main: error: ") and words in err and len(err.splitlines()) == 1
    assert tree(data) == before


def test_a_missing_folder_of_the_report_and_of_the_json_is_made_alike(tmp_path):
    report, figures = tmp_path / "new" / "report" / "report.html", tmp_path / "other" / "figures.json"
    code, out, err = job(tmp_path, "--report", str(report), "--json", str(figures))
    assert (code, err) == (0, "")
    assert report.read_text().startswith("<!DOCTYPE html>") and figures.read_text().startswith("{")
    assert f"figures: {figures}" in out


def test_a_missing_folder_under_a_file_is_refused_for_both_alike(tmp_path):
    (tmp_path / "plain").write_text("")
    for flag in ("--report", "--json"):
        path = tmp_path / "plain" / "sub" / "out"
        code, out, err = job(tmp_path, flag, str(path))
        assert (code, out) == (2, "")
        assert err == f"tools/main: error: {flag} {path}: {tmp_path / 'plain'} is a file, not a folder\n"


def test_a_folder_check_leaves_another_checks_trial_file_alone(tmp_path):
    """Two checks of one folder at once (two starts of the job) each make
    a trial file of their own: one never removes the other's, which then
    found its own gone and called the folder unwritable."""
    from standin_host.folder_rules import folder_write_problem

    others = tmp_path / ".write-check"
    others.write_bytes(b"another check's")
    assert folder_write_problem(tmp_path, "the data folder") is None
    assert others.read_bytes() == b"another check's"
    assert sorted(p.name for p in tmp_path.iterdir()) == [".write-check"]
