"""The install run: importing Panelgraft edits the host's index.html and
scripts.js, each test in a fresh interpreter on copies of the sample page."""

import os
import shutil

import pytest

import statement_modules
from installer_support import SAMPLE_PAGE, child_json, copy_sample_page, read_page, run_host, run_host_ok, sample_page
from statement_lines import line
from statement_modules import install

# The install run's edits as the statement makes them: (operation, file, anchor, block).
EDITS = statement_modules.edits()
BLOCK_FILES = [(block, name) for operation, name, anchor, block in EDITS]
CODE1, CODE2, CODE3, CODE4 = (block for block, name in BLOCK_FILES)
TESSALINE_ANCHOR, LUMORA_ANCHOR = EDITS[0][2], EDITS[1][2]


def not_found(anchor):
    return f"Target line '{anchor}' not found in file. Code not added."


def missing(path):
    return f"An error occurred: [Errno 2] No such file or directory: {str(path)!r}"


def test_sample_page_holds_each_anchor_once():
    page = sample_page()
    for operation, name, anchor, block in EDITS:
        assert sum(anchor in line for line in page[name].splitlines(keepends=True)) == 1, anchor
        assert block not in page[name]


def test_first_install(host):
    finished = run_host_ok(host)
    assert finished.stdout == ""
    assert read_page(host) == install(sample_page())


def test_first_install_places_the_blocks(host):
    run_host_ok(host)
    html, js = (host / "index.html").read_text(), (host / "scripts.js").read_text()
    # The menu entry on a line of its own right after Tessaline's.
    assert TESSALINE_ANCHOR + "\n" + " " * 44 + '<option value="Didired">Didired</option>\n' in html
    # The controls after the Quadrix input's container, closed by its repeated line.
    closing = " " * 36 + "</div>\n"
    assert LUMORA_ANCHOR + "\n" + closing + CODE2 + closing in html
    # The call after Quadrix's; the function after Quadrix's, closed by its three lines.
    assert "\ntoggleQuadrixOptions();\ntoggleDidiredOptions();\n" in js
    closers = "        }\n    });\n}\n"
    assert 'lumoraInput.value = "";\n' + closers + CODE4 + closers in js


def test_second_host_start_keeps_one_copy_of_each_block(host):
    run_host_ok(host)
    first = read_page(host)
    finished = run_host_ok(host)
    assert finished.stdout == ""
    assert read_page(host) == first
    for block, name in BLOCK_FILES:
        assert first[name].count(block) == 1


@pytest.mark.parametrize("installed", [[0], [1], [2, 3], [0, 1, 2]], ids=str)
def test_partly_installed_page_gains_the_missing_blocks(host, installed):
    page = sample_page()
    for index in installed:
        operation, name, anchor, block = EDITS[index]
        page[name], printed = statement_modules.edited(operation, page[name], block, anchor)
        assert printed == ""
    for name, content in page.items():
        (host / name).write_text(content)
    finished = run_host_ok(host)
    assert finished.stdout == ""
    assert read_page(host) == install(sample_page())


def test_import_again_in_the_same_process_runs_nothing(host):
    pristine = read_page(host)
    finished = run_host_ok(host, code=f"""
        import importlib, json, os, shutil
        import Panelgraft
        first = Panelgraft
        installed = {{name: open(name).read() for name in ("index.html", "scripts.js")}}
        # Put the pristine page back: a second run would edit it again.
        for name in ("index.html", "scripts.js"):
            shutil.copyfile(os.path.join({str(SAMPLE_PAGE)!r}, name), name)
        del sys.modules["Panelgraft"]
        import Panelgraft
        same = Panelgraft is first
        same = same and importlib.reload(Panelgraft) is first
        print(json.dumps({{"same": same, "installed": installed}}))
        """)
    found = child_json(finished)
    assert found["same"]
    assert found["installed"] == install(pristine)
    assert read_page(host) == pristine


