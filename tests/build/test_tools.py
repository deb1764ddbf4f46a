"""The setup tools refuse an interpreter that is not CPython 3.12 before they make anything, and make a
.venv of another interpreter afresh. They run from a copy of tools/ in a temporary project, so that the
project's own .venv stays as it is."""

import os
import pathlib
import shutil
import subprocess
import sys

import pytest

from standin_host.project_paths import ROOT

OTHER_VERSIONS = [path for path in ("/usr/bin/python3", shutil.which("python3.11"), shutil.which("python3.13"))
                  if path and subprocess.run([path, "-c", "import sys; sys.exit(sys.version_info[:2] == (3, 12))"],
                                             capture_output=True).returncode == 0]


@pytest.fixture
def project(tmp_path):
    """A project of the real tools/ with nothing to install, so that no step needs the network."""
    root = tmp_path / "project"
    shutil.copytree(ROOT / "tools", root / "tools", ignore=shutil.ignore_patterns("__pycache__"))
    for requirements in (root / "tools").glob("requirements*.txt"):
        requirements.write_text("# nothing to install here\n")
    return root


def run(tool, *arguments, **environment):
    env = {key: value for key, value in os.environ.items() if not key.startswith("DIDIRED_")}
    env.update(environment)
    return subprocess.run([str(tool), *arguments], capture_output=True, text=True, env=env, timeout=300)


def wrong_interpreters(tmp_path):
    silent = tmp_path / "silent"
    silent.write_text("#!/bin/sh\nexit 0\n")
    silent.chmod(0o755)
    return [*OTHER_VERSIONS, str(silent), str(tmp_path / "missing" / "python3.12")]


def assert_refused(result, interpreter):
    assert result.returncode == 2
    assert result.stdout == ""
    assert len(result.stderr.splitlines()) == 1, result.stderr
    assert interpreter in result.stderr and "3.12" in result.stderr
    assert "Traceback" not in result.stderr and "CMake" not in result.stderr


def test_python312_refuses_every_other_interpreter(tmp_path):
    for interpreter in wrong_interpreters(tmp_path):
        assert_refused(run(ROOT / "tools" / "python312", DIDIRED_PYTHON=interpreter), interpreter)


def test_python312_takes_a_3_12():
    result = run(ROOT / "tools" / "python312", DIDIRED_PYTHON=sys.executable)
    assert result.returncode == 0 and result.stdout == sys.executable + "\n"
    found = run(ROOT / "tools" / "python312")
    assert found.returncode == 0
    version = subprocess.run([found.stdout.strip(), "-c", "import sys; print(sys.version_info[:2])"],
                             capture_output=True, text=True, check=True).stdout
    assert version == "(3, 12)\n"


@pytest.mark.parametrize("job", ["main", "test"])
def test_venv_creates_nothing_with_a_wrong_interpreter(project, tmp_path, job):
    for interpreter in wrong_interpreters(tmp_path):
        assert_refused(run(project / "tools" / "venv", job, DIDIRED_PYTHON=interpreter), interpreter)
        assert not (project / ".venv").exists()


def test_venv_makes_a_venv_of_another_version_afresh(project):
    if not OTHER_VERSIONS:
        pytest.skip("no Python other than 3.12 is installed")
    subprocess.run([OTHER_VERSIONS[0], "-m", "venv", "--without-pip", str(project / ".venv")], check=True)
    result = run(project / "tools" / "venv", "main")
    assert result.returncode == 0, result.stderr
    python = pathlib.Path(result.stdout.strip())
    assert python == project / ".venv" / "bin" / "python"
    version = subprocess.run([str(python), "-c", "import sys; print(sys.version_info[:2])"],
                             capture_output=True, text=True, check=True).stdout
    assert version == "(3, 12)\n"
    # Up to date now: a second run says nothing and installs nothing.
    again = run(project / "tools" / "venv", "main")
    assert again.returncode == 0 and again.stderr == "" and again.stdout == result.stdout


