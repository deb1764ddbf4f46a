#include "simulation.hpp"

#include "game/martingale_cents.hpp"
#include "game/py_money.hpp"
#include "cents_runs.hpp"
#include "simulated_run.hpp"

#include <type_traits>

namespace didired {
namespace {

template <class Money, class Spins>
long play(Frame& caller, Money& money, Spins& spins, long runs, bool nested) {
    long reached = 0;
    for (long i = 0; i < runs; ++i) {
        // A run may cost much without a draw (a goal line reached at once,
        // with amounts that are slow to round).
        if (nested) spins.poll();
        bool yes;
        if (nested) {
            Frame run_frame(caller.module(), info::Didired_Simulator);
            yes = run_frame.run([&](Frame& self) { return simulated_run_reaches_goal(money, spins, self.line); });
        } else {
            yes = simulated_run_reaches_goal(money, spins, caller.line);
        }
        reached += yes ? 1 : 0;
    }
    spins.finish();
    return reached;
}

template <class Money>
long with_spins(Frame& caller, Money& money, long runs, bool nested) {
    constexpr int draws_per_clock_read = std::is_same_v<Money, MartingaleCents> ? draws_per_clock_read_in_doubles
                                                                           : draws_per_clock_read_with_python_numbers;
    if (auto batched = BatchedSpins::for_module_random(caller, draws_per_clock_read))
        return play(caller, money, *batched, runs, nested);
    CalledSpins called(caller);
    return play(caller, money, called, runs, nested);
}

// Amounts whose operators run no Python code: with them no other thread,
// signal handler or number type can touch the shared generator between two
// draws. (Fraction is Python code; so is any subclass's operator.)
bool runs_no_python_code(PyObject* value) {
    return PyLong_CheckExact(value) || PyBool_Check(value) || PyFloat_CheckExact(value);
}

}  // namespace

long simulate_runs(Frame& caller, const RunArguments& a, long runs, bool nested) {
    if (auto exact = MartingaleCents::for_arguments(a.base_unit, a.initial_balance, a.goal, a.max_loss)) {
        if (auto tables = exact->cycle_tables()) {
            // Every run starts alike: when the first spins none does, no run draws.
            if (tables->start_cents >= tables->goal_cents) return runs;
            if (tables->start_cents < tables->need[0]) return 0;
            if (auto state = shared_generator::take(caller)) return cents_runs(caller, *exact, *tables, *state, runs, nested);
            CalledSpins called(caller);
            return play(caller, *exact, called, runs, nested);
        }
        return with_spins(caller, *exact, runs, nested);
    }
    PyMoney money(a.base_unit, a.initial_balance, a.goal, a.max_loss);
    if (runs_no_python_code(a.base_unit) && runs_no_python_code(a.initial_balance) && runs_no_python_code(a.goal) &&
        runs_no_python_code(a.max_loss))
        return with_spins(caller, money, runs, nested);
    CalledSpins called(caller);
    return play(caller, money, called, runs, nested);
}

}  // namespace didired
