"""An edited file is written whole or not at all: the new content goes to a
file beside it, which replaces it only when complete. A failed write keeps
the original page, and the messages are those of any other error."""

import os
import stat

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


@pytest.mark.parametrize("code_to_add, anchor", [
    # The lines before the block are written when the block fails.
    (123, "<li>"),
    (b"<li>two</li>", "<li>"),
    # An unencodable block: the lone surrogate fails the encoder.
    ("<li>\ud800</li>", "<ul>"),
], ids=["int block", "bytes block", "unencodable block"])
def test_failed_write_keeps_the_original(panelgraft, page, capsys, code_to_add, anchor):
    before = page.read_bytes()
    panelgraft.add_code_after_two_lines(str(page), code_to_add, anchor)
    out = capsys.readouterr().out
    assert out.startswith("An error occurred: ") and out.count("\n") == 1
    assert page.read_bytes() == before
    assert only_file_in_its_folder(page)


def test_failed_write_message_is_the_interpreters(panelgraft, page, capsys):
    panelgraft.add_code_after_line(str(page), 123, "<li>")
    assert capsys.readouterr().out == "An error occurred: write() argument must be str, not int\n"


@pytest.mark.parametrize("failing", ["fsync", "chmod", "replace"])
def test_failure_after_writing_keeps_the_original(panelgraft, page, capsys, monkeypatch, failing):
    def refuse(*args):
        raise OSError(f"{failing} refused")
    monkeypatch.setattr(os, failing, refuse)
    panelgraft.add_code_after_line(str(page), BLOCK, "<li>")
    monkeypatch.undo()
    assert capsys.readouterr().out == f"An error occurred: {failing} refused\n"
    assert page.read_text() == PAGE
    assert only_file_in_its_folder(page)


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
def test_folder_we_may_not_write_keeps_the_page(panelgraft, page, capsys):
    os.chmod(page.parent, 0o555)
    try:
        panelgraft.add_code_after_line(str(page), BLOCK, "<li>")
    finally:
        os.chmod(page.parent, 0o755)
    assert capsys.readouterr().out.startswith("An error occurred: [Errno 13] Permission denied")
    assert page.read_text() == PAGE
    assert only_file_in_its_folder(page)
