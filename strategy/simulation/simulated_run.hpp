// One simulated run of the strategy: the bet of the layout on every spin,
// the progression after every result, until the goal line is reached or the
// next bet would take the balance below the loss floor.
//
// Stated once over a Money policy: PyMoney computes with the caller's own
// Python numbers, operator by operator as the interpreter would;
// MartingaleCents computes the same expressions in doubles, once per
// progression step, and keeps balances in whole cents, for arguments whose
// every amount a double holds exactly (game/martingale_cents.hpp tells why
// that is exact). The spin is settled by the Martingale's own unit.
#pragma once

#include "game/martingale.hpp"
#include "game/wheel.hpp"
#include "spin_sources.hpp"

namespace didired {

// The run from a spin on: the balance, the next stake and the progression's
// counter as they stand. Whether it reached its goal line. `first_spin`:
// no spin of the run has been played yet.
template <class Money, class Spins, class Balance, class Stake>
bool play_rest_of_run(Money& money, Spins& spins, Balance& balance, Stake& bet_amount, unsigned& counter,
                      bool first_spin, int& line) {
    namespace at = simulator_lines;
    for (;;) {
        line = at::loop;
        if (!money.less(balance, money.goal_line())) break;
        // Operands are evaluated left to right, as the interpreter does (a
        // C++ call would leave their order open).
        auto after_bet = money.sub(balance, bet_amount);
        if (!money.at_least(after_bet, money.loss_floor())) break;
        if (first_spin) {
            // A stake of nothing would never move the balance: refuse it
            // rather than spin for ever.
            line = at::no_stake;
            money.require_positive_stake(bet_amount);
            first_spin = false;
        }
        line = at::debit;
        balance = money.round2(money.sub(balance, bet_amount));
        const Outcome outcome = spins.next(line);
        martingale::settle(outcome, money, balance, bet_amount, counter, line, lines::groups::simulator);
    }
    line = at::answer;
    return money.at_least(balance, money.goal_line());
}

// Whether the run reached its goal line.
template <class Money, class Spins>
bool simulated_run_reaches_goal(Money& money, Spins& spins, int& line) {
    namespace at = simulator_lines;
    line = at::balance;
    auto balance = money.round2(money.initial_balance());
    line = at::first_stake;
    auto bet_amount = money.first_stake();
    unsigned counter = 0;
    return play_rest_of_run(money, spins, balance, bet_amount, counter, true, line);
}

}  // namespace didired
