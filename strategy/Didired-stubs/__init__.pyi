"""Type stubs of Didired, the roulette strategy: its simulation, estimates and live run."""

import os
from typing import Any

# Amounts are the interpreter's numbers; the host's values (casino, table,
# currency, version) are passed through to it unchanged.

def read_data_from_file(file_path: str | bytes | os.PathLike[str] | os.PathLike[bytes], /) -> Any:
    """The saved form data: the JSON value in the file, or None when the file is empty."""

def process_data(data: Any, /) -> tuple[Any, Any]:
    """(option, scan) of the saved form data, each None when missing, as stored."""

def scan_n_numbers(
    casino: object,
    table: object,
    currency: object,
    balance: float | int,
    initial_balance: float | int,
    version: object,
    scan_times: int,
    just_start: object,
) -> None:
    """Returns once the table has produced scan_times misses in a row."""

def Didired_Strategy(
    casino: object,
    table: object,
    currency: object,
    base_unit: float | int,
    initial_balance: float | int,
    goal: float | int,
    max_loss: float | int,
    number: object,
    to_addr: object,
    version: object,
    liveStats: object,
) -> None:
    """Plays a live run at the table until the goal, the loss limit or the table's limit."""

def Didired_Simulator(
    base_unit: float | int, initial_balance: float | int, goal: float | int, max_loss: float | int
) -> str:
    """One simulated run: "yes" when it reached the goal, otherwise "no"."""

def Didired_Percentage(
    base_unit: float | int,
    initial_balance: float | int,
    goal: float | int,
    max_loss: float | int,
    username: object,
    already_checked: object,
) -> float:
    """The percentage of 10000 simulated runs that reached the goal, to 2 decimals."""

def Didired_Optimal_Base_Unit(
    casino: object,
    table: object,
    currency: object,
    initial_balance: float | int,
    goal: float | int,
    max_loss: float | int,
    username: object,
) -> tuple[Any, float]:
    """The table's chip value with the best estimate, and that estimate."""
