"""The host services a table answers: names and parameters, in the host's
order. All parameters are positional; send_email also takes the keyword
from_addr."""

import inspect

SERVICES = {
    # table state and pacing
    "save_last_results": ("casino", "table"),
    "is_there_a_difference": ("casino", "table"),
    "can_I_bet": ("casino", "table"),
    "bet_time_closed": ("casino", "table"),
    "result_check": ("casino", "table", "n"),
    "max_bets": ("casino", "table"),
    "is_light": ("casino", "table"),
    # chips
    "get_base_units": ("casino", "table", "currency"),
    "click_at_base_unit": ("casino", "table", "currency", "unit", "balance", "initial_balance", "version"),
    "click_on_black": ("casino", "table"),
    "click_on_number": ("casino", "table", "number"),
    "click_on_six": ("casino", "table", "six"),
    "click_at_undo": ("casino", "table", "balance", "initial_balance"),
    "click_at_repeat": ("casino", "table", "initial_balance", "version"),
    "click_at_double": ("casino", "table", "initial_balance", "version"),
    "find_best_combination": ("casino", "table", "currency", "amount", "version"),
    # notices and records
    "mute": ("casino", "table"),
    "speak_message": (),
    "save_balance": ("values",),
    "save_data": ("record",),
    "send_email": ("casino", "table", "to_addr", "result", "currency", "base_unit", "initial_balance", "balance",
                   "goal", "total_time", "strategy_name"),
    "format_time": ("seconds",),
}

KEYWORD_ONLY = {"send_email": ("from_addr",)}


def signature(name):
    """The service's call signature (positional-only parameters)."""
    parameters = [inspect.Parameter(p, inspect.Parameter.POSITIONAL_ONLY) for p in SERVICES[name]]
    parameters += [inspect.Parameter(p, inspect.Parameter.KEYWORD_ONLY) for p in KEYWORD_ONLY.get(name, ())]
    return inspect.Signature(parameters)
