// The simulator's arithmetic in doubles. Exact to the interpreter's own when
// every argument is an int or a float of at most 2**40 in magnitude: a run
// then never holds an amount beyond about 2**48, so every integer that the
// interpreter would keep as an int is a double exactly, and every float
// operation is the interpreter's float operation.
#pragma once

#include "../frame/ref.hpp"
#include "round2.hpp"

#include <array>
#include <cmath>
#include <cstdint>
#include <optional>

namespace didired {

class DoubleMoney {
public:
    using Value = double;

    // The policy for these arguments, or nothing when they need PyMoney.
    static std::optional<DoubleMoney> for_arguments(PyObject* base_unit, PyObject* initial_balance, PyObject* goal,
                                                    PyObject* max_loss);

    double initial_balance() const { return initial_balance_; }
    double first_stake() const { return first_stake_; }
    double goal_line() const { return goal_line_; }
    double loss_floor() const { return loss_floor_; }
    double twice_base_unit() const { return twice_base_unit_; }

    static double round2(double x) { return didired::round2(x); }
    static double sub(double a, double b) { return a - b; }
    static double add(double a, double b) { return a + b; }
    static double half(double a) { return 0.5 * a; }
    static double six_times(double a) { return 6.0 * a; }
    static double twice(double a) { return 2.0 * a; }
    static bool less(double a, double b) { return a < b; }
    static bool at_least(double a, double b) { return a >= b; }

    double number_hit_return(unsigned counter) const { return (36.0 * power_of_two(counter)) * base_unit_; }
    double straight_up_stakes(unsigned counter) const { return (6.0 * power_of_two(counter)) * base_unit_; }

    void require_positive_stake(double stake) const;

private:
    DoubleMoney(PyObject* base_unit_object, bool integer_base_unit, double base_unit, double initial_balance,
                double goal, double max_loss);

    static double power_of_two(unsigned counter) {
        return counter < 63 ? static_cast<double>(std::uint64_t{1} << counter) : std::ldexp(1.0, static_cast<int>(counter));
    }

    PyObject* base_unit_object_;  // borrowed from the call, for the message of a zero stake
    bool integer_base_unit_;
    double base_unit_, initial_balance_, first_stake_, goal_line_, loss_floor_, twice_base_unit_;
};

// The ValueError of a first stake that is not above 0.
[[noreturn]] void refuse_stake(PyObject* base_unit, PyObject* stake);

}  // namespace didired
