"""An edited file is written whole or not at all, and stays the same file:
the new content goes to a file beside it, which replaces it only when
complete and when it can take the original's place (one link, the same
owner and group); otherwise the file is overwritten in place from the
complete new content, and the original content goes back if that fails. A
failed write keeps the original page, and the messages are those of any
other error."""

import os
import pwd
import stat
import subprocess
import sys
import tempfile
import textwrap

import pytest

PAGE = "<ul>\n<li>one</li>\n</ul>\n"
BLOCK = "\n<li>two</li>\n"
EDITED = "<ul>\n<li>one</li>\n<li>two</li>\n</ul>\n"


@pytest.fixture
def page(tmp_path):
    folder = tmp_path / "site"
    folder.mkdir()
    path = folder / "index.html"
    path.write_text(PAGE)
    return path


def _permissions_apply():
    """Whether this process is held to file permissions (root usually is not)."""
    import tempfile
    with tempfile.TemporaryDirectory() as folder:
        probe = os.path.join(folder, "probe")
        open(probe, "w").close()
        os.chmod(probe, 0o444)
        try:
            open(probe, "a").close()
        except PermissionError:
            return True
        return False


needs_permissions = pytest.mark.skipif(os.name != "posix" or not _permissions_apply(),
                                       reason="file permissions do not apply to this process (root)")


def only_file_in_its_folder(path):
    return sorted(os.listdir(path.parent)) == [path.name]


@pytest.fixture
def linked_page(page):
    """The page with a second name (a hard link) in its folder: it is written in place."""
    link = page.parent / "also.html"
    os.link(page, link)
    return page


def the_same_file(path, before):
    status = os.stat(path)
    return (status.st_dev, status.st_ino) == (before.st_dev, before.st_ino)


@pytest.mark.parametrize("linked", [False, True], ids=["replaced", "in place"])
@pytest.mark.parametrize("code_to_add, anchor", [
    # The lines before the block are written when the block fails.
    (123, "<li>"),
    (b"<li>two</li>", "<li>"),
    # An unencodable block: the lone surrogate fails the encoder.
    ("<li>\ud800</li>", "<ul>"),
], ids=["int block", "bytes block", "unencodable block"])
def test_failed_write_keeps_the_original(panelgraft, page, capsys, code_to_add, anchor, linked):
    if linked:
        os.link(page, page.parent / "also.html")
    before = page.read_bytes()
    panelgraft.add_code_after_two_lines(str(page), code_to_add, anchor)
    out = capsys.readouterr().out
    assert out.startswith("An error occurred: ") and out.count("\n") == 1
    assert page.read_bytes() == before
    assert sorted(os.listdir(page.parent)) == sorted([page.name] + (["also.html"] if linked else []))


def test_failed_write_message_is_the_interpreters(panelgraft, page, capsys):
    panelgraft.add_code_after_line(str(page), 123, "<li>")
    assert capsys.readouterr().out == "An error occurred: write() argument must be str, not int\n"


@pytest.mark.parametrize("failing, linked", [("fsync", False), ("chmod", False), ("fsync", True)],
                         ids=["fsync replaced", "chmod replaced", "fsync in place"])
def test_failure_after_writing_keeps_the_original(panelgraft, page, capsys, monkeypatch, failing, linked):
    if linked:
        os.link(page, page.parent / "also.html")
    def refuse(*args):
        raise OSError(f"{failing} refused")
    monkeypatch.setattr(os, failing, refuse)
    panelgraft.add_code_after_line(str(page), BLOCK, "<li>")
    monkeypatch.undo()
    assert capsys.readouterr().out == f"An error occurred: {failing} refused\n"
    assert page.read_text() == PAGE
    assert sorted(os.listdir(page.parent)) == sorted([page.name] + (["also.html"] if linked else []))


def refusal(error):
    def refuse(*args, **kwargs):
        raise error
    return refuse


