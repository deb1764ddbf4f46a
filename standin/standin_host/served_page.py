"""The page the stand-in host serves: the pristine sample page copied into
a private folder and edited there by Panelgraft's own install run, with the
stand-in's stylesheet, token, panel and script added as it is sent."""

import importlib.util
import os
import pathlib
import re
import subprocess
import sys

from . import folder_rules, safe_files
from .form_rules import OPTION_KEY, SCAN_KEY
from .project_paths import SAMPLE_PAGE

PAGE_FILES = ("index.html", "scripts.js", "styles.css")
ASSETS = pathlib.Path(__file__).resolve().parent / "page"
# The port the page is served on unless another is asked for (the server's
# own default and the main job's --port).
DEFAULT_PORT = 8765


class PageError(Exception):
    """What keeps the page from being served, in one line."""



def install_page(folder):
    """Copies the pristine sample page into `folder` (a private folder; a
    link in place of a file is replaced, never written through) and lets
    Panelgraft's install run edit it there, in a child interpreter with
    sys._MEIPASS set to `folder`. Returns the folder; PageError when the
    install run fails or leaves the page without the strategy's controls."""
    spec = importlib.util.find_spec("Panelgraft")
    if spec is None or not spec.origin:
        raise PageError("the module Panelgraft is not built (run ./tools/build)")
    folder = pathlib.Path(folder)
    safe_files.make_private_folder(folder)
    problem = folder_rules.inner_folder_problem(folder, "the page folder")
    if problem:
        raise PageError(problem)
    for name in PAGE_FILES:
        safe_files.write_file(folder / name, (SAMPLE_PAGE / name).read_bytes(), mode=0o644)
    script = (f"import sys\nsys._MEIPASS = {str(folder)!r}\n"
              f"sys.path.insert(0, {os.path.dirname(spec.origin)!r})\nimport Panelgraft\n")
    try:
        finished = subprocess.run([sys.executable, "-c", script], cwd=folder, capture_output=True, text=True,
                                  timeout=120)
    except (OSError, subprocess.SubprocessError) as error:
        raise PageError(f"could not run Panelgraft's install run: {error}") from None
    said = (finished.stdout + finished.stderr).strip().splitlines()
    if finished.returncode != 0 or said:
        raise PageError("Panelgraft's install run failed: " + (said[-1] if said else f"exit {finished.returncode}"))
    try:
        html = safe_files.read_regular_file(folder / "index.html").decode("utf-8")
        script_text = safe_files.read_regular_file(folder / "scripts.js").decode("utf-8")
    except (OSError, UnicodeDecodeError) as error:
        raise PageError(f"Panelgraft's install run left {folder} without a readable page: {error}") from None
    if 'value="Didired"' not in html or f'id="{SCAN_KEY}"' not in html or "toggleDidiredOptions" not in script_text:
        raise PageError(f"Panelgraft's install run left {folder} without the strategy's controls")
    return folder


def host_page(installed_html, token):
    """index.html as the stand-in host sends it: the installed page with the
    stand-in's stylesheet, token, panel and script added."""
    panel = (ASSETS / "panel.html").read_text(encoding="utf-8")
    head = (f'    <meta name="didired-token" content="{token}">\n'
            '    <link rel="stylesheet" href="/standin/host.css">\n')
    html = _insert_before(installed_html, "</head>", head)
    html = _insert_before(html, "</main>", panel)
    return _insert_before(html, "</body>", '    <script src="/standin/host.js"></script>\n')


def page_progressions(installed_html):
    """The progressions the installed page's menu offers, as (value, label)
    pairs in its order: what the host's form can hold in OPTION_KEY."""
    menu = re.search(r'<select id="%s"[^>]*>(.*?)</select>' % OPTION_KEY, installed_html, re.S)
    if menu is None:
        return ()
    return tuple((value, label.strip()) for value, label in
                 re.findall(r'<option value="([^"]+)"[^>]*>([^<]*)</option>', menu.group(1)))


def _insert_before(text, marker, addition):
    at = text.rfind(marker)
    return text + addition if at < 0 else text[:at] + addition + text[at:]

