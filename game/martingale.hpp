// The Martingale, as one unit: its stake after a hit and after a miss, what
// a hit credits, and its settlement of one spin after the bet was debited:
//
//   number hit:    balance = round(balance + 36 * 2 ** counter * base_unit, 2)
//                  counter = 0; bet_amount = round(16 * base_unit, 2)
//   six-line hit:  bet_on_one_six = 0.5 * round(bet_amount - 6 * 2 ** counter * base_unit, 2)
//                  balance = round(balance + 6 * bet_on_one_six, 2)
//                  counter = 0; bet_amount = round(16 * base_unit, 2)
//   miss:          counter += 1; bet_amount = round(2 * bet_amount + 2 * base_unit, 2)
//
// Stated once over a Money policy: PyMoney (the caller's own Python numbers:
// the simulator and the live run), MartingaleCents (the simulator's cents
// tables) and DoubleMoney (the doubles those tables are built from). Each
// caller gives the lines its own statement puts these steps on, for the
// traceback entries. No call below computes two of its arguments, so the
// operators apply in the order the interpreter applies them (C++ leaves the
// order of arguments open).
#pragma once

#include "wheel.hpp"

#include <concepts>

namespace didired::martingale {

// round(16 * base_unit, 2): the stake at the first step, and after a hit.
template <class Money>
auto stake_after_hit(Money& money) {
    return money.first_stake();
}

// round(2 * bet_amount + 2 * base_unit, 2)
template <class Money, class Stake>
auto stake_after_miss(Money& money, const Stake& bet_amount) {
    auto doubled = money.twice(bet_amount);
    return money.round2(money.add(doubled, money.twice_base_unit()));
}

// 36 * 2 ** counter * base_unit: what a number hit credits, before rounding.
template <class Money>
auto number_credit(Money& money, unsigned counter) {
    return money.number_hit_return(counter);
}

// 0.5 * round(bet_amount - 6 * 2 ** counter * base_unit, 2): the stake on one six-line.
template <class Money, class Stake>
auto six_line_share(Money& money, const Stake& bet_amount, unsigned counter) {
    return money.half(money.round2(money.sub(bet_amount, money.straight_up_stakes(counter))));
}

// 6 * that share: what a six-line hit credits, before rounding.
template <class Money, class Share>
auto six_line_credit(Money& money, const Share& share) {
    return money.six_times(share);
}

// The lines of a settlement: a group of the line table that names them
// (the statement's tags @group.number_credit, ...), taken as it is.
template <class At>
concept Lines = requires(const At& at) {
    { at.number_credit } -> std::convertible_to<int>;  // after a number hit
    { at.number_stake } -> std::convertible_to<int>;
    { at.six_line_share } -> std::convertible_to<int>;  // after a six-line hit
    { at.six_line_credit } -> std::convertible_to<int>;
    { at.six_line_stake } -> std::convertible_to<int>;
    { at.miss_stake } -> std::convertible_to<int>;  // after a miss
};

// Settles `outcome`, setting `line` before each step that can fail.
template <class Money, class Balance, class Stake, Lines At>
void settle(Outcome outcome, Money& money, Balance& balance, Stake& bet_amount, unsigned& counter, int& line,
            const At& at) {
    switch (outcome) {
    case Outcome::number_hit:
        line = at.number_credit;
        balance = money.round2(money.add(balance, number_credit(money, counter)));
        counter = 0;
        line = at.number_stake;
        bet_amount = stake_after_hit(money);
        break;
    case Outcome::six_line_hit: {
        line = at.six_line_share;
        auto bet_on_one_six = six_line_share(money, bet_amount, counter);
        line = at.six_line_credit;
        balance = money.round2(money.add(balance, six_line_credit(money, bet_on_one_six)));
        counter = 0;
        line = at.six_line_stake;
        bet_amount = stake_after_hit(money);
        break;
    }
    case Outcome::miss:
        ++counter;
        line = at.miss_stake;
        bet_amount = stake_after_miss(money, bet_amount);
        break;
    }
}

}  // namespace didired::martingale
