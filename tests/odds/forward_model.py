"""An independent model, on purpose: the run's distribution in plain Python,
written apart from the module, by pushing its probability mass
forward one bet at a time.

The states are the loop's own (balance, bet_amount, counter, last_balance),
moved by exact_chain.Run.spin with the run's own floats and round(x, 2);
each round every state that still plays spreads its mass over the three
classes of result (6/37, 12/37, 19/37), every state that stops keeps it as
an ending. The iteration stops when the mass still playing is below 1e-15.
Nothing here is shared with the module: it is the run, state by state."""

import math

from exact_chain import Run

CHANCES = (("number", 6 / 37), ("six-line", 12 / 37), ("miss", 19 / 37))
OUTCOMES = ("Won", "Lost", "Table Limit", "Tied")


class Forward:
    """The distribution of one run: `final_balances` {balance: chance},
    `bets` {number of bets: chance}, `outcomes` {outcome: chance} and
    `net_given` {outcome: summed chance * net}."""

    def __init__(self, *settings, most_rounds=200_000, most_states=200_000, left=1e-15, **options):
        run = Run(*settings, **options)
        start = run.start()
        start_balance = start[0]
        self.final_balances, self.bets = {}, {}
        self.outcomes = dict.fromkeys(OUTCOMES, 0.0)
        self.net_given = dict.fromkeys(OUTCOMES, 0.0)
        live = {start: 1.0}
        rounds = 0
        while True:
            playing = {}
            for state, mass in live.items():
                if not run.plays(state):
                    balance = state[0]
                    self.final_balances[balance] = self.final_balances.get(balance, 0.0) + mass
                    self.bets[rounds] = self.bets.get(rounds, 0.0) + mass
                    outcome = run.outcome(state)
                    self.outcomes[outcome] += mass
                    self.net_given[outcome] += mass * (balance - start_balance)
                else:
                    playing[state] = mass
            if sum(playing.values()) < left:
                break
            if rounds >= most_rounds or len(playing) > most_states:
                raise RuntimeError(f"the forward model stops at {rounds} rounds, {len(playing)} states")
            live = {}
            for state, mass in playing.items():
                for result, chance in CHANCES:
                    after = run.spin(state, result)
                    live[after] = live.get(after, 0.0) + mass * chance
            rounds += 1
        self.start_balance = start_balance

    def net_sd(self):
        return _sd({b - self.start_balance: p for b, p in self.final_balances.items()})

    def bets_sd(self):
        return _sd(self.bets)

    def bets_quantile(self, q):
        """The smallest n with P(bets <= n) >= q."""
        total = 0.0
        for n in sorted(self.bets):
            total += self.bets[n]
            if total >= q:
                return n
        return max(self.bets)

    def net_by_outcome(self):
        return {o: (self.net_given[o] / self.outcomes[o] if self.outcomes[o] > 0 else None) for o in OUTCOMES}


def _sd(distribution):
    total = sum(distribution.values())
    mean = sum(x * p for x, p in distribution.items()) / total
    return math.sqrt(max(0.0, sum((x - mean) ** 2 * p for x, p in distribution.items()) / total))
