// The Fibonacci progression, as one unit: its table of stake multipliers,
// its stake at a step, what a hit credits, and its settlement of one spin
// after the bet was debited:
//
//   number hit:    balance = round(balance + 36 * (bet_amount / 16), 2), then the cycle's end
//   six-line hit:  balance = round(balance + 6 * (5 * bet_amount / 16), 2), then the cycle's end
//   cycle's end:   if balance >= round(last_balance, 2):
//                      last_balance = round(balance, 2); counter = 0; bet_amount = round(16 * base_unit, 2)
//                  else: counter -= 1 (not below 0); bet_amount = round(fibo[counter] * (16 * base_unit), 2)
//   miss:          counter += 1; bet_amount = round(fibo[counter] * (16 * base_unit), 2)
//
// Stated once over a Money policy: PyMoney (the live run, fibo being its
// list of ints) and DoubleMoney (the exact odds' chain, fibo the doubles
// of the same table). The operators apply in the interpreter's order.
#pragma once

#include "bet_layout.hpp"
#include "wheel.hpp"

#include <array>
#include <concepts>

namespace didired::fibonacci {

// The live run's table holds positions 0 to 69; a miss at step 69 asks for
// position 70 and ends the run with an IndexError.
inline constexpr unsigned table_size = 70;

// 1, 1, 2, 3, 5, ...: the stake multipliers, all below 2**53 (a double holds each).
inline constexpr auto multipliers = [] {
    std::array<long long, table_size> table{};
    long long before = 0, last = 1;
    for (long long& f : table) {
        f = last;
        const long long next = before + last;
        before = last;
        last = next;
    }
    return table;
}();
static_assert(multipliers[table_size - 1] < (1LL << 53));

// round(multiplier * (16 * base_unit), 2): the stake at the step of that multiplier.
template <class Money, class Multiplier>
auto stake(Money& money, const Multiplier& multiplier) {
    return money.round2(money.mul(multiplier, money.sixteen_units()));
}

// round(16 * base_unit, 2): the stake at the first step, and after a cycle's end.
template <class Money>
auto stake_after_cycle(Money& money) {
    return money.first_stake();
}

// 36 * (bet_amount / 16): what a number hit credits, before rounding.
template <class Money, class Stake>
auto number_credit(Money& money, const Stake& bet_amount) {
    auto per_number = money.sixteenth(bet_amount);
    return money.scaled(number_return, per_number);
}

// 6 * (5 * bet_amount / 16): what a six-line hit credits, before rounding.
template <class Money, class Stake>
auto six_line_credit(Money& money, const Stake& bet_amount) {
    auto five_units = money.scaled(units_per_six_line, bet_amount);
    auto per_six_line = money.sixteenth(five_units);
    return money.six_times(per_six_line);
}

// The lines of a cycle's end after a hit: a group of the line table that
// names them (the statement's tags @group.credit, ...), taken as it is.
template <class At>
concept CycleEndLines = requires(const At& at) {
    { at.credit } -> std::convertible_to<int>;
    { at.test } -> std::convertible_to<int>;
    { at.last_balance } -> std::convertible_to<int>;
    { at.restart_stake } -> std::convertible_to<int>;
    { at.step_back_stake } -> std::convertible_to<int>;
};

// The run's state that the settlement moves.
template <class Value>
struct State {
    Value& balance;
    Value& bet_amount;
    Value& last_balance;  // where the last cycle ended
    unsigned& counter;
};

// Settles `outcome`; `multiplier(counter)` is fibo[counter] as the run
// holds its table (it may raise past the table's end).
// The lines: `after_number` and `after_six_line` of the cycle's end after
// each hit, `miss_stake` of the stake after a miss.
template <class Money, class Value, class Multiplier, CycleEndLines AfterNumber, CycleEndLines AfterSixLine>
void settle(Outcome outcome, Money& money, State<Value> run, Multiplier&& multiplier, int& line,
            const AfterNumber& after_number, const AfterSixLine& after_six_line, int miss_stake) {
    auto end_cycle = [&](const CycleEndLines auto& end) {
        line = end.test;
        if (money.at_least(run.balance, money.round2(run.last_balance))) {
            line = end.last_balance;
            run.last_balance = money.round2(run.balance);
            run.counter = 0;
            line = end.restart_stake;
            run.bet_amount = stake_after_cycle(money);
        } else {
            // The first step has no place before it.
            if (run.counter > 0) --run.counter;
            line = end.step_back_stake;
            run.bet_amount = stake(money, multiplier(run.counter));
        }
    };
    switch (outcome) {
    case Outcome::number_hit:
        line = after_number.credit;
        run.balance = money.round2(money.add(run.balance, number_credit(money, run.bet_amount)));
        end_cycle(after_number);
        break;
    case Outcome::six_line_hit:
        line = after_six_line.credit;
        run.balance = money.round2(money.add(run.balance, six_line_credit(money, run.bet_amount)));
        end_cycle(after_six_line);
        break;
    case Outcome::miss:
        ++run.counter;
        line = miss_stake;
        run.bet_amount = stake(money, multiplier(run.counter));
        break;
    }
}

}  // namespace didired::fibonacci
