// What the distribution of one run is made of, as its parts gather it
// (distribution.cpp puts it together): the final balances with their
// chances, each outcome's chance and summed net, and the first two moments
// of the number of bets; the bets' own distribution up to a quantile.
#pragma once

#include "chain.hpp"
#include "game/progression.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

namespace didired::odds {

// A sum of many small terms, with its rounding errors carried along
// (Neumaier): an ending is reached from many states.
struct Sum {
    double sum = 0, carried = 0;
    void add(double x) {
        const double t = sum + x;
        carried += std::fabs(sum) >= std::fabs(x) ? (sum - t) + x : (x - t) + sum;
        sum = t;
    }
    double value() const { return sum + carried; }
};

struct Spread {
    std::vector<std::pair<std::int64_t, double>> final_balances;  // by cents, ascending; chances above 0
    std::array<Sum, 4> chance{};                                  // by outcome
    std::array<Sum, 4> net{};                                     // by outcome: the chance times the net, summed
    double bets_mean = 0;
    double bets_variance = 0;
    // The states a cycle visits with a chance of 1e-30 or more, on average
    // over the cycle starts solved (the Fibonacci's).
    double cycle_states = 0;

    // The bets' mean and variance from the sums, over the run's chance, of
    // the bets and of their squares.
    void take_bets_moments(const Sum& bets_sum, const Sum& square_sum) {
        bets_mean = bets_sum.value();
        bets_variance = square_sum.value() - bets_mean * bets_mean;
    }
};

// The final balances, gathered by cents.
class FinalBalances {
public:
    void add(std::int64_t cents, double chance) { sums_[cents].add(chance); }
    void put_into(Spread& spread) const {
        for (const auto& [cents, sum] : sums_)
            if (const double p = sum.value(); p > 0) spread.final_balances.emplace_back(cents, p);
        std::sort(spread.final_balances.begin(), spread.final_balances.end());
    }

private:
    std::unordered_map<std::int64_t, Sum> sums_;
};

// The Martingale's spread over its cycles (distribution_martingale.cpp):
// expected visits of each cycle start from the run's start, on up to
// `threads` threads where cycles can lose (the same figures on any number);
// given up past `deadline` seconds of work (solve_clock.hpp).
Spread martingale_spread(const RunSettings& run, MartingaleCycles& cycles, unsigned threads, double deadline);
// What that costs on up to `threads` threads, where every move of the
// balance is a multiple of `spacing` cents.
Cost martingale_spread_cost(const RunSettings& run, MartingaleCycles& cycles, std::int64_t spacing,
                            unsigned threads);

// Where a Fibonacci cycle ends: a stop of the run (its outcome), a hit to
// the goal line or above (won), or a hit above its start L below the goal
// line (the next cycle starts there), or back at L.
struct CycleExit {
    std::int64_t cents;
    std::size_t outcome;  // as CycleEnd's: plays_on where a cycle starts
    double chance;        // per arrival at the cycle's start
    double bets;          // the bets before the exit, summed over its chance
};
// A cycle's solve: its exits, the expected visits of its states from one
// arrival at its start and the bets placed before them, each summed, and
// the states visited with a chance of 1e-30 or more.
struct SolvedCycle {
    std::vector<CycleExit> exits;
    double visits = 0, before = 0, states = 0;
};
// The Fibonacci's spread over its cycle starts `spacing` cents apart, from
// the run's start up to the goal line (distribution_fibonacci.cpp): each
// start's cycle solved by `solve` (which depends on the start alone), in
// blocks on `threads` at once, then taken up in the order of the starts
// (the same figures on any number of threads); given up past the time
// bound, naming `priced`.
Spread spread_over_cycles(const RunSettings& run, std::int64_t spacing, unsigned threads,
                          const std::function<void(std::int64_t, SolvedCycle&)>& solve, const Cost& priced);

// The Fibonacci's cycles at amounts without a lattice (a fraction of a
// cent), each solved by sweeps over its states as the odds find them
// (distribution_fibonacci_sweeps.cpp); its steps tabulated on construction,
// with the interpreter (the table limit's test).
struct SweptSpreadPlan {
    Cost cost;
    unsigned threads = 1;  // the cycles solved side by side
};
class SweptSpread {
public:
    explicit SweptSpread(const RunSettings& run);
    ~SweptSpread();
    SweptSpread(const SweptSpread&) = delete;
    SweptSpread& operator=(const SweptSpread&) = delete;
    // With the interpreter: the price on up to `threads`, and how many it takes.
    SweptSpreadPlan plan(unsigned threads) const;
    Spread spread(unsigned threads, const Cost& priced) const;

private:
    struct Steps;
    const RunSettings& run_;
    std::unique_ptr<Steps> steps_;
};

// The Fibonacci's spread (distribution_fibonacci.cpp), over the cycles the
// odds solve; its chain, null when the run places no bet.
class FibonacciLevels {
public:
    virtual ~FibonacciLevels() = default;
};
std::unique_ptr<FibonacciLevels> fibonacci_levels(const RunSettings& run);
// Its price, with the interpreter held; it sets the threads the spread's
// solve takes, so it comes before fibonacci_spread.
Cost fibonacci_spread_cost(FibonacciLevels& levels);
// The states a cycle visits with a chance of 1e-30 or more, on average over
// the cycle starts, as figured before the spread is solved.
double fibonacci_cycle_states(FibonacciLevels& levels);
Spread fibonacci_spread(const RunSettings& run, FibonacciLevels& levels, const Cost& priced);

// The loss limits that runs simulated with the run's own steps and
// arithmetic need to reach the goal line: a run that reaches it under a
// limit plays the same under any wider one, so each reaches it from the
// most that one of its bets takes the balance below the start, in whole
// cents, on. The winning runs' limits in order, and how many runs ended
// (those that did not reach the goal line under the run's own limit never
// reach it).
struct SimulatedLimits {
    std::vector<std::int64_t> winning;
    double runs = 0;
    double seconds = 0;  // the price of the simulation
};

// The bets' distribution by a forward push over the run's states
// (distribution_push.cpp), one bet at a time, until `until` of the chance
// has ended: the chance of ending after each number of bets. With a
// spread it also gathers the final balances and outcomes, until all but
// 1e-15 of the chance has ended.
class BetsPush {
public:
    BetsPush(const RunSettings& run, Progression progression);
    ~BetsPush();
    BetsPush(const BetsPush&) = delete;
    BetsPush& operator=(const BetsPush&) = delete;

