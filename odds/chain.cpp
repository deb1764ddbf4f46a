#include "chain.hpp"

#include "../frame/ref.hpp"
#include "game/round2.hpp"
#include "workers.hpp"

#include <cstdarg>

#include <cstdio>

namespace didired::odds {

// A stake of 40 gives a unit of 2.5, so a limit of 2.5 is within and not above.
LimitTest limit_test(const RunSettings& run, double stake) {
    if (!run.table_limit) return {};
    // round(bet_amount / 16, 2) against the limit as the interpreter
    // compares a float with the caller's int or float.
    frame::Ref unit = frame::floating(round2(stake / 16.0));
    LimitTest test;
    test.within = frame::compare(unit.get(), run.table_limit, Py_LE);
    test.above = frame::compare(unit.get(), run.table_limit, Py_GT);
    return test;
}

Expectation expectation_of(const End& end) {
    Expectation e;
    e.v[end.outcome] = 1;
    e.v[Expectation::gain] = end.gain;
    return e;
}

Expectation ending(const RunSettings& run, std::int64_t balance_cents, double stake, bool above_limit) {
    return expectation_of(end_of(run, balance_cents, stake, above_limit));
}

Expectation won_at(const RunSettings& run, std::int64_t balance_cents) {
    return expectation_of(won_end(run, balance_cents));
}

bool within_bounds(const Cost& cost) {
    return cost.bytes <= static_cast<double>(chain_bound) && cost.seconds <= time_bound;
}

void require_within_bounds(const Cost& cost) {
    if (within_bounds(cost)) return;
    const bool too_big = !(cost.bytes <= static_cast<double>(chain_bound));
    // The interpreter's formatting has no floats.
    char figures[128];
    std::snprintf(figures, sizeof figures, "about %.3g states, %.3g bytes and %.3g s", cost.states, cost.bytes,
                  cost.seconds);
    if (too_big)
        frame::raise(PyExc_MemoryError,
                     "the chain of these settings needs %s, beyond the bound of %s; narrow the range of balances "
                     "(goal and max_loss) or raise the base unit",
                     figures, chain_bound_text);
    frame::raise(PyExc_ValueError,
                 "the chain of these settings needs %s, beyond the bound of %s; narrow the range of balances "
                 "(goal and max_loss) or raise the base unit",
                 figures, time_bound_text);
}

void refuse_in_solve(PyObject* type, const char* format, ...) {
    char message[320];
    std::va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(message, sizeof message, format, arguments);
    va_end(arguments);
    throw SolveError{type, message};
}

void give_up_cycle_sweeps_past_deadline(const SolveClock& began, long sweeps, std::size_t states,
                                        double priced_seconds, const char* what, const char* advice) {
    const std::chrono::duration<double> spent = began.spent();
    if (spent.count() <= sweep_deadline) return;
    char figures[160];
    std::snprintf(figures, sizeof figures, "%ld sweeps of a cycle of %zu states, %.3g s in all (priced at %.3g s)",
                  sweeps, states, spent.count(), priced_seconds);
    refuse_in_solve(PyExc_ValueError, "the %s of these settings did not settle within the bound of %s: %s; %s", what,
                    time_bound_text, figures, advice);
}

Engines engines_of(Progression progression) {
    switch (progression) {
    case Progression::martingale:
        return {martingale_ready};
    case Progression::fibonacci:
        return {fibonacci_ready};
    }
    frame::raise(PyExc_SystemError, "odds: no engines for progression %d", static_cast<int>(progression));
}

Expectation odds_of(const RunSettings& run, Progression progression) {
    Ready ready = engines_of(progression).ready(run);
    if (ready.done) return *ready.done;
    const unsigned threads = solve_threads();
    require_within_bounds(ready.cost_on(threads));
    return without_interpreter([&] { return ready.solve->solve_on(threads); });
}

Expectation martingale_odds(const RunSettings& run) { return odds_of(run, Progression::martingale); }
Expectation fibonacci_odds(const RunSettings& run) { return odds_of(run, Progression::fibonacci); }
Cost martingale_cost(const RunSettings& run) { return martingale_ready(run).cost_on(solve_threads()); }
Cost fibonacci_cost(const RunSettings& run) { return fibonacci_ready(run).cost_on(solve_threads()); }

void SignalClock::read() {
    // Moved on before the early return, so the clock is read once per 256 ticks either way.
    next_ = count_ + stride;
    const auto now = std::chrono::steady_clock::now();
    if (now - last_ < std::chrono::milliseconds(2)) return;
    last_ = now;
    check_signals();
}

}  // namespace didired::odds
