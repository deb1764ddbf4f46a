"""The editing operations look the module's bound names up at each use, as
their plain statements do: a caller's replacement is the one called."""

import os
import types


def test_a_replaced_os_is_the_one_that_makes_the_path(panelgraft, tmp_path, monkeypatch, capsys):
    page = tmp_path / "page.html"
    page.write_text("<body>\n")
    seen = []

    def fspath(path):
        seen.append(path)
        return os.fspath(path)

    monkeypatch.setattr(panelgraft, "os", types.SimpleNamespace(fspath=fspath))
    panelgraft.add_code_after_line(page, "<p>\n", "<body>")
    assert seen == [page]
    assert page.read_text() == "<body><p>\n"
    assert capsys.readouterr().out == ""


def test_an_os_without_fspath_is_reported_as_the_statement_reports_it(panelgraft, tmp_path, monkeypatch, capsys):
    page = tmp_path / "page.html"
    page.write_text("<body>\n")
    monkeypatch.setattr(panelgraft, "os", types.SimpleNamespace())
    panelgraft.add_code_after_line(page, "<p>\n", "<body>")
    assert capsys.readouterr().out == "An error occurred: 'types.SimpleNamespace' object has no attribute 'fspath'\n"
    assert page.read_text() == "<body>\n"