@pytest.mark.parametrize("module, name, error", [
    (os, "replace", PermissionError(13, "Permission denied")),  # Windows, while another process has the file open
    (os, "replace", OSError(16, "Device or resource busy")),
    (tempfile, "mkstemp", PermissionError(13, "Permission denied")),  # a folder we may not write
], ids=["rename refused", "rename busy", "no new file in the folder"])
def test_file_that_cannot_be_replaced_is_written_in_place(panelgraft, page, capsys, monkeypatch, module, name,
                                                         error):
    before = os.stat(page)
    monkeypatch.setattr(module, name, refusal(error))
    panelgraft.add_code_after_line(str(page), BLOCK, "<li>")
    monkeypatch.undo()
    assert capsys.readouterr().out == ""
    assert page.read_text() == EDITED
    assert the_same_file(page, before)
    assert only_file_in_its_folder(page)


@pytest.mark.skipif(not hasattr(os, "link"), reason="no hard links here")
def test_hard_links_are_kept(panelgraft, linked_page):
    before = os.stat(linked_page)
    panelgraft.add_code_after_line(str(linked_page), BLOCK, "<li>")
    assert linked_page.read_text() == EDITED
    assert (linked_page.parent / "also.html").read_text() == EDITED
    assert the_same_file(linked_page, before) and os.stat(linked_page).st_nlink == 2
    assert stat.S_IMODE(os.stat(linked_page).st_mode) == stat.S_IMODE(before.st_mode)


def nobody():
    try:
        return pwd.getpwnam("nobody")
    except KeyError:
        return None


as_root = pytest.mark.skipif(os.name != "posix" or os.geteuid() != 0 or nobody() is None,
                             reason="needs root, to give files to the user nobody and to become nobody")


@as_root
def test_owner_and_group_are_kept(panelgraft, page):
    user = nobody()
    os.chown(page, user.pw_uid, user.pw_gid)
    panelgraft.add_code_after_line(str(page), BLOCK, "<li>")
    assert page.read_text() == EDITED
    status = os.stat(page)
    assert (status.st_uid, status.st_gid) == (user.pw_uid, user.pw_gid)
    assert only_file_in_its_folder(page)


@pytest.fixture
def shared_folder():
    """A folder outside pytest's private ones, that another user can reach."""
    folder = tempfile.mkdtemp(prefix="panelgraft-")
    os.chmod(folder, 0o755)
    try:
        yield folder
    finally:
        os.chmod(folder, 0o755)
        for name in os.listdir(folder):
            os.unlink(os.path.join(folder, name))
        os.rmdir(folder)


# The child's output before this line is its own install run's.
MARK = "-- the edit --"


def after_mark(output):
    return output.split(MARK + "\n", 1)[1]


def edit_as_nobody(path, block=BLOCK):
    """Edits the page from a child interpreter that loads the module as root
    and then becomes the user nobody, who is held to file permissions."""
    user = nobody()
    script = textwrap.dedent(f"""
        import io, os, sys, tempfile
        MARK = {MARK!r}
        empty = tempfile.mkdtemp()
        sys._MEIPASS = empty
        import Panelgraft
        del sys._MEIPASS
        os.rmdir(empty)
        os.setgroups([])
        os.setgid({user.pw_gid})
        os.setuid({user.pw_uid})
        print(MARK)
        Panelgraft.add_code_after_line(sys.argv[1], sys.argv[2], "<li>")
        """)
    finished = subprocess.run([sys.executable, "-c", script, str(path), block], capture_output=True, text=True,
                              timeout=120)
    assert finished.returncode == 0, finished.stderr
    return after_mark(finished.stdout)


@as_root
def test_folder_nobody_may_not_write_is_written_in_place(shared_folder):
    user = nobody()
    path = os.path.join(shared_folder, "index.html")
    with open(path, "w") as file:
        file.write(PAGE)
    os.chown(path, user.pw_uid, user.pw_gid)
    before = os.stat(path)
    assert edit_as_nobody(path) == ""
    with open(path) as file:
        assert file.read() == EDITED
    assert the_same_file(path, before) and os.stat(path).st_uid == user.pw_uid
    assert os.listdir(shared_folder) == ["index.html"]


@as_root
def test_owner_nobody_cannot_give_is_kept_by_writing_in_place(shared_folder):
    # nobody may write the file and its folder, but a new file would be nobody's.
    os.chmod(shared_folder, 0o777)
    path = os.path.join(shared_folder, "index.html")
    with open(path, "w") as file:
        file.write(PAGE)
    os.chmod(path, 0o666)
    before = os.stat(path)
    assert edit_as_nobody(path) == ""
    with open(path) as file:
        assert file.read() == EDITED
    status = os.stat(path)
    assert the_same_file(path, before) and (status.st_uid, status.st_gid) == (0, before.st_gid)
    assert os.listdir(shared_folder) == ["index.html"]


