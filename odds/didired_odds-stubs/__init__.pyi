"""Exact odds of the Didired roulette strategy, without simulating."""

from collections.abc import Iterable
from typing import Any, Final, Literal, TypedDict, overload

_Amount = int | float
_Option = Literal["Martingale", "Fibonacci"]

# The game and the build settings, from the one game library.
WHEEL_SIZE: Final[int]
STRAIGHT_UP_NUMBERS: Final[tuple[int, ...]]
SIX_LINES: Final[dict[int, tuple[int, ...]]]
OUTCOME_CHANCES: Final[dict[Literal["number_hit", "six_line_hit", "miss"], float]]
FIRST_STAKE_UNITS: Final[int]
PROGRESSIONS: Final[tuple[str, ...]]
OUTCOMES: Final[tuple[str, ...]]
EXCLUDED_SITE_KEY: Final[str]
EXCLUDED_SITE_NAME: Final[str]
SENDER_ADDRESS: Final[str]

_Odds = TypedDict(
    "_Odds",
    {
        "Won": float,
        "Lost": float,
        "Table Limit": float,
        "Tied": float,
        "bets": float,
        "staked": float,
        "net": float,
    },
)

def odds(
    base_unit: _Amount,
    initial_balance: _Amount,
    goal: _Amount,
    max_loss: _Amount,
    option: _Option = "Martingale",
    table_limit: _Amount | None = None,
) -> _Odds:
    """The exact odds of one run of the strategy."""

_Distribution = TypedDict(
    "_Distribution",
    {
        "final_balances": dict[float, float],
        "net_sd": float,
        "bets_sd": float,
        "bets_quantiles": dict[float, int],
        "net_by_outcome": dict[str, float | None],
    },
)

def distribution(
    base_unit: _Amount,
    initial_balance: _Amount,
    goal: _Amount,
    max_loss: _Amount,
    option: _Option = "Martingale",
    table_limit: _Amount | None = None,
) -> _Distribution:
    """The exact distribution of one run: final balances, spreads, the bets' quantiles, the mean net by outcome.

    The final balances, the outcomes and the bets' mean and spread come from
    the chain odds() solves (the expected visits of its states); the bets'
    quantiles from the run pushed forward bet by bet until 99 % of it has
    ended. A run that places no bet ends where it starts. The whole call is
    priced before any of it starts, as cost(..., operation="distribution")
    prices it: refused beyond 1 GiB (MemoryError) or 10 s (ValueError), and a
    push far past its price given up (ValueError), each with its figures.
    Other threads run meanwhile; Ctrl-C ends it.
    """

def loss_limit_for(
    target: float,
    base_unit: _Amount,
    initial_balance: _Amount,
    goal: _Amount,
    option: _Option = "Martingale",
    table_limit: _Amount | None = None,
) -> float | None:
    """The smallest loss limit, in whole cents, at most initial_balance, whose exact chance of "Won" is at least target."""

_Cost = TypedDict("_Cost", {"states": float, "bytes": float, "seconds": float})

@overload
def cost(
    base_unit: _Amount,
    initial_balance: _Amount,
    goal: _Amount,
    max_loss: _Amount,
    option: _Option = "Martingale",
    table_limit: _Amount | None = None,
    operation: Literal["odds", "distribution"] = "odds",
) -> _Cost: ...
@overload
def cost(
    base_unit: _Amount,
    initial_balance: _Amount,
    goal: _Amount,
    max_loss: None = None,
    option: _Option = "Martingale",
    table_limit: _Amount | None = None,
    *,
    operation: Literal["loss_limit_for"],
    target: float | None = None,
) -> _Cost: ...
@overload
def cost(
    base_unit: Iterable[_Amount],
    initial_balance: _Amount,
    goal: _Amount,
    max_loss: _Amount,
    option: _Option = "Martingale",
    table_limit: _Amount | None = None,
    *,
    operation: Literal["best_base_unit"],
) -> _Cost: ...

def best_base_unit(
    base_units: Iterable[_Amount],
    initial_balance: _Amount,
    goal: _Amount,
    max_loss: _Amount,
    option: _Option = "Martingale",
    table_limit: _Amount | None = None,
) -> tuple[_Amount, _Odds]:
    """The chip value with the highest exact chance of "Won", and its odds."""

def ineligibility(
    base_unit: Any,
    initial_balance: Any,
    goal: Any,
    max_loss: Any,
) -> Literal["goal", "initial_balance", "max_loss"] | None:
    """Why the search would not estimate this chip value: None, or the first setting it exceeds."""
