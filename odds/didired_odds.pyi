"""Exact odds of the Didired roulette strategy, without simulating."""

from collections.abc import Iterable
from typing import Literal, TypedDict

Amount = int | float
Option = Literal["Martingale", "Fibonacci"]

Odds = TypedDict(
    "Odds",
    {
        "Won": float,
        "Lost": float,
        "Table Limit": float,
        "Tied": float,
        "spins": float,
        "staked": float,
        "net": float,
    },
)

def odds(
    base_unit: Amount,
    initial_balance: Amount,
    goal: Amount,
    max_loss: Amount,
    option: Option = "Martingale",
    table_limit: Amount | None = None,
) -> Odds:
    """The exact odds of one run of the strategy."""

Cost = TypedDict("Cost", {"states": float, "bytes": float, "seconds": float})

def cost(
    base_unit: Amount,
    initial_balance: Amount,
    goal: Amount,
    max_loss: Amount,
    option: Option = "Martingale",
    table_limit: Amount | None = None,
) -> Cost:
    """What odds() of these settings would cost, figured without building the chain."""

def best_base_unit(
    base_units: Iterable[Amount],
    initial_balance: Amount,
    goal: Amount,
    max_loss: Amount,
    option: Option = "Martingale",
    table_limit: Amount | None = None,
) -> tuple[Amount, Odds]:
    """The chip value with the highest exact chance of "Won", and its odds."""