def test_venv_leaves_a_folder_that_is_no_venv(project):
    (project / ".venv").mkdir()
    (project / ".venv" / "keep").write_text("mine")
    result = run(project / "tools" / "venv", "main")
    assert result.returncode == 2 and len(result.stderr.splitlines()) == 1, result.stderr
    assert (project / ".venv" / "keep").read_text() == "mine"


def test_build_uses_the_pinned_cmake_of_the_venv_never_the_one_on_path(project, tmp_path):
    # A cmake on PATH that would succeed: tools/build must not take it.
    bin_dir = tmp_path / "bin"
    bin_dir.mkdir()
    (bin_dir / "cmake").write_text(f"#!/bin/sh\ntouch {tmp_path / 'path-cmake-ran'}\nexit 0\n")
    (bin_dir / "cmake").chmod(0o755)
    result = run(project / "tools" / "build", "build-x", PATH=f"{bin_dir}{os.pathsep}{os.environ['PATH']}",
                 DIDIRED_PYTHON=sys.executable, DIDIRED_QUIET="1")
    assert result.returncode == 2 and len(result.stderr.splitlines()) == 1, result.stderr
    assert "the pinned cmake is missing" in result.stderr and "requirements-build.txt" in result.stderr
    assert not (tmp_path / "path-cmake-ran").exists() and not (project / "build-x").exists()


@pytest.fixture
def buildable(project):
    """The project with a .venv of this interpreter holding the pinned cmake and ninja, and a CMake
    project of nothing to build (its target developer_tools, which tools/build asks for, is empty)."""
    assert run(project / "tools" / "venv", "main", DIDIRED_PYTHON=sys.executable, DIDIRED_QUIET="1").returncode == 0
    for tool in ("cmake", "ninja"):
        (project / ".venv" / "bin" / tool).symlink_to(ROOT / ".venv" / "bin" / tool)
    (project / "CMakeLists.txt").write_text("cmake_minimum_required(VERSION 3.20)\nproject(probe LANGUAGES NONE)\n"
                                            "add_custom_target(developer_tools)\n")
    return project


def generator_of(folder):
    return next(line.split("=", 1)[1] for line in (folder / "CMakeCache.txt").read_text().splitlines()
                if line.startswith("CMAKE_GENERATOR:INTERNAL="))


@pytest.mark.parametrize("arguments", [["build"], ["--main"]], ids=" ".join)
def test_build_makes_a_folder_of_another_generator_afresh_with_ninja(buildable, arguments):
    folder = buildable / "build"
    configured = subprocess.run([str(ROOT / ".venv" / "bin" / "cmake"), "-G", "Unix Makefiles", "-S", str(buildable),
                                 "-B", str(folder)], capture_output=True, text=True, timeout=300)
    assert configured.returncode == 0 and generator_of(folder) == "Unix Makefiles", configured.stderr
    (folder / ".didired-configured").touch()  # as tools/build leaves a folder it configured
    result = run(buildable / "tools" / "build", *arguments, DIDIRED_PYTHON=sys.executable, DIDIRED_QUIET="1")
    assert result.returncode == 0, result.stderr
    assert generator_of(folder) == "Ninja" and (folder / "build.ninja").is_file()


def test_build_takes_an_absolute_folder_as_it_is_and_a_relative_one_in_the_project(buildable, tmp_path):
    elsewhere = tmp_path / "elsewhere"
    assert run(buildable / "tools" / "build", str(elsewhere), DIDIRED_PYTHON=sys.executable).returncode == 0
    assert (elsewhere / "build.ninja").is_file()
    assert not (buildable / str(elsewhere).lstrip("/")).exists()
    assert run(buildable / "tools" / "build", "build-y", DIDIRED_PYTHON=sys.executable).returncode == 0
    assert (buildable / "build-y" / "build.ninja").is_file()