def test_packaged_host_edits_the_unpacked_folder(host, tmp_path):
    unpacked = copy_sample_page(tmp_path / "unpacked")
    finished = run_host_ok(host, before=f"import sys; sys._MEIPASS = {str(unpacked)!r}", code="""
        import json, Panelgraft
        print(json.dumps([Panelgraft.base_path, Panelgraft.file_path_html, Panelgraft.file_path_js]))
        """)
    assert child_json(finished) == [str(unpacked), os.path.join(str(unpacked), "index.html"),
                                    os.path.join(str(unpacked), "scripts.js")]
    assert finished.stdout.splitlines()[:-1] == []
    assert read_page(unpacked) == install(sample_page())
    assert read_page(host) == sample_page()


def test_base_path_is_the_module_folder(host, monkeypatch):
    monkeypatch.chdir(host.parent)
    finished = run_host_ok(host, code="""
        import json, Panelgraft
        print(json.dumps([Panelgraft.base_path, Panelgraft.file_path_html, Panelgraft.file_path_js]))
        """)
    assert child_json(finished) == [str(host), str(host / "index.html"), str(host / "scripts.js")]


def test_tessaline_line_without_its_trailing_space(host):
    html = host / "index.html"
    html.write_text(html.read_text().replace(TESSALINE_ANCHOR, TESSALINE_ANCHOR[:-1]))
    page = read_page(host)
    finished = run_host_ok(host)
    assert finished.stdout == not_found(TESSALINE_ANCHOR) + "\n"
    after = read_page(host)
    assert CODE1 not in after["index.html"] and "Didired</option>" not in after["index.html"]
    assert after == install(page)
    assert CODE2 in after["index.html"] and CODE3 in after["scripts.js"] and CODE4 in after["scripts.js"]


@pytest.mark.parametrize("edit", range(4))
def test_each_missing_anchor_fails_only_its_edit(host, edit):
    operation, name, anchor, block = EDITS[edit]
    path = host / name
    path.write_text("".join(line for line in path.read_text().splitlines(keepends=True) if anchor not in line))
    page = read_page(host)
    finished = run_host_ok(host)
    assert finished.stdout == not_found(anchor) + "\n"
    after = read_page(host)
    assert after == install(page)
    for index, (other_block, other_name) in enumerate(BLOCK_FILES):
        assert (other_block in after[other_name]) == (index != edit)


@pytest.mark.parametrize("present", [(), ("index.html",), ("scripts.js",)], ids=["none", "page only", "script only"])
def test_missing_files_fail_only_their_edits(bare_host, present, tmp_path):
    copy_sample_page(tmp_path / "sample")
    for name in present:
        shutil.copyfile(tmp_path / "sample" / name, bare_host / name)
    for attempt in range(2):  # a missing file is reported at every start
        finished = run_host_ok(bare_host)
        expected = []
        for operation, name, anchor, block in EDITS:
            if name not in present:
                expected.append(missing(bare_host / name))
        assert finished.stdout.splitlines() == expected
        for name in ("index.html", "scripts.js"):
            assert (bare_host / name).exists() == (name in present)
    assert read_page(bare_host) == install({name: sample_page()[name] for name in present})


def test_interrupt_during_an_edit_fails_the_import(bare_host):
    # The first edit's error message is interrupted, as by Ctrl+C.
    finished = run_host(bare_host, before="""
        import builtins
        def interrupted(*args):
            raise KeyboardInterrupt
        builtins.print = interrupted
        """)
    assert finished.returncode != 0
    lines = finished.stderr.splitlines()
    assert lines[-1] == "KeyboardInterrupt"
    entries = [line.strip() for line in lines if line.strip().startswith('File "Panelgraft"')]
    assert entries == [f'File "Panelgraft", line {line("install.edit1")}, in init Panelgraft',
                       f'File "Panelgraft", line {line("add_code_after_line.report_error")}, in '
                       'Panelgraft.add_code_after_line']
