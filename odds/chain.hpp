// The strategy's run as a finite Markov chain, and the expectations that
// the odds report: the chance of each outcome, the bets, the amount staked
// and the balance's change.
//
// The run modelled is the live loop with every pass placed and settled, at
// a fair single-zero wheel: the loop goes on while the balance is below the
// goal line, the next bet would not pass the loss floor and, with a table
// limit, round(bet_amount / 16, 2) <= limit. Every stored balance and stake
// is the double the run itself would hold (round(x, 2) of the run's own
// double expressions), kept as its whole number of cents n: round(x, 2)
// answers the double nearest to n / 100, which is n / 100.0.
//
// Method. A spin moves the state (balance, progression step[, where the
// Fibonacci cycle started]) with the chances 6/37 (number hit), 12/37
// (six-line hit) and 19/37 (miss), so every expectation E of a state is
// the weighted sum of the E of the states it moves to, plus what the spin
// adds (one bet, its stake); a state where the loop ends has its outcome.
// - Martingale (martingale_chain.cpp): between two hits the balance only
//   falls, step after step, along one path; so a cycle (misses, then a
//   hit or the end of the run) is aggregated: the chain is over the
//   balances at step 0. A hit after c misses nets 14 + 2c or 20 + 2c base
//   units, so a cycle ends higher than it began, the chain has no cycles
//   and one pass from the goal line down solves it exactly. Only when the
//   rounding to cents eats that gain (base units of a fraction of a cent)
//   can a cycle end where it began (its chance then divides the rest) or
//   lower; the cycles' moves, tabulated before anything is built, tell,
//   and then the chain reaches down to the loss floor and Gauss-Seidel
//   sweeps follow until no value moves.
// - Fibonacci (fibonacci_chain.cpp): a cycle ends only when a hit brings
//   the balance back to where it started, so the balances where cycles
//   start only rise and are solved from the goal line down, one cycle at a
//   time; within a cycle the chain over (balance, step) returns to its
//   states (a miss and a six-line hit at the first two steps leave the
//   balance 2 units lower, back at step 0). With whole-cent amounts that is
//   its only way back, and one pass over the cycle's levels solves it
//   exactly; other amounts are solved by Gauss-Seidel sweeps.
//
// Bounds. Before any of a chain is built its cost is figured from the
// settings alone (Cost): the states it holds at once, the bytes of its
// largest moment and the seconds its solve takes on the developer's machine
// (2 cores, 2025; the figures per state are measured there, with a margin).
// A chain beyond `chain_bound` bytes is refused with MemoryError, one beyond
// `time_bound` seconds with ValueError, both naming the three figures.
// Gauss-Seidel sweeps alone have no number known before: they are priced at
// a few hundred, and a solve still sweeping when the time bound has passed
// is given up with ValueError and its figures. The long loops hand the interpreter its signals every few milliseconds of
// work (SignalClock), so Ctrl-C ends a solve at once.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include "game/cents.hpp"
#include "game/run_outcomes.hpp"
#include "game/progression.hpp"
#include "game/wheel.hpp"
#include "solve_clock.hpp"

#include <array>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace didired::odds {

inline constexpr std::size_t chain_bound = std::size_t{1} << 30;  // 1 GiB
inline constexpr const char* chain_bound_text = "1 GiB";
inline constexpr double time_bound = 10.0;  // seconds
inline constexpr const char* time_bound_text = "10 s";
// Sweeps still running past the time bound are given up; a build with the
// sanitizers runs slower than the one the figures are for (the sweeps of a
// fraction of a cent, all memory reads, 13 to 18 times), so there they are
// given up that much later (what is refused does not change).
#if defined(__SANITIZE_ADDRESS__)
inline constexpr double sweep_deadline = 20 * time_bound;
#else
inline constexpr double sweep_deadline = time_bound;
#endif

// The chances of the result classes at a fair wheel: the wheel's own
// (number_chance, six_line_chance, miss_chance in game/wheel.hpp).

// What a state expects until the run ends; linear in the chances, so the
// solvers add and scale them as vectors.
struct Expectation {
    // The run's outcomes first, in the order of run_outcome_names.
    enum : std::size_t { won, lost, table_limit, tied, spins, staked, gain, size };
    std::array<double, size> v{};

