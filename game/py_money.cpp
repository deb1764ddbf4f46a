/*
 * Holds the parts of the stake arithmetic that go beyond single operators: rounding, exact powers
 * of two and the check for a positive stake. The constants and the round function are made ready
 * at construction, and the other methods use them.
 */
#include "py_money.hpp"

#include "stake_refusal.hpp"

namespace didired {

using frame::Ref;

PyMoney::PyMoney(PyObject* base_unit, PyObject* initial_balance, PyObject* goal, PyObject* max_loss)
    : base_unit_(base_unit),
      initial_balance_(initial_balance),
      goal_(goal),
      max_loss_(max_loss),
      two_(frame::integer(2)),
      six_(frame::integer(six_line_return)),
      sixteen_(frame::integer(full_bet_units)),
      half_(frame::floating(0.5)),
      zero_(frame::integer(0)),
      two_digits_(frame::integer(2)) {
    // The built-in round, as the statement finds it.
    using frame::literals::operator""_name;
    PyObject* builtins = PyEval_GetBuiltins();
    // Fetched once per object, so a built-in replaced later is not seen here.
    if (builtins) round_ = frame::dict_item(builtins, "round"_name);
    if (!round_) frame::raise(PyExc_NameError, "name 'round' is not defined");
}

PyMoney::Value PyMoney::round2(PyObject* x) const { return frame::call(round_.get(), x, two_digits_.get()); }

PyMoney::Value PyMoney::scaled_power_of_two(long factor, unsigned counter) {
    // Shifting a Python int cannot overflow: factor 36 with counter 3 gives 36 << 3 = 288.
    Ref base = frame::integer(factor);
    Ref shift = frame::integer(counter);
    return Ref::steal(PyNumber_Lshift(base.get(), shift.get()));
}

void PyMoney::require_positive_stake(const Value& stake) const {
    // A float NaN compares false here, so it is refused too.
    if (frame::compare(stake.get(), zero_.get(), Py_GT)) return;
    refuse_stake(base_unit_, stake.get());
}

}  // namespace didired
