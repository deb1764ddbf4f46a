// The least loss limit, in whole cents, whose exact chance of the goal
// reaches a target: bisection over the cents from 0 to the initial balance,
// each probe an exact odds solve (planner.hpp). The chance of "Won" never
// falls as the loss limit rises, and the bisection keeps a limit below
// that does not reach the target and one above that does, so its answer
// reaches the target where one cent less does not.
#include "../frame/ref.hpp"
#include "chain.hpp"
#include "planner.hpp"

#include <chrono>
#include <cmath>
#include <cstdio>

namespace didired::odds {
namespace {

// The target as a double: an int or a float (or a subclass), in [0, 1].
double target_of(PyObject* target) {
    if (!PyFloat_Check(target) && !PyLong_Check(target))
        frame::raise(PyExc_TypeError, "target must be a real number in [0, 1], not %.200s", Py_TYPE(target)->tp_name);
    const double t = PyFloat_AsDouble(target);
    if (t == -1.0 && PyErr_Occurred()) frame::throw_error();
    if (!(t >= 0.0 && t <= 1.0)) frame::raise(PyExc_ValueError, "target must be in [0, 1], not %R", target);
    return t;
}

// The largest whole number of cents n with n / 100 at most the balance.
std::int64_t highest_cents(double initial_balance) {
    auto n = static_cast<std::int64_t>(std::floor(initial_balance * 100.0)) + 1;
    while (value_of(n) > initial_balance) --n;
    return n;
}

class Probes {
public:
    Probes(const SettingsWithLossLimit& settings, Progression progression)
        : settings_(settings), progression_(progression), began_(std::chrono::steady_clock::now()) {}

    Cost cost(std::int64_t cents) {
        frame::Ref max_loss = frame::floating(value_of(cents));
        const RunSettings run = settings_(max_loss.get());
        return progression_ == Progression::fibonacci ? fibonacci_cost(run) : martingale_cost(run);
    }

    // The exact chance of "Won" with this loss limit; the probes given up
    // when, together, they have run past the time bound.
    double won(std::int64_t cents) {
        const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - began_;
        if (spent.count() > sweep_deadline) {
            char figures[128];
            std::snprintf(figures, sizeof figures, "%d probes in %.3g s (priced at %.3g s)", probes_, spent.count(),
                          priced_);
            frame::raise(PyExc_ValueError,
                         "the loss limit of these settings was not found within the bound of %s: %s; narrow the "
                         "range of balances (goal and initial_balance) or raise the base unit",
                         time_bound_text, figures);
        }
        ++probes_;
        frame::Ref max_loss = frame::floating(value_of(cents));
        const RunSettings run = settings_(max_loss.get());
        const Expectation e = progression_ == Progression::fibonacci ? fibonacci_odds(run) : martingale_odds(run);
        return e.v[Expectation::won];
    }

    double priced_ = 0;

private:
    const SettingsWithLossLimit& settings_;
    Progression progression_;
    std::chrono::steady_clock::time_point began_;
    int probes_ = 0;
};

}  // namespace

frame::Ref loss_limit_for(PyObject* target_object, const SettingsWithLossLimit& settings, Progression progression) {
    const double target = target_of(target_object);
    frame::Ref none = frame::floating(0.0);
    const double initial_balance = settings(none.get()).initial_balance;  // the other arguments checked here
    const std::int64_t high = highest_cents(initial_balance);
    if (high < 0) return frame::Ref::borrow(Py_None);
    Probes probes(settings, progression);
    // Every probe costs at most what the widest range costs: the whole
    // bisection is priced before the first.
    int count = 2;
    for (std::int64_t span = high; span > 1; span = (span + 1) / 2) ++count;
    Cost total = probes.cost(high);
    total.seconds *= count;
    require_within_bounds(total);
    probes.priced_ = total.seconds;

    if (!(probes.won(high) >= target)) return frame::Ref::borrow(Py_None);
    if (probes.won(0) >= target) return frame::floating(0.0);
    std::int64_t low = 0;  // does not reach the target
    std::int64_t reach = high;  // reaches it
    while (reach - low > 1) {
        const std::int64_t middle = low + (reach - low) / 2;
        if (probes.won(middle) >= target)
            reach = middle;
        else
            low = middle;
    }
    return frame::floating(value_of(reach));
}

const char* const loss_limit_for_doc =
    "loss_limit_for(target, base_unit, initial_balance, goal, option=\"Martingale\", table_limit=None)\n"
    "--\n\n"
    "The smallest loss limit (max_loss), in whole cents and at most initial_balance,\n"
    "whose exact chance of \"Won\" (as odds() gives it) is at least target: a float, or\n"
    "None where even initial_balance does not reach it.\n\n"
    "The chance never falls as the loss limit rises (a run that wins under a tighter\n"
    "limit plays the same under a looser one), so the cents are bisected, each probe\n"
    "an exact solve. target is a real number in [0, 1] (TypeError, ValueError\n"
    "otherwise); the other arguments are checked and refused as odds() checks them.\n"
    "The probes' total is priced before the first (see cost()): beyond 1 GiB or 10 s\n"
    "it is refused with MemoryError or ValueError, naming its figures.";

}  // namespace didired::odds
