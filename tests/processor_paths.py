"""What this processor runs of the builds' vector paths, read from the
system (not from the modules, whose own check is what the tests try)."""

import os
import pathlib
import platform


def cpu_flags():
    try:
        for line in pathlib.Path("/proc/cpuinfo").read_text().splitlines():
            if line.startswith("flags"):
                return set(line.split(":", 1)[1].split())
    except OSError:
        pass
    return set()


def x86_64():
    return platform.machine().lower() in ("x86_64", "amd64")


def runs_avx2():
    """Whether the AVX2 builds run here (AVX2 with the POPCNT and BMI1 they
    are built with)."""
    return x86_64() and {"avx2", "popcnt", "bmi1"} <= cpu_flags()


def forced_path_env(path):
    """The environment of a child whose modules take the vector path `path`
    (DIDIRED_SIMD), or their own choice where `path` is None."""
    env = dict(os.environ)
    env.pop("DIDIRED_SIMD", None)
    if path is not None:
        env["DIDIRED_SIMD"] = path
    return env
