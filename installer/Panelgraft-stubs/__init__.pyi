"""Type stubs of Panelgraft, the installer that adds the strategy to the host's page when first imported."""

import os

# What the install run leaves in the namespace: the folder of the host's
# page (sys._MEIPASS in a packaged host, else the module's own folder), the
# two files it edited there and the four blocks it inserted.
base_path: str
file_path_html: str
file_path_js: str
code1: str
code2: str
code3: str
code4: str

def add_code_after_line(
    file_path: str | bytes | os.PathLike[str] | os.PathLike[bytes], code_to_add: str, target_line: str
) -> None:
    """Inserts code_to_add after the first line containing target_line, or prints why not."""

def add_code_after_two_lines(
    file_path: str | bytes | os.PathLike[str] | os.PathLike[bytes], code_to_add: str, target_line: str
) -> None:
    """Inserts code_to_add one line after the first line containing target_line, or prints why not."""

def add_code_after_three_lines(
    file_path: str | bytes | os.PathLike[str] | os.PathLike[bytes], code_to_add: str, target_line: str
) -> None:
    """Inserts code_to_add three lines after the first line containing target_line, or prints why not."""
