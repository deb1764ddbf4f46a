"""Fixtures of the main job's tests."""

import subprocess

import pytest

import didired_job

# In this interpreter the job's modules speak as tools/main does (tools/play.py).
didired_job.PROG = "tools/main"

from main_job_support import start_main  # noqa: E402


@pytest.fixture
def run_main(tmp_path):
    """run_main(*options) -> CompletedProcess of a whole main job."""

    def run(*options, timeout=600):
        child = start_main(tmp_path, *options)
        out, err = child.communicate(timeout=timeout)
        return subprocess.CompletedProcess(child.args, child.returncode, out, err)

    return run