    Expectation& operator+=(const Expectation& o) {
        for (std::size_t k = 0; k < size; ++k) v[k] += o.v[k];
        return *this;
    }
    // this += weight * o
    void add_scaled(double weight, const Expectation& o) {
        for (std::size_t k = 0; k < size; ++k) v[k] += weight * o.v[k];
    }
    void scale(double factor) {
        for (double& x : v) x *= factor;
    }
};

// The settings of one run, as the run's doubles. The arguments themselves
// are ints or floats of at most 2**36 in magnitude (checked by the caller),
// so each is a double exactly and the run's arithmetic is that of doubles.
struct RunSettings {
    PyObject* base_unit_object;        // borrowed, for messages and MartingaleCents
    PyObject* initial_balance_object;  // borrowed
    PyObject* goal_object;             // borrowed
    PyObject* max_loss_object;         // borrowed
    PyObject* table_limit;             // borrowed; null for no limit
    double base_unit, initial_balance, goal, max_loss;
    double goal_line;   // initial_balance + goal
    double loss_floor;  // initial_balance - max_loss
    std::int64_t start_cents;  // round(initial_balance, 2)
    std::int64_t goal_cents;   // the least balance, in cents, on or above the goal line
};

using didired::cents::cents_of;
using didired::cents::value_of;

// What the table limit says of a stake: whether the loop may play it, and
// whether the outcome rule calls a stop there "Table Limit". (They are not
// each other's negation: a NaN limit allows nothing and names nothing.)
struct LimitTest {
    bool within = true;
    bool above = false;
};
LimitTest limit_test(const RunSettings& run, double stake);

// How a run that stops ends: its outcome (a component of Expectation) and
// the balance's change; its expectation is 1 at the outcome, the gain, and
// 0 elsewhere.
struct End {
    std::size_t outcome;
    double gain;
};
// The end of a run that stops with this balance and next stake.
inline End end_of(const RunSettings& run, std::int64_t balance_cents, double stake, bool above_limit) {
    const double balance = value_of(balance_cents);
    std::size_t outcome = Expectation::tied;
    if (balance >= run.goal_line)
        outcome = Expectation::won;
    else if (balance < run.loss_floor + stake && balance != run.initial_balance)
        outcome = Expectation::lost;
    else if (above_limit)
        outcome = Expectation::table_limit;
    return {outcome, value_of(balance_cents - run.start_cents)};
}
// A balance on or above the goal line: won, with no more bets.
inline End won_end(const RunSettings& run, std::int64_t balance_cents) {
    return {Expectation::won, value_of(balance_cents - run.start_cents)};
}
// The same as expectations.
Expectation expectation_of(const End& end);
Expectation ending(const RunSettings& run, std::int64_t balance_cents, double stake, bool above_limit);
Expectation won_at(const RunSettings& run, std::int64_t balance_cents);

// What a solve will cost, figured before it starts.
struct Cost {
    double states = 0;   // the states the chain holds at once
    double bytes = 0;    // the memory of the solve at its largest, beyond the interpreter's own
    double seconds = 0;  // the time of the solve
};

// What a call spends beside the work its price counts, in a process that
// has made no call before (as the benchmark measures each call, in a child
// of its own): its arguments read, its price figured, its answer built, its
// code's first run. Measured there over calls of each operation and both
// progressions, on one thread and on all: a call that places no bet (it
// builds nothing, and is priced at nothing) takes 13 to 30 us; calls that
// solve a few hundred states took 11 to 30 us beyond their solves' prices
// (the medians of each operation, progression and count of threads).
inline constexpr double call_seconds = 20e-6;
// What each solve made ready spends beside its chain's work (its steps
// tabulated again, its clocks read, its first allocations), paid by each
// probe of a search and each chip value alike (chip values of a few
// hundred states: about 5 us each beyond their solves' prices).
inline constexpr double solve_seconds = 5e-6;