@pytest.mark.skipif(os.name != "posix" or not hasattr(os, "link"), reason="needs RLIMIT_FSIZE and hard links")
def test_in_place_write_that_fails_puts_the_original_back(linked_page):
    # The file size limit lets the write start and stops it part way, as a
    # full disk would; the original content is shorter and fits.
    limit = len(PAGE.encode()) + 4
    script = textwrap.dedent(f"""
        import resource, sys, tempfile
        MARK = {MARK!r}
        empty = tempfile.mkdtemp()
        sys._MEIPASS = empty
        import Panelgraft
        del sys._MEIPASS
        resource.setrlimit(resource.RLIMIT_FSIZE, ({limit}, {limit}))
        print(MARK)
        Panelgraft.add_code_after_line(sys.argv[1], sys.argv[2], "<li>")
        """)
    finished = subprocess.run([sys.executable, "-c", script, str(linked_page), BLOCK], capture_output=True,
                              text=True, timeout=120)
    assert finished.returncode == 0, finished.stderr
    assert after_mark(finished.stdout).startswith("An error occurred: [Errno 27]")
    assert linked_page.read_text() == PAGE
    assert (linked_page.parent / "also.html").read_text() == PAGE


def test_interrupted_write_keeps_the_original_and_propagates(panelgraft, page, monkeypatch):
    def interrupt(*args):
        raise KeyboardInterrupt
    monkeypatch.setattr(os, "replace", interrupt)
    with pytest.raises(KeyboardInterrupt):
        panelgraft.add_code_after_line(str(page), BLOCK, "<li>")
    monkeypatch.undo()
    assert page.read_text() == PAGE
    assert only_file_in_its_folder(page)


def test_successful_write_leaves_no_other_file(panelgraft, page):
    panelgraft.add_code_after_line(str(page), BLOCK, "<li>")
    assert page.read_text() == EDITED
    assert only_file_in_its_folder(page)


@pytest.mark.parametrize("mode", [0o600, 0o640, 0o644, 0o664, 0o755, 0o604])
def test_permission_bits_are_kept(panelgraft, page, mode):
    os.chmod(page, mode)
    panelgraft.add_code_after_line(str(page), BLOCK, "<li>")
    assert "<li>two</li>" in page.read_text()
    assert stat.S_IMODE(os.stat(page).st_mode) == mode


def test_relative_path_in_the_working_folder(panelgraft, page, monkeypatch):
    monkeypatch.chdir(page.parent)
    panelgraft.add_code_after_line("index.html", BLOCK, "<li>")
    assert page.read_text() == EDITED
    assert only_file_in_its_folder(page)


@pytest.mark.skipif(not hasattr(os, "symlink"), reason="no symbolic links here")
def test_link_stays_a_link_to_the_edited_file(panelgraft, page, tmp_path):
    link = tmp_path / "link.html"
    link.symlink_to(page)
    panelgraft.add_code_after_line(str(link), BLOCK, "<li>")
    assert link.is_symlink() and link.resolve() == page.resolve()
    assert page.read_text() == EDITED
    assert only_file_in_its_folder(page)


@needs_permissions
def test_file_we_may_not_write_is_refused(panelgraft, page, capsys):
    os.chmod(page, 0o444)
    panelgraft.add_code_after_line(str(page), BLOCK, "<li>")
    assert capsys.readouterr().out == (
        f"An error occurred: [Errno 13] Permission denied: {str(page)!r}\n")
    assert page.read_text() == PAGE
    assert only_file_in_its_folder(page)


@needs_permissions
def test_folder_we_may_not_write_is_written_in_place(panelgraft, page, capsys):
    os.chmod(page.parent, 0o555)
    try:
        panelgraft.add_code_after_line(str(page), BLOCK, "<li>")
    finally:
        os.chmod(page.parent, 0o755)
    assert capsys.readouterr().out == ""
    assert page.read_text() == EDITED
    assert only_file_in_its_folder(page)
