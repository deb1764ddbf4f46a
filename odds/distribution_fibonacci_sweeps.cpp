// The Fibonacci's spread at amounts without a lattice (a fraction of a
// cent, credits that each balance rounds its own way), on the chain the odds
// solve: each cycle start's states found by a breadth-first walk, as the
// odds find them (fibonacci_chain.cpp), with the run's own arithmetic; then
// two solves over them by Gauss-Seidel sweeps: V, the expected visits of
// each state from one arrival at the cycle's start (V = e + P'V, e the
// start), and A, the bets placed before them summed over the visits
// (A = P'A + P'V, and P'V = V - e). Each exit of the cycle (a stop, a hit
// at or above its start) then has a chance, the visits times the spin's,
// and the bets before it; spread_over_cycles (distribution_fibonacci.cpp)
// takes the cycles up from the run's start.
//
// The visits flow the way the run goes: a miss one step deeper and lower,
// a hit back one step and higher. So the sweeps take the shallowest step
// first and, within a step, the lowest balance first: the odds' order
// turned round, as the system is the odds' transposed. Each cycle's solve
// depends on its start alone (every sweep starts from nothing), so the
// cycles are solved side by side on threads with the same figures as
// alone.
#include "../frame/ref.hpp"
#include "chain.hpp"
#include "distribution_spread.hpp"
#include "fibonacci_steps.hpp"
#include "game/fibonacci.hpp"
#include "solve_clock.hpp"
#include "workers.hpp"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numeric>
#include <unordered_map>
#include <vector>

namespace didired::odds {
namespace {

// The figures the price is made of: the cycles' solves alone, against the
// odds' own price of their walks and sweeps over the same cycles (fitted
// to whole calls of 10 ms to 3 s, one thread), the memory a thread's cycle
// holds per state (its nodes, edges, index, both solves), and the least of
// the work (alone) that a thread is taken for.
constexpr double seconds_per_odds_second = 0.5;
constexpr double bytes_per_swept_state = 160;
constexpr double least_seconds_per_thread = 2e-3;
// The cycle starts solved side by side before this thread takes them up,
// per thread, and an exit of a block's cycles held until then, per state.
constexpr std::size_t block_starts_per_thread = 8;
constexpr double exits_per_swept_state = 0.5;
// What a value may still move by in a sweep once it has settled.
constexpr double settled_move = 1e-15;
// A state visited at least this often counts among a cycle's states.
constexpr double visited = 1e-30;

using Step = FibonacciStep;

// The steps of the run, by the Fibonacci's own unit on the run's doubles,
// up to the first that no balance below the goal line may play (as the
// odds tabulate them; the odds have refused a run that passes the table).
std::vector<Step> tabulated_steps(const RunSettings& run) {
    std::vector<Step> steps;
    for (unsigned c = 0;; ++c) {
        if (c == fibonacci::table_size)
            refuse_in_solve(PyExc_SystemError, "distribution: a losing streak beyond the Fibonacci table");
        steps.push_back(fibonacci_step(run, c));
        if (!fibonacci_playable(run, run.goal_cents - 1, steps.back())) return steps;
    }
}

constexpr std::int64_t key_of(std::int64_t cents, unsigned step) { return cents * 128 + step; }

// One cycle's solve, held by one thread at a time.
class SweptCycle {
public:
    SweptCycle(const RunSettings& run, const std::vector<Step>& steps, const SolveClock& began, const Cost& priced)
        : run_(run), steps_(steps), began_(began), priced_(priced) {}

    void solve(std::int64_t L, SolvedCycle& into) {
        walk(L, into.exits);
        const std::size_t n = nodes_.size();
        source_.assign(n, 0.0);
        source_[0] = 1;
        sweep(source_, visits_);
        for (std::size_t i = 0; i < n; ++i) source_[i] = visits_[i] - (i == 0 ? 1.0 : 0.0);
        sweep(source_, before_);
        into.visits = into.before = into.states = 0;
        for (std::size_t i = 0; i < n; ++i) {
            const double v = visits_[i], a = before_[i];
            into.visits += v;
            into.before += a;
            if (v >= visited) ++into.states;
            for (int k = 0; k < 3; ++k)
                if (const std::int32_t to = nodes_[i].to[k]; to < 0) {
                    CycleExit& e = into.exits[static_cast<std::size_t>(-1 - to)];
                    e.chance += chances[k] * v;
                    e.bets += chances[k] * (a + v);
                }
        }
    }

private:
    static constexpr double chances[3] = {number_chance, six_line_chance, miss_chance};