    // The push for a quantile of the bets, whose mean and standard
    // deviation are these; the push is given up past that price (a few
    // times its work, or beyond any number of bets the quantile can lie at).
    Cost cost(double mean, double sd, double cycle_states = 0);
    // The bets' mean and standard deviation of a few hundred runs simulated
    // the same way at every call: what the push is priced by before the
    // chain is solved; and the time they took (a price's own part). Where
    // `past_bounds` says of a mean that the runs' mean cannot fall below
    // (none while they run) that its price is beyond the bounds, the runs
    // stop there: that mean, with no spread, is their moments, and its
    // price (never above the whole runs' price) is the refusal's.
    struct SimulatedMoments {
        double mean, sd, seconds;
    };
    SimulatedMoments simulated_moments(const std::function<bool(double least_mean)>& past_bounds = {});
    // The loss limits of up to a few thousand runs simulated the same way
    // at every call, for about `seconds` at most (fewer runs where they are
    // long; 14 ms at most), under this run's loss limit: what a search for
    // the least loss limit is priced and planned by. A later call goes on
    // from where the last one stopped, `seconds` then the time of them all.
    SimulatedLimits simulated_limits(double seconds);
    // The cents every move of the balance is a multiple of (1 where the
    // amounts have no lattice).
    std::int64_t spacing() const;
    std::vector<double> push(double until, const Cost& priced);

private:
    class Walk;
    std::unique_ptr<Walk> walk_;
};

}  // namespace didired::odds
