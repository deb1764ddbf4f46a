// The Martingale's settlement of one spin, after the bet was debited:
//
//   number hit:    balance = round(balance + 36 * 2 ** counter * base_unit, 2)
//                  counter = 0; bet_amount = round(16 * base_unit, 2)
//   six-line hit:  bet_on_one_six = 0.5 * round(bet_amount - 6 * 2 ** counter * base_unit, 2)
//                  balance = round(balance + 6 * bet_on_one_six, 2)
//                  counter = 0; bet_amount = round(16 * base_unit, 2)
//   miss:          counter += 1; bet_amount = round(2 * bet_amount + 2 * base_unit, 2)
//
// Stated once over a Money policy, for the simulator (Python numbers or
// cents) and for the live run (Python numbers). Each caller gives the lines
// its own statement puts these steps on, for the traceback entries.
#pragma once

#include "bet_layout.hpp"

namespace didired {

struct MartingaleLines {
    int number_credit, number_stake;                     // after a number hit
    int six_line_share, six_line_credit, six_line_stake;  // after a six-line hit
    int miss_stake;                                      // after a miss
};

// Settles `outcome`, setting `line` before each step that can fail. No call
// below computes two of its arguments, so the operators apply in the order
// the interpreter applies them (C++ leaves the order of arguments open).
template <class Money, class Balance, class Stake>
void settle_martingale(Outcome outcome, Money& money, Balance& balance, Stake& bet_amount, unsigned& counter,
                       int& line, const MartingaleLines& at) {
    switch (outcome) {
    case Outcome::number_hit:
        line = at.number_credit;
        balance = money.round2(money.add(balance, money.number_hit_return(counter)));
        counter = 0;
        line = at.number_stake;
        bet_amount = money.first_stake();
        break;
    case Outcome::six_line_hit: {
        line = at.six_line_share;
        auto bet_on_one_six = money.half(money.round2(money.sub(bet_amount, money.straight_up_stakes(counter))));
        line = at.six_line_credit;
        balance = money.round2(money.add(balance, money.six_times(bet_on_one_six)));
        counter = 0;
        line = at.six_line_stake;
        bet_amount = money.first_stake();
        break;
    }
    case Outcome::miss:
        ++counter;
        line = at.miss_stake;
        auto doubled = money.twice(bet_amount);
        bet_amount = money.round2(money.add(doubled, money.twice_base_unit()));
        break;
    }
}

}  // namespace didired
