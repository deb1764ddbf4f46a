"""A host frozen into one file by PyInstaller, from the project's wheel
installed beside it and no hidden-import options: the hooks that the wheel
names through its entry point bring the modules' imports along, Panelgraft
edits the page unpacked into sys._MEIPASS, and every figure is the one the
same host gives unfrozen."""

import hashlib
import json
import os
import shutil
import subprocess
import sys

import pytest

from project_paths import ROOT, STANDIN_DIR, TESTS_DIR

# One freeze serves the module: its tests go to one worker, beside the others.
pytestmark = [pytest.mark.xdist_group("frozen_host"), pytest.mark.timeout(1200)]

PAGE_FILES = ("index.html", "scripts.js")


def clean_environment(**extra):
    """The environment without the test run's import path or preloaded
    libraries: the host sees only what it is given."""
    environment = {key: value for key, value in os.environ.items()
                   if key not in ("PYTHONPATH", "LD_PRELOAD", "PYTHONSTARTUP", "PYTHONHOME")}
    environment.update(extra)
    return environment


def run(command, timeout, **options):
    result = subprocess.run([str(part) for part in command], capture_output=True, text=True, timeout=timeout,
                            **options)
    assert result.returncode == 0, f"{command[:3]} ...: exit {result.returncode}\n{result.stdout}\n{result.stderr}"
    return result


def digest(folder):
    return {name: hashlib.sha256((folder / name).read_bytes()).hexdigest() for name in PAGE_FILES}


@pytest.fixture(scope="module")
def hosts(tmp_path_factory):
    """The figures of the frozen host and of the same host unfrozen, and the
    page folders they started from."""
    if os.environ.get("DIDIRED_PRELOAD"):
        pytest.skip("the frozen host is built from a wheel of its own, without the sanitizers")
    work = tmp_path_factory.mktemp("frozen_host")
    site = work / "site"
    run([sys.executable, "-m", "pip", "wheel", "-q", "--disable-pip-version-check", "--no-build-isolation",
         "--no-deps", ROOT, "-w", work / "dist"], 900, env=clean_environment())
    [wheel] = (work / "dist").glob("didired-*.whl")
    run([sys.executable, "-m", "pip", "install", "-q", "--disable-pip-version-check", "--no-deps", "--target", site,
         wheel], 300, env=clean_environment())

    host = work / "host"
    host.mkdir()
    shutil.copy(TESTS_DIR / "packaged" / "host_program.py", host / "host.py")
    page = work / "page"
    page.mkdir()
    for name in PAGE_FILES:
        shutil.copy(ROOT / "installer" / "sample_page" / name, page / name)
    before = digest(page)

    # The wheel and the host's own modules on the path; no --hidden-import.
    path = os.pathsep.join([str(site), str(STANDIN_DIR)])
    add_data = [option for name in PAGE_FILES for option in ("--add-data", f"{page / name}{os.pathsep}.")]
    run([sys.executable, "-m", "PyInstaller", "--onefile", "--noconfirm", "--log-level", "WARN", "--name", "host",
         "--distpath", work / "bin", "--workpath", work / "build", "--specpath", work, *add_data, host / "host.py"],
        1100, cwd=work, env=clean_environment(PYTHONPATH=path, PYINSTALLER_CONFIG_DIR=str(work / "config")))

    elsewhere = work / "elsewhere"
    elsewhere.mkdir()
    env = clean_environment()
    env.pop("DISPLAY", None)
    run([work / "bin" / "host", work / "frozen.json"], 300, cwd=elsewhere, env=env)

    unpacked = work / "unfrozen_page"
    shutil.copytree(page, unpacked)
    run([sys.executable, host / "host.py", work / "unfrozen.json", unpacked], 300, cwd=elsewhere,
        env={**env, "PYTHONPATH": path})
    return {"frozen": json.loads((work / "frozen.json").read_text()),
            "unfrozen": json.loads((work / "unfrozen.json").read_text()),
            "page": page, "page_before": before, "unfrozen_page": unpacked, "site": site}


def test_the_frozen_host_starts_with_the_modules_imports_bundled(hosts):
    frozen = hosts["frozen"]
    assert frozen["frozen"] and not hosts["unfrozen"]["frozen"]
    assert (frozen["messagebox"], frozen["json"]) == ("tkinter.messagebox", "json")


def test_panelgraft_edits_the_page_unpacked_into_meipass(hosts):
    frozen = hosts["frozen"]
    assert frozen["panelgraft_folder"] == frozen["page_folder"]
    assert frozen["page_folder"] not in (str(hosts["page"]), str(hosts["site"]))
    assert not os.path.exists(frozen["page_folder"]), "the one-file host's unpacked folder outlives it"
    for name in PAGE_FILES:
        original = (hosts["page"] / name).read_text(encoding="utf-8")
        # The same edit as the unfrozen module's on a copy of the page.
        assert frozen[name] == hosts["unfrozen"][name] == (hosts["unfrozen_page"] / name).read_text(encoding="utf-8")
        assert frozen[name] != original
    assert 'value="Didired"' in frozen["index.html"] and "toggleDidiredOptions" in frozen["scripts.js"]
    assert digest(hosts["page"]) == hosts["page_before"], "the bundle's input page was edited"


@pytest.mark.parametrize("figure", ["simulator", "estimate", "search", "odds"])
def test_figures_are_the_unfrozen_modules(hosts, figure):
    frozen, unfrozen = hosts["frozen"][figure], hosts["unfrozen"][figure]
    assert frozen == unfrozen
    assert frozen not in (None, [], {})