// Whether a cost is within both bounds (a figure that is NaN is not).
bool within_bounds(const Cost& cost);
// Refuses a cost beyond a bound: MemoryError beyond `chain_bound` bytes,
// ValueError beyond `time_bound` seconds, each message with the figures.
void require_within_bounds(const Cost& cost);

// An error found by a solve that runs without the interpreter: the type of
// the Python exception it becomes and its message, raised as that once the
// interpreter is held again (without_interpreter, workers.hpp).
struct SolveError {
    PyObject* type;  // a built-in exception type (PyExc_ValueError, ...)
    std::string message;
};
// Throws a SolveError of this type, the message formatted by printf's rules.
[[noreturn]] void refuse_in_solve(PyObject* type, const char* format, ...);
// A cycle's sweeps still moving once the solve that began at `began` has
// spent the sweeps' deadline: given up (a ValueError SolveError) with
// their figures, the message naming `what` ("chain", "distribution") and
// ending with `advice`. Returns otherwise.
void give_up_cycle_sweeps_past_deadline(const SolveClock& began, long sweeps, std::size_t states,
                                        double priced_seconds, const char* what, const char* advice);

// Runs the interpreter's signal handlers, so that Ctrl-C ends a long solve:
// at once while this thread holds the interpreter; from work that released
// it (ReleasedInterpreter), by taking it back for the check, in the main
// thread only (only there do the handlers run); in a worker thread of a
// solve (workers.hpp), by asking whether its work was called off.
void check_signals();

// Hands the interpreter its signals every few milliseconds of work: tick()
// once per unit of work (a state solved); the clock is read every few
// hundred units, the handlers run when 2 ms have passed since they last ran.
class SignalClock {
public:
    void tick() {
        if (++count_ >= next_) [[unlikely]]
            read();
    }

private:
    void read();
    std::uint64_t count_ = 0, next_ = stride;
    static constexpr std::uint64_t stride = 256;
    std::chrono::steady_clock::time_point last_ = std::chrono::steady_clock::now();
};

// A solve made ready while the interpreter is held: the steps tabulated
// (the table limit compared as the interpreter compares), its cost figured.
// What is left, solve(), touches no Python object: it may run without the
// interpreter or in a worker thread, and reports its errors as SolveError.
class ReadySolve {
public:
    virtual ~ReadySolve() = default;
    virtual Cost cost() const = 0;
    // What the run expects; with `goal_only`, only the chance of "Won" is
    // read of it (the other components may be left out).
    virtual Expectation solve(bool goal_only) = 0;
    // Whether solve(true) leaves out what it does not read (and so a second
    // solve is needed for the rest), and the cost of that solve.
    virtual bool solves_goal_alone() const { return false; }
    virtual Cost goal_cost() const { return cost(); }
    // The full solve on up to `threads` threads (inside without_interpreter,
    // workers.hpp), its work shared among them where it allows (the
    // Fibonacci's cycles in a pipeline), the answer the same to the last
    // bit as solve(false); and its cost.
    virtual Expectation solve_on(unsigned threads) {
        (void)threads;
        return solve(false);
    }
    virtual Cost cost_on(unsigned threads) const {
        (void)threads;
        return cost();
    }
    // The same of solve(true): the chance of "Won" as solve(true) gives it,
    // to the last bit, on up to `threads` threads; and its cost.
    virtual Expectation solve_goal_on(unsigned threads) {
        (void)threads;
        return solve(true);
    }
    virtual Cost goal_cost_on(unsigned threads) const {
        (void)threads;
        return goal_cost();
    }
};

// A run made ready: either its end, when it places no bet, or its solve.
// The settings are copied into the solve, whose borrowed objects the
// caller keeps alive.
struct Ready {
    std::optional<Expectation> done;
    std::unique_ptr<ReadySolve> solve;

    // Each with the solve's own fixed part (solve_seconds).
    Cost cost() const { return solve ? with_fixed(solve->cost()) : Cost{}; }
    Cost goal_cost() const { return solve ? with_fixed(solve->goal_cost()) : Cost{}; }
    Cost cost_on(unsigned threads) const { return solve ? with_fixed(solve->cost_on(threads)) : Cost{}; }
    Cost goal_cost_on(unsigned threads) const { return solve ? with_fixed(solve->goal_cost_on(threads)) : Cost{}; }

private:
    static Cost with_fixed(Cost cost) {
        cost.seconds += solve_seconds;
        return cost;
    }
};

