"""The install run leaves nothing behind and never waits on a page file: the
temporary file of an earlier install run that was killed before its rename
is removed by the next (only files of that naming, never a user's), and a
page file that is not a regular file is refused at once with the
installer's message while the other edits go on."""

import os
import subprocess
import sys
import tempfile

import pytest

from installer_support import read_page, run_host, sample_page


def leftover_of_a_killed_run(folder, name, size=1 << 20):
    """A file made as the installer makes its new page, beside `name`: the
    installer's own naming, by the interpreter's tempfile."""
    fd, path = tempfile.mkstemp(suffix=".tmp", prefix=f".{name}.", dir=folder)
    os.write(fd, b"<html>half of a page" + b" " * size)
    os.close(fd)
    return os.path.basename(path)


USERS_FILES = [".index.html.backup.tmp", ".index.html.ABCDEFGH.tmp", "index.html.abcdefgh.tmp",
               ".index.html.abcdefgh.tmp.keep", ".index.html.abcdefghi.tmp", ".scripts.js.abc-efgh.tmp"]


def test_the_next_install_run_removes_the_files_a_killed_one_left_and_nothing_else(host):
    leftovers = [leftover_of_a_killed_run(host, "index.html"), leftover_of_a_killed_run(host, "index.html"),
                 leftover_of_a_killed_run(host, "scripts.js")]
    for name in USERS_FILES:
        (host / name).write_text("the user's own\n")
    before = set(os.listdir(host))
    finished = run_host(host)
    assert finished.returncode == 0, finished.stderr
    assert finished.stdout == ""
    assert set(os.listdir(host)) == before - set(leftovers)
    for name in USERS_FILES:
        assert (host / name).read_text() == "the user's own\n"
    assert "Didired" in read_page(host)["index.html"]


@pytest.mark.skipif(os.name != "posix", reason="links and owners")
def test_a_link_or_a_second_name_of_that_naming_is_left_alone(host, tmp_path):
    victim = tmp_path / "victim.txt"
    victim.write_text("kept\n")
    (host / ".index.html.abcdefgh.tmp").symlink_to(victim)
    os.link(victim, host / ".index.html.hgfedcba.tmp")
    finished = run_host(host)
    assert finished.returncode == 0, finished.stderr
    assert victim.read_text() == "kept\n" and os.stat(victim).st_nlink == 2
    assert os.path.islink(host / ".index.html.abcdefgh.tmp")


@pytest.mark.skipif(not hasattr(os, "mkfifo"), reason="no FIFOs here")
def test_a_page_file_that_is_a_fifo_is_refused_at_once_and_the_run_goes_on(host):
    (host / "index.html").unlink()
    os.mkfifo(host / "index.html")
    try:
        finished = run_host(host)
    except subprocess.TimeoutExpired:  # pragma: no cover - the fault itself
        pytest.fail("the install run waited on the FIFO")
    assert finished.returncode == 0, finished.stderr
    path = os.path.join(str(host), "index.html")
    refusal = f"An error occurred: [Errno 22] Not a regular file: {path!r}"
    # Both edits of the page are refused alike; both of the script are made.
    assert finished.stdout.splitlines() == [refusal, refusal]
    script = (host / "scripts.js").read_text()  # (read_page would open the FIFO)
    assert script != sample_page()["scripts.js"] and "toggleDidiredOptions" in script


@pytest.mark.skipif(not hasattr(os, "mkfifo"), reason="no FIFOs here")
def test_a_link_to_a_fifo_is_refused_and_a_link_to_a_page_is_followed(host, tmp_path):
    fifo = tmp_path / "fifo"
    os.mkfifo(fifo)
    (host / "index.html").unlink()
    (host / "index.html").symlink_to(fifo)
    finished = run_host(host)
    assert finished.returncode == 0 and "Not a regular file" in finished.stdout
    (host / "index.html").unlink()
    real = tmp_path / "real.html"
    real.write_text(sample_page()["index.html"])
    (host / "index.html").symlink_to(real)
    finished = run_host(host)
    assert finished.returncode == 0 and finished.stdout == ""
    assert "Didired" in real.read_text()


@pytest.mark.skipif(os.name != "posix", reason="SIGKILL")
def test_a_write_killed_before_its_rename_leaves_a_file_the_next_run_removes(host):
    # A run killed between the new page's write and its rename.
    script = f"""
import os, signal, sys
sys.path.insert(0, {str(host)!r})
def killed(source, target, *args, **kwargs):
    os.kill(os.getpid(), signal.SIGKILL)
os.replace = killed
import Panelgraft
"""
    killed = subprocess.run([sys.executable, "-c", script], cwd=host, capture_output=True, text=True, timeout=300)
    assert killed.returncode == -9
    left = [name for name in os.listdir(host) if name.startswith(".index.html.") and name.endswith(".tmp")]
    assert len(left) == 1
    finished = run_host(host)
    assert finished.returncode == 0, finished.stderr
    assert [name for name in os.listdir(host) if name.startswith(".")] == []
    assert "Didired" in read_page(host)["index.html"]
