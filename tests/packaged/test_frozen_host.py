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

from standin_host.project_paths import ROOT, STANDIN_DIR, TESTS_DIR

# One test, one freeze (tens of seconds): whichever worker takes it, the
# others go on with the rest of the suite.
pytestmark = pytest.mark.timeout(1200)

PAGE_FILES = ("index.html", "scripts.js")


def clean_environment(work, **extra):
    """The environment without the test run's import path or preloaded
    libraries, so that the host sees only what it is given, and with a home
    in the test's folder: pip, the packager and the tools they start keep
    their caches and settings there."""
    environment = {key: value for key, value in os.environ.items()
                   if key not in ("PYTHONPATH", "LD_PRELOAD", "PYTHONSTARTUP", "PYTHONHOME")}
    home = work / "home"
    home.mkdir(exist_ok=True)
    environment.update(HOME=str(home), PIP_NO_CACHE_DIR="1", PYINSTALLER_CONFIG_DIR=str(work / "packager"), **extra)
    return environment


def run(command, timeout, **options):
    result = subprocess.run([str(part) for part in command], capture_output=True, text=True, timeout=timeout,
                            **options)
    assert result.returncode == 0, f"{command[:3]} ...: exit {result.returncode}\n{result.stdout}\n{result.stderr}"
    return result


def digest(folder):
    return {name: hashlib.sha256((folder / name).read_bytes()).hexdigest() for name in PAGE_FILES}


def freeze_and_run(work):
    """The figures of the frozen host and of the same host unfrozen, and the
    page folders they started from."""
    site = work / "site"
    run([sys.executable, "-m", "pip", "wheel", "-q", "--disable-pip-version-check", "--no-build-isolation",
         "--no-deps", ROOT, "-w", work / "dist"], 900,
        # A few compilers at a time: the suite's other tests run beside it.
        env=clean_environment(work, CMAKE_BUILD_PARALLEL_LEVEL="4"))
    [wheel] = (work / "dist").glob("didired-*.whl")
    run([sys.executable, "-m", "pip", "install", "-q", "--disable-pip-version-check", "--no-deps", "--target", site,
         wheel], 300, env=clean_environment(work))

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
        1100, cwd=work, env=clean_environment(work, PYTHONPATH=path))

    elsewhere = work / "elsewhere"
    elsewhere.mkdir()
    env = clean_environment(work)
    env.pop("DISPLAY", None)
    run([work / "bin" / "host", work / "frozen.json"], 300, cwd=elsewhere, env=env)

    unpacked = work / "unfrozen_page"
    shutil.copytree(page, unpacked)
    run([sys.executable, host / "host.py", work / "unfrozen.json", unpacked], 300, cwd=elsewhere,
        env={**env, "PYTHONPATH": path})
    return {"frozen": json.loads((work / "frozen.json").read_text()),
            "unfrozen": json.loads((work / "unfrozen.json").read_text()),
            "page": page, "page_before": before, "unfrozen_page": unpacked, "site": site}


FIGURES = ("simulator", "estimate", "search", "odds")


def test_frozen_host_runs_as_the_unfrozen_one(tmp_path):
    if os.environ.get("DIDIRED_PRELOAD"):
        pytest.skip("the frozen host is built from a wheel of its own, without the sanitizers")
    hosts = freeze_and_run(tmp_path)
    frozen, unfrozen = hosts["frozen"], hosts["unfrozen"]
    assert frozen["frozen"] and not unfrozen["frozen"]
    # The modules' own imports were bundled by the hooks alone.
    assert (frozen["messagebox"], frozen["json"]) == ("tkinter.messagebox", "json")

    # Panelgraft edited the page unpacked into _MEIPASS, as the unfrozen
    # module edits a copy of the same page; the bundle's input is untouched.
    assert frozen["panelgraft_folder"] == frozen["page_folder"]
    assert frozen["page_folder"] not in (str(hosts["page"]), str(hosts["site"]))
    assert not os.path.exists(frozen["page_folder"]), "the one-file host's unpacked folder outlives it"
    for name in PAGE_FILES:
        assert frozen[name] == unfrozen[name] == (hosts["unfrozen_page"] / name).read_text(encoding="utf-8")
        assert frozen[name] != (hosts["page"] / name).read_text(encoding="utf-8")
    assert 'value="Didired"' in frozen["index.html"] and "toggleDidiredOptions" in frozen["scripts.js"]
    assert digest(hosts["page"]) == hosts["page_before"], "the bundle's input page was edited"

    # Every figure from the same seeds.
    assert {figure: frozen[figure] for figure in FIGURES} == {figure: unfrozen[figure] for figure in FIGURES}
    assert all(unfrozen[figure] not in (None, [], {}) for figure in FIGURES)