// The engines of one progression, as one value that the callers take.
struct Engines {
    Ready (*ready)(const RunSettings& run);
};
// The one choice among the progressions' engines.
Engines engines_of(Progression progression);

Ready martingale_ready(const RunSettings& run);
Ready fibonacci_ready(const RunSettings& run);

// The cost of the solve that would answer these settings (on the threads
// solve_threads() gives), figured without building anything; the odds
// refuse a cost beyond a bound before they start.
Cost martingale_cost(const RunSettings& run);
Cost fibonacci_cost(const RunSettings& run);

// The odds of one run, its solve without the interpreter, on the threads
// that solve_threads() (workers.hpp) gives.
Expectation odds_of(const RunSettings& run, Progression progression);
Expectation martingale_odds(const RunSettings& run);
Expectation fibonacci_odds(const RunSettings& run);

// How the run ends when it places no bet (the goal met at the start, or the
// first stake not playable), found without building anything; nothing when
// it bets. Checks the settings as the odds do.
std::optional<Expectation> martingale_without_bets(const RunSettings& run);
std::optional<Expectation> fibonacci_without_bets(const RunSettings& run);

// The Martingale chain's cycles as the planner reads them: where the cycle
// that starts at a balance (step 0) can end, each end with its chance and
// the bets the cycle took to get there.
struct CycleEnd {
    std::int64_t cents;   // the balance the cycle ends at
    double chance;
    unsigned bets;
    // Expectation::won .. Expectation::tied where the run ends there;
    // plays_on where the next cycle starts there.
    std::size_t outcome;
    static constexpr std::size_t plays_on = Expectation::size;
};

class MartingaleCycles {
public:
    virtual ~MartingaleCycles() = default;
    // The chain's balances: low() .. goal_cents - 1; the run starts at start().
    virtual std::int64_t low() const = 0;
    virtual std::int64_t start() const = 0;
    // Whether every cycle that plays on ends higher than it began.
    virtual bool gaining() const = 0;
    // What the odds' solve of this chain is priced at, and the steps of the
    // cycles a pass over the chain walks.
    virtual Cost cost() = 0;
    virtual double walked_steps() const = 0;
    // Where cycles can end lower: of the cycles a run plays, those that end
    // lower per cent it climbs, and the rate theta at which the chance that
    // a run falls x cents below where it stands drops, as exp(-theta x)
    // (0 where cycles lose on the whole, infinite where none ends lower).
    virtual double lower_per_cent() const = 0;
    virtual double fall_rate() const = 0;
    // The lowest balance a cycle that ends lower can end at.
    virtual std::int64_t lowest_fall() const = 0;
    // The odds' Gauss-Seidel sweeps expected where cycles can lose, and
    // beyond how many cents from where it began a cycle may end below the
    // goal line.
    virtual double sweeps() const = 0;
    virtual double reach_bound() const = 0;
    // The ends of the cycle from balance b, replacing `ends`.
    virtual void ends_of(std::int64_t b, std::vector<CycleEnd>& ends) = 0;
};

// The cycles of a run that bets (null when it places no bet).
std::unique_ptr<MartingaleCycles> martingale_cycles(const RunSettings& run);

// The Fibonacci chain's lattice as the planner reads it, when every amount
// is whole cents (the odds solve it by levels): balances `delta` cents
// apart; per step below `depth`, the stake, a hit's move of the balance
// (after the bet), the least balance that may play it and Y(c) / delta;
// per step up to `depth`, the stake as the run holds it and its limit test.
struct FibonacciLattice {
    std::int64_t delta = 1;
    unsigned depth = 0;
    std::vector<std::int64_t> stake, number, six, floor, rise;
    std::vector<double> stake_value;
    std::vector<LimitTest> limit;
};
// Nothing when the run places no bet or its amounts have no such lattice.
std::optional<FibonacciLattice> fibonacci_lattice(const RunSettings& run);

}  // namespace didired::odds
