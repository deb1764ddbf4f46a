// The simulator's arithmetic on the caller's own numbers: each expression is
// evaluated operator by operator, in the order and with the operands that
// the interpreter would use, so any number type behaves exactly as it does
// in Python (ints stay ints until a float enters; Decimal fails at 0.5 *;
// an operator that raises raises here).
#pragma once

#include "../frame/ref.hpp"
#include "bet_layout.hpp"

namespace didired {

class PyMoney {
public:
    using Value = frame::Ref;

    PyMoney(PyObject* base_unit, PyObject* initial_balance, PyObject* goal, PyObject* max_loss);

    Value initial_balance() const { return frame::Ref::borrow(initial_balance_); }
    // round(16 * base_unit, 2)
    Value first_stake() const { return round2(mul(sixteen_.get(), base_unit_)); }
    // initial_balance + goal, afresh each time, as the statement computes it
    Value goal_line() const { return add(initial_balance_, goal_); }
    // initial_balance - max_loss
    Value loss_floor() const { return sub(initial_balance_, max_loss_); }
    // 2 * base_unit
    Value twice_base_unit() const { return mul(two_.get(), base_unit_); }
    // 16 * base_unit, afresh each time
    Value sixteen_units() const { return mul(sixteen_.get(), base_unit_); }

    Value round2(const Value& x) const { return round2(x.get()); }
    Value round2(PyObject* x) const;
    static Value sub(const Value& a, const Value& b) { return sub(a.get(), b.get()); }
    static Value add(const Value& a, const Value& b) { return add(a.get(), b.get()); }
    Value half(const Value& a) const { return mul(half_.get(), a.get()); }
    Value six_times(const Value& a) const { return mul(six_.get(), a.get()); }
    Value twice(const Value& a) const { return mul(two_.get(), a.get()); }
    static Value mul(const Value& a, const Value& b) { return mul(a.get(), b.get()); }
    // k * a, k an int of the statement
    static Value scaled(long k, const Value& a) { return mul(frame::integer(k).get(), a.get()); }
    // a / 16
    Value sixteenth(const Value& a) const { return frame::Ref::steal(PyNumber_TrueDivide(a.get(), sixteen_.get())); }
    static bool less(const Value& a, const Value& b) { return frame::compare(a.get(), b.get(), Py_LT); }
    static bool at_least(const Value& a, const Value& b) { return frame::compare(a.get(), b.get(), Py_GE); }

    // 36 * 2 ** counter * base_unit
    Value number_hit_return(unsigned counter) const { return mul(scaled_power_of_two(number_return, counter).get(), base_unit_); }
    // 6 * 2 ** counter * base_unit
    Value straight_up_stakes(unsigned counter) const { return mul(scaled_power_of_two(static_cast<long>(straight_up_numbers.size()), counter).get(), base_unit_); }

    void require_positive_stake(const Value& stake) const;

private:
    static Value sub(PyObject* a, PyObject* b) { return frame::Ref::steal(PyNumber_Subtract(a, b)); }
    static Value add(PyObject* a, PyObject* b) { return frame::Ref::steal(PyNumber_Add(a, b)); }
    static Value mul(PyObject* a, PyObject* b) { return frame::Ref::steal(PyNumber_Multiply(a, b)); }
    // factor * 2 ** counter, an exact int as the interpreter makes it
    static Value scaled_power_of_two(long factor, unsigned counter);

    PyObject* base_unit_;  // borrowed from the call
    PyObject* initial_balance_;
    PyObject* goal_;
    PyObject* max_loss_;
    frame::Ref round_, two_, six_, sixteen_, half_, zero_, two_digits_;
};

}  // namespace didired
