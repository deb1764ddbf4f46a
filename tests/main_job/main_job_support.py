"""Running the main job as tools/main does, in a child interpreter, with
its records, e-mails and report under a test's own folder."""

import os
import subprocess
import sys
import time

from standin_host.project_paths import ROOT

TOOLS = ROOT / "tools"
ENTRY = TOOLS / "play.py"
if str(TOOLS) not in sys.path:
    sys.path.insert(0, str(TOOLS))


def child_environment(screen=False):
    env = dict(os.environ)
    if not screen:
        env.pop("DISPLAY", None)
        env["DIDIRED_STANDIN_HEADLESS"] = "1"
    return env


def start_main(folder, *options, screen=False, **popen):
    command = [sys.executable, str(ENTRY), "--data-dir", str(folder / "host-data"), *options]
    popen.setdefault("stdout", subprocess.PIPE)
    popen.setdefault("stderr", subprocess.PIPE)
    return subprocess.Popen(command, text=True, env=child_environment(screen), **popen)


def read_until(stream, text, child, timeout=120):
    """Lines of the child's stdout up to the one holding `text`."""
    lines, deadline = [], time.monotonic() + timeout
    while time.monotonic() < deadline:
        line = stream.readline()
        if not line:
            raise AssertionError(f"the job ended ({child.wait()}) before {text!r}: {''.join(lines)}")
        lines.append(line)
        if text in line:
            return "".join(lines)
    raise AssertionError(f"no {text!r} within {timeout} s")
