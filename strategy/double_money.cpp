/*
 * Decides whether a run's four amounts can be handled in plain doubles and, if so, works out the
 * derived amounts once. The factory passes each amount through one exactness test and builds the
 * policy only when all four pass; an empty result is no error. A stake that is not above 0 becomes
 * a Python ValueError, thrown on as a C++ exception.
 */
#include "double_money.hpp"

namespace didired {
namespace {

constexpr double exact_limit = 1099511627776.0;  // 2**40

// The argument as a double, when the double path can take it exactly.
std::optional<double> exact_amount(PyObject* value, bool& is_integer) {
    // Exact floats only: a subclass may redefine arithmetic, so it falls through to the empty
    // result.
    if (PyFloat_CheckExact(value)) {
        const double x = PyFloat_AS_DOUBLE(value);
        is_integer = false;
        if (std::fabs(x) <= exact_limit) return x;  // NaN and infinities fail this too
        return std::nullopt;
    }
    if (PyLong_CheckExact(value) || PyBool_Check(value)) {
        int overflow = 0;
        const long long n = PyLong_AsLongLongAndOverflow(value, &overflow);
        // -1 is both a valid int and the conversion's error mark, so it fails only with an error
        // set. The error is cleared because the empty result already tells the caller.
        if (overflow || (n == -1 && PyErr_Occurred())) {
            PyErr_Clear();
            return std::nullopt;
        }
        is_integer = true;
        if (n >= -static_cast<long long>(exact_limit) && n <= static_cast<long long>(exact_limit))
            return static_cast<double>(n);
    }
    return std::nullopt;
}

}  // namespace

std::optional<DoubleMoney> DoubleMoney::for_arguments(PyObject* base_unit, PyObject* initial_balance, PyObject* goal,
                                                      PyObject* max_loss) {
    bool integer_base_unit = false, ignored = false;
    auto unit = exact_amount(base_unit, integer_base_unit);
    auto start = exact_amount(initial_balance, ignored);
    auto target = exact_amount(goal, ignored);
    auto limit = exact_amount(max_loss, ignored);
    if (!unit || !start || !target || !limit) return std::nullopt;
    return DoubleMoney(base_unit, integer_base_unit, *unit, *start, *target, *limit);
}

DoubleMoney::DoubleMoney(PyObject* base_unit_object, bool integer_base_unit, double base_unit, double initial_balance,
                         double goal, double max_loss)
    : base_unit_object_(base_unit_object),
      integer_base_unit_(integer_base_unit),
      base_unit_(base_unit),
      initial_balance_(initial_balance),
      first_stake_(didired::round2(16.0 * base_unit)),
      goal_line_(initial_balance + goal),
      loss_floor_(initial_balance - max_loss),
      twice_base_unit_(2.0 * base_unit) {}

// A base unit above 0 can still fail: 16 * 0.0003 = 0.0048 rounds to 0.
void DoubleMoney::require_positive_stake(double stake) const {
    if (stake > 0) return;
    // The stake as the interpreter would hold it: an int for an int base unit.
    frame::Ref value = integer_base_unit_ ? frame::Ref::steal(PyLong_FromDouble(stake)) : frame::floating(stake);
    refuse_stake(base_unit_object_, value.get());
}

void refuse_stake(PyObject* base_unit, PyObject* stake) {
    PyErr_Format(PyExc_ValueError,
                 "base_unit %R gives a first stake of %R (16 base units rounded to 2 decimals), which is not above 0: "
                 "no spin could change the balance",
                 base_unit, stake);
    frame::throw_error();
}

}  // namespace didired
