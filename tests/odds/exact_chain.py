"""An independent model, on purpose: the strategy's run in plain Python,
written apart from the module and from its statement, as the live loop plays it with every
bet placed and settled (the simulator's loop when there is no table limit),
and its chain solved exactly: the chances as Fractions, the run's amounts
as the interpreter's own floats and round(x, 2).

The state is everything the loop keeps: (balance, bet_amount, counter,
last_balance). Every reachable state is found, and the linear equations
"a state expects the weighted expectations of the states a spin leads to,
plus the spin's bet and stake" are solved by elimination in Fractions."""

from fractions import Fraction

import didired_odds

# The module's layout; the chances and the chain are this model's own.
NUMBERS = didired_odds.STRAIGHT_UP_NUMBERS
SIX_LINE_NUMBERS = tuple(n for six in didired_odds.SIX_LINES.values() for n in six)
CHANCES = {"number": Fraction(6, 37), "six-line": Fraction(12, 37), "miss": Fraction(19, 37)}
KEYS = ("Won", "Lost", "Table Limit", "Tied", "bets", "staked", "net")

FIBO = [1, 1]
while len(FIBO) < 70:
    FIBO.append(FIBO[-1] + FIBO[-2])


class Run:
    def __init__(self, base_unit, initial_balance, goal, max_loss, option="Martingale", table_limit=None):
        self.base_unit, self.initial_balance, self.goal, self.max_loss = base_unit, initial_balance, goal, max_loss
        self.option, self.table_limit = option, table_limit

    def start(self):
        balance = round(self.initial_balance, 2)
        return balance, round(16 * self.base_unit, 2), 0, balance

    def plays(self, state):
        balance, bet_amount, _, _ = state
        if not balance < self.initial_balance + self.goal:
            return False
        if not balance - bet_amount >= self.initial_balance - self.max_loss:
            return False
        return self.table_limit is None or round(bet_amount / 16, 2) <= self.table_limit

    def outcome(self, state):
        balance, bet_amount, _, _ = state
        if balance >= self.initial_balance + self.goal:
            return "Won"
        if balance < self.initial_balance - self.max_loss + round(bet_amount, 2) and balance != self.initial_balance:
            return "Lost"
        if self.table_limit is not None and round(bet_amount / 16, 2) > self.table_limit:
            return "Table Limit"
        return "Tied"

    def spin(self, state, result):
        """The state after one bet with this class of result."""
        balance, bet_amount, counter, last_balance = state
        base_unit = self.base_unit
        balance = round(balance - bet_amount, 2)
        if result == "miss":
            counter += 1
            if self.option == "Martingale":
                bet_amount = round(2 * bet_amount + 2 * base_unit, 2)
            else:
                bet_amount = round(FIBO[counter] * (16 * base_unit), 2)
            return balance, bet_amount, counter, last_balance
        if self.option == "Martingale":
            if result == "number":
                balance = round(balance + 36 * 2 ** counter * base_unit, 2)
            else:
                bet_on_one_six = 0.5 * round(bet_amount - 6 * 2 ** counter * base_unit, 2)
                balance = round(balance + 6 * bet_on_one_six, 2)
            return balance, round(16 * base_unit, 2), 0, last_balance
        if result == "number":
            balance = round(balance + 36 * (bet_amount / 16), 2)
        else:
            balance = round(balance + 6 * (5 * bet_amount / 16), 2)
        if balance >= round(last_balance, 2):
            return balance, round(16 * base_unit, 2), 0, round(balance, 2)
        if counter > 0:
            counter -= 1
        return balance, round(FIBO[counter] * (16 * base_unit), 2), counter, last_balance


def exact_odds(run, most_states=2000):
    """The odds as exact Fractions (the floats' own binary values for the
    amounts), or None when the chain has more than most_states states."""
    start = run.start()
    start_balance = Fraction(start[0])
    # x = constant + sum(coefficient * x_other), one row per playing state.
    rows, ends, queue = {}, {}, [start]
    while queue:
        state = queue.pop()
        if state in rows or state in ends:
            continue
        if not run.plays(state):
            end = [Fraction(0)] * len(KEYS)
            end[KEYS.index(run.outcome(state))] = Fraction(1)
            end[KEYS.index("net")] = Fraction(state[0]) - start_balance
            ends[state] = end
            continue
        if len(rows) >= most_states:
            return None
        constant = [Fraction(0)] * len(KEYS)
        constant[KEYS.index("bets")] = Fraction(1)
        constant[KEYS.index("staked")] = Fraction(state[1])
        coefficients = {}
        for result, chance in CHANCES.items():
            after = run.spin(state, result)
            coefficients[after] = coefficients.get(after, 0) + chance
            queue.append(after)
        rows[state] = [coefficients, constant]
    for coefficients, constant in rows.values():
        for other in [s for s in coefficients if s in ends]:
            weight = coefficients.pop(other)
            for k, value in enumerate(ends[other]):
                constant[k] += weight * value
    if start in ends:
        return dict(zip(KEYS, ends[start]))
    return dict(zip(KEYS, _solve(rows)[start]))


def _solve(rows):
    """Gaussian elimination over the sparse rows, in the order they came."""
    users = {state: set() for state in rows}
    for state, (coefficients, _) in rows.items():
        for other in coefficients:
            users[other].add(state)
    order = list(rows)
    for state in order:
        coefficients, constant = rows[state]
        own = coefficients.pop(state, 0)
        users[state].discard(state)
        if own:
            scale = 1 / (1 - own)
            for other in coefficients:
                coefficients[other] *= scale
            constant[:] = [c * scale for c in constant]
        # Put this row into every row that still refers to this state.
        for user in users.pop(state):
            user_coefficients, user_constant = rows[user]
            weight = user_coefficients.pop(state)
            for other, c in coefficients.items():
                user_coefficients[other] = user_coefficients.get(other, 0) + weight * c
                users[other].add(user)
            for k, c in enumerate(constant):
                user_constant[k] += weight * c
        for other in coefficients:
            users[other].discard(state)
    values = {}
    for state in reversed(order):
        coefficients, constant = rows[state]
        value = list(constant)
        for other, c in coefficients.items():
            for k, v in enumerate(values[other]):
                value[k] += c * v
        values[state] = value
    return values
