// The run's arithmetic on doubles: the expressions of the statement
// evaluated as the interpreter evaluates them on floats (and on ints a
// double holds exactly), for the builders of step tables (the Martingale's
// cents tables, the Fibonacci chain of the exact odds). The same unit of a
// progression reads the same with it as with PyMoney.
#pragma once

#include "bet_layout.hpp"
#include "round2.hpp"

#include <cmath>

namespace didired {

class DoubleMoney {
public:
    using Value = double;

    explicit DoubleMoney(double base_unit) : base_unit_(base_unit) {}

    // round(16 * base_unit, 2)
    double first_stake() const { return didired::round2(full_bet_units * base_unit_); }
    // 16 * base_unit
    double sixteen_units() const { return full_bet_units * base_unit_; }
    // 2 * base_unit
    double twice_base_unit() const { return 2.0 * base_unit_; }

    static double round2(double x) { return didired::round2(x); }
    static double sub(double a, double b) { return a - b; }
    static double add(double a, double b) { return a + b; }
    static double mul(double a, double b) { return a * b; }
    static double half(double a) { return 0.5 * a; }
    static double six_times(double a) { return six_line_return * a; }
    static double twice(double a) { return 2.0 * a; }
    // k * a, k an int of the statement
    static double scaled(int k, double a) { return k * a; }
    // a / 16
    static double sixteenth(double a) { return a / full_bet_units; }

    // 36 * 2 ** counter * base_unit
    double number_hit_return(unsigned counter) const { return (number_return * power_of_two(counter)) * base_unit_; }
    // 6 * 2 ** counter * base_unit
    double straight_up_stakes(unsigned counter) const {
        return (static_cast<double>(straight_up_numbers.size()) * power_of_two(counter)) * base_unit_;
    }

private:
    static double power_of_two(unsigned counter) { return std::ldexp(1.0, static_cast<int>(counter)); }
    double base_unit_;
};

}  // namespace didired
