"""The strategy's simulation written plainly in Python: the oracle that the
extension module must match draw for draw and rounding for rounding. The
game's numbers are the statement's own, restated on purpose."""

import random


def Didired_Simulator(base_unit, initial_balance, goal, max_loss):
    balance = round(initial_balance, 2)
    bet_amount = round(16 * base_unit, 2)
    counter = 0
    first_spin = True
    while balance < initial_balance + goal and balance - bet_amount >= initial_balance - max_loss:
        if first_spin:
            if not bet_amount > 0:
                raise ValueError(f"base_unit {base_unit!r} gives a first stake of {bet_amount!r} (16 base units "
                                 "rounded to 2 decimals), which is not above 0: no spin could change the balance")
            first_spin = False
        balance = round(balance - bet_amount, 2)
        result = random.randint(0, 36)
        if result in [3, 7, 19, 30, 34, 36]:
            balance = round(balance + 36 * 2 ** counter * base_unit, 2)
            counter = 0
            bet_amount = round(16 * base_unit, 2)
        elif result in [10, 11, 12, 13, 14, 15, 22, 23, 24, 25, 26, 27]:
            bet_on_one_six = 0.5 * round(bet_amount - 6 * 2 ** counter * base_unit, 2)
            balance = round(balance + 6 * bet_on_one_six, 2)
            counter = 0
            bet_amount = round(16 * base_unit, 2)
        else:
            counter += 1
            bet_amount = round(2 * bet_amount + 2 * base_unit, 2)
    return "yes" if balance >= initial_balance + goal else "no"


def Didired_Percentage(base_unit, initial_balance, goal, max_loss, username, already_checked):
    if not already_checked:
        print("Please wait while calculating the probability ...")
    result = 0
    repetition = 10000
    for _ in range(repetition):
        if Didired_Simulator(base_unit, initial_balance, goal, max_loss) == "yes":
            result += 1
    return round(result * 100 / repetition, 2)


def Didired_Optimal_Base_Unit(base_units, initial_balance, goal, max_loss, username):
    """The search over a given list of chip values (the host's answer)."""
    print("Please wait while calculating the optimal base unit ...")
    percentages = []
    for base_unit in base_units:
        if base_unit <= goal and base_unit <= initial_balance and base_unit <= max_loss:
            percentages.append(Didired_Percentage(base_unit, initial_balance, goal, max_loss, username, True))
        else:
            percentages.append(0.0)
    max_percentage = max(percentages)
    index = percentages.index(max_percentage)
    return (base_units[index], max_percentage)
