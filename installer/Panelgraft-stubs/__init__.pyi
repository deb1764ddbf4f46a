"""Type stubs of Panelgraft, the installer that adds the strategy to the host's page when first imported."""

import os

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
