/*
 * Turns the run's arguments into per-step tables in whole cents, so that a spin needs integer
 * comparisons and additions. The arguments are screened first, then the goal line and loss floor
 * are fixed, and then steps are appended strictly in order, each stake computed from the one
 * before. Steps are made on demand as misses reach them, and the cycle tables are accumulated from
 * those same steps. A return that can't be added exactly in cents keeps its double, and its sum is
 * done in doubles.
 */
#include "martingale_cents.hpp"

#include "cents.hpp"
#include "martingale.hpp"

#include <algorithm>
#include <climits>

namespace didired {
namespace {

using cents::exact_limit;
using cents::cents_of;
using cents::value_of;

// The argument as a double, when the tabulated path can take it exactly.
std::optional<double> exact_amount(PyObject* value, bool& is_integer) {
    // Exact types only: a subclass could redefine the operators, so it gets no value here. bool
    // can't be subclassed and computes as an int.
    if (PyFloat_CheckExact(value)) {
        const double x = PyFloat_AS_DOUBLE(value);
        is_integer = false;
        if (std::fabs(x) <= exact_limit) return x;  // NaN and infinities fail this too
        return std::nullopt;
    }
    if (PyLong_CheckExact(value) || PyBool_Check(value)) {
        int overflow = 0;
        const long long n = PyLong_AsLongLongAndOverflow(value, &overflow);
        // -1 is also a legitimate value, hence the error check. An int too large for long long is
        // no failure, only unfit for the tables.
        if (overflow || (n == -1 && PyErr_Occurred())) {
            PyErr_Clear();
            return std::nullopt;
        }
        is_integer = true;
        if (std::fabs(static_cast<double>(n)) <= exact_limit) return static_cast<double>(n);
    }
    return std::nullopt;
}

}  // namespace

std::optional<MartingaleCents> MartingaleCents::for_arguments(PyObject* base_unit, PyObject* initial_balance, PyObject* goal,
                                                    PyObject* max_loss) {
    bool integer_base_unit = false, ignored = false;
    auto unit = exact_amount(base_unit, integer_base_unit);
    auto start = exact_amount(initial_balance, ignored);
    auto target = exact_amount(goal, ignored);
    auto limit = exact_amount(max_loss, ignored);
    // Tests presence, not truth: an amount of 0 is accepted.
    if (!unit || !start || !target || !limit) return std::nullopt;
    return MartingaleCents(base_unit, integer_base_unit, *unit, *start, *target, *limit);
}

MartingaleCents::MartingaleCents(PyObject* base_unit_object, bool integer_base_unit, double base_unit, double initial_balance,
                       double goal, double max_loss)
    : base_unit_object_(base_unit_object),
      integer_base_unit_(integer_base_unit),
      doubles_(base_unit),
      goal_line_(initial_balance + goal),
      loss_floor_(initial_balance - max_loss),
      starting_cents_(cents_of(didired::round2(initial_balance))) {
    goal_cents_ = cents::least_at_or_above(goal_line_);
    // Both lines must be set before the first step, which reads them. Step 0 then exists from the
    // start, so growing has a last stake to work from.
    steps_.reserve(64);
    add_step(martingale::stake_after_hit(doubles_));
}

void MartingaleCents::add_step(double stake) {
    Step next;
    next.stake = stake;
    next.stake_cents = cents_of(stake);
    const double floor = loss_floor_;
    // The product is only a guess; the search settles on the run's own double test. With floor 50
    // and stake 16 the threshold is 6600, as 65.99 - 16 falls short.
    next.floor_cents = cents::least(static_cast<std::int64_t>(std::floor((floor + stake) * 100.0)),
                                    [&](std::int64_t n) { return value_of(n) - stake >= floor; });
    const auto counter = static_cast<unsigned>(steps_.size());
    next.number_return = tabulated(number_return_value(counter), stake);
    next.six_line_return = tabulated(six_line_return_value(stake, counter), stake);
    steps_.push_back(next);
}

// With base unit 1 the stakes go 16, 34, 70. Growth may move the steps, so a Credit pointing at
// one must be rounded before this runs.
MartingaleCents::Stake MartingaleCents::grow(unsigned from) {
    // The stake after a miss, once per step.
    while (steps_.size() <= from + 1) add_step(martingale::stake_after_miss(doubles_, steps_.back().stake));
    return {from + 1};
}

double MartingaleCents::number_return_value(unsigned counter) const {
    return martingale::number_credit(doubles_, counter);
}

// For stake 34 at counter 1 and base unit 1: 34 - 12 = 22, half is 11, times 6 gives 66.
double MartingaleCents::six_line_return_value(double stake, unsigned counter) const {
    return martingale::six_line_credit(doubles_, martingale::six_line_share(doubles_, stake, counter));
}

MartingaleCents::Return MartingaleCents::tabulated(double value, double stake) const {
    Return r;
    r.value = value;
    if (!std::isfinite(value) || std::fabs(value) >= exact_limit * 64) return r;
    // Every balance lies between the loss floor and the goal line.
    const double largest = std::fabs(loss_floor_) + std::fabs(goal_line_) + std::fabs(stake) + std::fabs(value) + 1.0;
    // A credit of 0.125 is 12.5 cents, right on a half cent, so it stays out of cents; cents is
    // then left at 0 and in_cents must be tested first.
    if (auto k = cents::exact_credit(value, largest)) {
        r.cents = *k;
        r.in_cents = true;
    }
    return r;
}

MartingaleCents::Balance MartingaleCents::sum_in_doubles(Credit c) const {
    return {cents_of(didired::round2(value_of(c.balance.cents) + c.to_add->value))};
}

std::optional<MartingaleCents::CycleTables> MartingaleCents::cycle_tables() {
    constexpr unsigned most_steps = 60;
    constexpr std::int64_t never = INT64_MAX;
    unsigned last = 0;
    // Stops at the first step that no balance below the goal can afford.
    while (steps_[last].floor_cents < goal_cents_) {
        if (last + 1 >= most_steps) return std::nullopt;
        const Step& s = steps_[last];
        // Stakes must be positive for the balance to fall throughout a cycle.
        if (s.stake_cents <= 0 || !s.number_return.in_cents || !s.six_line_return.in_cents) return std::nullopt;
        if (last + 1 >= steps_.size()) grow(last);
        ++last;
    }
    CycleTables t;
    t.start_cents = starting_cents_;
    t.goal_cents = goal_cents_;
    t.last = last;
    std::int64_t staked = 0, through = INT64_MIN;
    for (unsigned k = 0; k <= last; ++k) {
        const Step& s = steps_[k];
        // Step k is met with B - staked. For floor 50 and stakes 16 and 34, step 1 needs 8400 +
        // 1600 = 10000.
        const std::int64_t need = k == last ? never : s.floor_cents + staked;
        through = std::max(through, need);
        t.need.push_back(need);
        t.need_through.push_back(through);
        // Added after the need, whose floor already allows for this stake, and before the nets,
        // which must pay for it: 7200 - 5000 = 2200 for a number at step 1.
        staked += s.stake_cents;
        t.net.push_back(s.number_return.cents - staked);
        // Step `last` was not checked for exact returns, so its nets are placeholders.
        t.net.push_back(s.six_line_return.cents - staked);
    }
    return t;
}

void MartingaleCents::require_positive_stake(Stake s) const {
    const double stake = steps_[s.step].stake;
    if (stake > 0) return;
    // The stake as the interpreter would hold it: an int for an int base unit.
    frame::Ref value = integer_base_unit_ ? frame::Ref::steal(PyLong_FromDouble(stake)) : frame::floating(stake);
    refuse_stake(base_unit_object_, value.get());
}

}  // namespace didired
