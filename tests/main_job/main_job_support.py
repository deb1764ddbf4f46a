"""Running the main job as tools/main does, in a child interpreter, with
its records, e-mails and report under a test's own folder."""

import os
import subprocess
import sys

from project_paths import ROOT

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