    struct Node {
        std::int64_t cents;
        unsigned step;
        std::int32_t to[3];  // number hit, six-line hit, miss: a node, or -1 - the exit's index
    };
    // A spin into a state, as the sweeps read it.
    struct In {
        std::int32_t from;
        double chance;
    };

    // The cycle's states from its start, breadth first (the start is node
    // 0), each spin's target; the exits in the order they are first met.
    void walk(std::int64_t L, std::vector<CycleExit>& exits) {
        nodes_.clear();
        index_.clear();
        exit_index_.clear();
        exits.clear();
        if (!fibonacci_playable(run_, L, steps_[0]))
            refuse_in_solve(PyExc_SystemError, "distribution: a Fibonacci cycle starts where no bet is placed");
        node(L, 0);
        link_cycle(nodes_, steps_, clock_,
                   [&](std::int64_t cents, unsigned step) { return target(L, cents, step, exits); });
        // The spins into each state, and the chance of staying at it.
        const std::size_t n = nodes_.size();
        order_.resize(n);
        std::iota(order_.begin(), order_.end(), 0);
        std::sort(order_.begin(), order_.end(), [&](std::int32_t a, std::int32_t b) {
            const Node& x = nodes_[static_cast<std::size_t>(a)];
            const Node& y = nodes_[static_cast<std::size_t>(b)];
            if (x.step != y.step) return x.step < y.step;
            return x.cents < y.cents;
        });
        keep_.assign(n, 0.0);
        first_in_.assign(n + 1, 0);
        for (std::size_t i = 0; i < n; ++i)
            for (const std::int32_t to : nodes_[i].to)
                if (to >= 0 && static_cast<std::size_t>(to) != i) ++first_in_[static_cast<std::size_t>(to) + 1];
        std::partial_sum(first_in_.begin(), first_in_.end(), first_in_.begin());
        in_.resize(first_in_[n]);
        std::vector<std::size_t>& filled = filled_;
        filled.assign(first_in_.begin(), first_in_.end() - 1);
        for (std::size_t i = 0; i < n; ++i)
            for (int k = 0; k < 3; ++k) {
                const std::int32_t to = nodes_[i].to[k];
                if (to < 0) continue;
                if (static_cast<std::size_t>(to) == i) keep_[i] += chances[k];
                else in_[filled[static_cast<std::size_t>(to)]++] = In{static_cast<std::int32_t>(i), chances[k]};
            }
        for (double& k : keep_) k = 1.0 / (1.0 - k);
    }

    std::int32_t node(std::int64_t cents, unsigned step) {
        auto [place, added] = index_.try_emplace(key_of(cents, step), static_cast<std::int32_t>(nodes_.size()));
        if (added) nodes_.push_back(Node{cents, step, {0, 0, 0}});
        return place->second;
    }

    std::int32_t exit(std::int64_t cents, std::size_t outcome, std::vector<CycleExit>& exits) {
        const std::int64_t key = cents * 8 + static_cast<std::int64_t>(outcome);
        auto [place, added] = exit_index_.try_emplace(key, static_cast<std::int32_t>(exits.size()));
        if (added) exits.push_back(CycleExit{cents, outcome, 0, 0});
        return -1 - place->second;
    }

    // The state after a spin from a state of the cycle that starts at L.
    std::int32_t target(std::int64_t L, std::int64_t cents, unsigned step, std::vector<CycleExit>& exits) {
        if (cents >= L) {  // the cycle is over: back at its start, won, or the next cycle
            const std::size_t outcome = cents >= run_.goal_cents ? std::size_t{Expectation::won} : CycleEnd::plays_on;
            return exit(cents, outcome, exits);
        }
        const Step& s = steps_[step];
        if (!fibonacci_playable(run_, cents, s)) {
            const Expectation e = ending(run_, cents, s.stake, s.limit.above);
            std::size_t outcome = Expectation::won;
            while (outcome < Expectation::tied && e.v[outcome] != 1) ++outcome;
            return exit(cents, outcome, exits);
        }
        return node(cents, step);
    }

