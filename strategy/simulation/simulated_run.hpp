// One simulated run of the strategy: the bet of the layout on every spin,
// the progression after every result, until the goal line is reached or the
// next bet would take the balance below the loss floor.
//
// Stated once over a Money policy: PyMoney computes with the caller's own
// Python numbers, operator by operator as the interpreter would; CentsMoney
// computes the same expressions in doubles, once per progression step, and
// keeps balances in whole cents, for arguments whose every amount a double
// holds exactly (cents_money.hpp tells why that is exact).
#pragma once

#include "../model/bet_layout.hpp"
#include "spin_sources.hpp"

namespace didired {

// Whether the run reached its goal line.
template <class Money, class Spins>
bool simulated_run_reaches_goal(Money& money, Spins& spins, int& line) {
    namespace at = simulator_lines;
    line = at::balance;
    auto balance = money.round2(money.initial_balance());
    line = at::first_stake;
    auto bet_amount = money.first_stake();
    unsigned counter = 0;
    bool first_spin = true;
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
            money.require_positive_stake(bet_amount);
            first_spin = false;
        }
        line = at::debit;
        balance = money.round2(money.sub(balance, bet_amount));
        switch (spins.next(line)) {
        case Outcome::number_hit:
            line = at::number_credit;
            balance = money.round2(money.add(balance, money.number_hit_return(counter)));
            counter = 0;
            line = at::number_stake;
            bet_amount = money.first_stake();
            break;
        case Outcome::six_line_hit: {
            line = at::six_line_share;
            auto bet_on_one_six = money.half(money.round2(money.sub(bet_amount, money.straight_up_stakes(counter))));
            line = at::six_line_credit;
            balance = money.round2(money.add(balance, money.six_times(bet_on_one_six)));
            counter = 0;
            line = at::six_line_stake;
            bet_amount = money.first_stake();
            break;
        }
        case Outcome::miss:
            ++counter;
            line = at::miss_stake;
            auto doubled = money.twice(bet_amount);
            bet_amount = money.round2(money.add(doubled, money.twice_base_unit()));
            break;
        }
    }
    line = at::answer;
    return money.at_least(balance, money.goal_line());
}

}  // namespace didired