    // x = P'x + source, by sweeps in order_ until no value moves.
    void sweep(const std::vector<double>& source, std::vector<double>& x) {
        x.assign(nodes_.size(), 0.0);
        for (long sweeps = 1;; ++sweeps) {
            bool moved = false;
            for (const std::int32_t at : order_) {
                clock_.tick();
                const auto i = static_cast<std::size_t>(at);
                double sum = source[i];
                for (std::size_t e = first_in_[i]; e < first_in_[i + 1]; ++e)
                    sum += in_[e].chance * x[static_cast<std::size_t>(in_[e].from)];
                const double v = sum * keep_[i];
                if (!moved) moved = std::fabs(v - x[i]) > settled_move * std::max(1.0, std::fabs(v));
                x[i] = v;
            }
            if (!moved) return;
            give_up_after_the_bound(sweeps);
        }
    }

    void give_up_after_the_bound(long sweeps) const {
        give_up_cycle_sweeps_past_deadline(began_, sweeps, nodes_.size(), priced_.seconds, "distribution",
                                           "narrow the range of balances (goal and max_loss) or raise the base unit");
    }

    const RunSettings& run_;
    const std::vector<Step>& steps_;
    const SolveClock& began_;
    const Cost& priced_;
    SignalClock clock_;
    std::vector<Node> nodes_;
    std::unordered_map<std::int64_t, std::int32_t> index_, exit_index_;
    std::vector<std::int32_t> order_;
    std::vector<std::size_t> first_in_, filled_;
    std::vector<In> in_;
    std::vector<double> keep_, source_, visits_, before_;
};

}  // namespace

struct SweptSpread::Steps {
    std::vector<Step> steps;
};

SweptSpread::SweptSpread(const RunSettings& run) : run_(run), steps_(std::make_unique<Steps>(Steps{tabulated_steps(run)})) {}
SweptSpread::~SweptSpread() = default;

// The odds' price of the same cycles' walks and sweeps, scaled to these
// solves, and shared among the threads where each has work worth its start.
SweptSpreadPlan SweptSpread::plan(unsigned threads) const {
    const RunSettings& run = run_;
    const Cost odds = fibonacci_ready(run).cost();
    const double alone = odds.seconds * seconds_per_odds_second;
    const auto starts = static_cast<double>(std::max<std::int64_t>(1, run.goal_cents - run.start_cents));
    SweptSpreadPlan plan;
    plan.threads = static_cast<unsigned>(std::max(
        1.0, std::min({static_cast<double>(std::max(1u, threads)), starts, std::floor(alone / least_seconds_per_thread)})));
    const auto taken = static_cast<double>(plan.threads);
    const double block = std::min(starts, static_cast<double>(block_starts_per_thread) * taken);
    const double blocks = std::ceil(starts / block);
    Cost& cost = plan.cost;
    cost.states = odds.states;
    cost.bytes = odds.states * bytes_per_swept_state * taken +
                 block * odds.states * exits_per_swept_state * sizeof(CycleExit) + starts * 2 * sizeof(double);
    cost.seconds = alone / taken * (1 + side_by_side_slowdown * (taken - 1)) +
                   blocks * (taken - 1) * seconds_per_thread_start;
    return plan;
}

// Without the interpreter.
Spread SweptSpread::spread(unsigned threads, const Cost& priced) const {
    const SolveClock began;
    threads = std::max(1u, threads);
    HeldPerItem<SweptCycle> cycles(
        threads, [&] { return std::make_unique<SweptCycle>(run_, steps_->steps, began, priced); });
    return spread_over_cycles(
        run_, 1, threads,
        [&](std::int64_t L, SolvedCycle& into) { cycles.with([&](SweptCycle& cycle) { cycle.solve(L, into); }); },
        priced);
}

}  // namespace didired::odds
