// The distribution of one run, from the chain the odds solve (planner.hpp
// tells the method): the spread by the progression's own part
// (distribution_martingale.cpp, distribution_fibonacci.cpp), the bets'
// quantiles by the push (distribution_push.cpp), each priced before it
// starts; a run that places no bet answered before anything is built.
#include "../frame/ref.hpp"
#include "chain.hpp"
#include "distribution_spread.hpp"
#include "game/run_outcomes.hpp"
#include "planner.hpp"
#include "workers.hpp"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <memory>
#include <optional>
#include <vector>

namespace didired::odds {
namespace {

// The quantiles of the bets reported, the highest last: the push stops
// once that much of the chance has ended.
constexpr double bets_quantiles[] = {0.5, 0.9, 0.99};
constexpr double highest_quantile = bets_quantiles[std::size(bets_quantiles) - 1];
// What any call that bets holds beside its parts (the answer, the steps'
// tables, the allocator's own growth), measured on small settings.
constexpr double call_bytes = 128 * 1024;
// What the Fibonacci's parts spend beside the work their prices count, in
// a process that has made no call before (their levels' and push's tables
// built, their code's first run), beyond what any call spends
// (call_seconds): medians of 25 us (all threads) and 45 us (one thread)
// over settings of a few hundred states (the Martingale's: under 10 us).
constexpr double fibonacci_parts_seconds = 40e-6;

std::optional<Expectation> without_bets(const RunSettings& run, Progression progression) {
    switch (progression) {
        case Progression::martingale: return martingale_without_bets(run);
        case Progression::fibonacci: return fibonacci_without_bets(run);
    }
    return std::nullopt;
}

// The spread of a run that places no bet: it ends where it starts.
Spread spread_without_bets(const RunSettings& run, const Expectation& e) {
    Spread spread;
    std::size_t outcome = 0;
    while (outcome < 3 && e.v[outcome] != 1) ++outcome;
    spread.chance[outcome].add(1);
    spread.net[outcome].add(e.v[Expectation::gain]);
    spread.final_balances.emplace_back(run.start_cents, 1.0);
    return spread;
}

Cost operator+(const Cost& a, const Cost& b) {
    return Cost{std::max(a.states, b.states), std::max(a.bytes, b.bytes), a.seconds + b.seconds};
}

// The progression's own part of a run that bets, made ready with the
// interpreter (the table limit's tests): what its spread and its push cost,
// figured before either starts, and the two solves.
class Parts {
public:
    Parts(const RunSettings& run, Progression progression) : run_(run), push_(run, progression) {
        switch (progression) {
            case Progression::martingale:
                cycles_ = martingale_cycles(run);
                if (!cycles_) break;
                chain_ = martingale_spread_cost(run, *cycles_, push_.spacing(), threads_);
                return;
            case Progression::fibonacci:
                levels_ = fibonacci_levels(run);
                if (!levels_) break;
                // Refused where the odds are, as the odds refuse them,
                // before its own price (which may be lower: it leaves the
                // levels far below each cycle's start), which is figured
                // only then: it sums the states of every cycle start.
                odds_ = fibonacci_cost(run);
                return;
        }
        PyErr_SetString(PyExc_SystemError, "distribution: a run that bets has no chain");
        throw frame::PyError();
    }

    // The whole price: the spread's, and the push's by the bets' simulated
    // moments, with the simulated runs' own time (up to 7 ms, which the
    // call spends pricing itself).
    // A part beyond the bounds is the price (nothing more is figured); so
    // is the push's price at the least mean the runs simulated so far
    // leave, once that is beyond them (the runs stop there).
    Cost cost() {
        if (odds_ && !within_bounds(*odds_)) return *odds_;
        if (levels_) chain_ = fibonacci_spread_cost(*levels_);
        if (!within_bounds(chain_)) return chain_;
        const double cycle_states = levels_ ? fibonacci_cycle_states(*levels_) : 0;
        const auto price = [&](double mean, double sd, double simulated_seconds) {
            Cost cost = chain_ + push_.cost(mean, sd, cycle_states);
            cost.bytes += call_bytes;
            cost.seconds += simulated_seconds + (levels_ ? fibonacci_parts_seconds : 0);
            return cost;
        };
        const auto [mean, sd, simulated_seconds] =
            push_.simulated_moments([&](double least_mean) { return !within_bounds(price(least_mean, 0, 0)); });
        return price(mean, sd, simulated_seconds);
    }

    // Within the price, which the caller has required within the bounds.
    Spread spread(const Cost& priced) {
        return without_interpreter([&] {
            return cycles_ ? martingale_spread(run_, *cycles_, threads_, sweep_deadline) : fibonacci_spread(run_, *levels_, priced);
        });
    }
    // The push for the highest quantile, its limits set by the spread's own
    // moments; `priced` is what its messages name.
    std::vector<double> push(const Spread& spread, const Cost& priced) {
        push_.cost(spread.bets_mean, std::sqrt(std::max(0.0, spread.bets_variance)), spread.cycle_states);
        return without_interpreter([&] { return push_.push(highest_quantile, priced); });
    }

private:
    const RunSettings& run_;
    const unsigned threads_ = solve_threads();  // read with the interpreter
    BetsPush push_;
    std::unique_ptr<MartingaleCycles> cycles_;
    std::unique_ptr<FibonacciLevels> levels_;
    std::optional<Cost> odds_;
    Cost chain_;
};

double standard_deviation(const std::vector<std::pair<double, double>>& values) {
    double total = 0, mean = 0;
    for (const auto& [x, p] : values) {
        total += p;
        mean += x * p;
    }
    if (!(total > 0)) return 0;
    mean /= total;
    double square = 0;
    for (const auto& [x, p] : values) square += (x - mean) * (x - mean) * p;
    return std::sqrt(std::max(0.0, square / total));
}

void set(PyObject* dict, const char* key, const frame::Ref& value) {
    frame::check(PyDict_SetItemString(dict, key, value.get()));
}

frame::Ref as_dict(const RunSettings& run, const Spread& spread, const std::vector<double>& ended) {
    using frame::Ref;
    Ref dict = Ref::steal(PyDict_New());
    Ref finals = Ref::steal(PyDict_New());
    std::vector<std::pair<double, double>> nets;
    for (const auto& [b, p] : spread.final_balances) {
        Ref key = frame::floating(value_of(b));
        Ref value = frame::floating(p);
        frame::check(PyDict_SetItem(finals.get(), key.get(), value.get()));
        nets.emplace_back(value_of(b - run.start_cents), p);
    }
    set(dict.get(), "final_balances", finals);
    set(dict.get(), "net_sd", frame::floating(standard_deviation(nets)));
    set(dict.get(), "bets_sd", frame::floating(std::sqrt(std::max(0.0, spread.bets_variance))));

    Ref quantiles = Ref::steal(PyDict_New());
    for (const double q : bets_quantiles) {
        // The smallest n with P(bets <= n) >= q; the last one pushed if
        // the chance left behind keeps the sum below q.
        double sum = 0;
        std::size_t at = ended.empty() ? 0 : ended.size() - 1;
        for (std::size_t n = 0; n < ended.size(); ++n) {
            sum += ended[n];
            if (sum >= q) {
                at = n;
                break;
            }
        }
        Ref key = frame::floating(q);
        Ref value = frame::integer(static_cast<long long>(at));
        frame::check(PyDict_SetItem(quantiles.get(), key.get(), value.get()));
    }
    set(dict.get(), "bets_quantiles", quantiles);

    Ref by_outcome = Ref::steal(PyDict_New());
    for (std::size_t k = 0; k < 4; ++k) {
        const double chance = spread.chance[k].value();
        Ref value = chance > 0 ? frame::floating(spread.net[k].value() / chance) : Ref::borrow(Py_None);
        set(by_outcome.get(), run_outcome_names[k], value);
    }
    set(dict.get(), "net_by_outcome", by_outcome);
    return dict;
}

}  // namespace

Cost distribution_cost(const RunSettings& run, Progression progression) {
    if (without_bets(run, progression)) return {};
    return Parts(run, progression).cost();
}

frame::Ref distribution_of(const RunSettings& run, Progression progression) {
    if (auto ends = without_bets(run, progression)) return as_dict(run, spread_without_bets(run, *ends), {1.0});
    Parts parts(run, progression);
    const Cost priced = parts.cost();
    require_within_bounds(priced);
    const Spread spread = parts.spread(priced);
    return as_dict(run, spread, parts.push(spread, priced));
}

const char* const distribution_doc =
    "distribution(base_unit, initial_balance, goal, max_loss, option=\"Martingale\", table_limit=None)\n"
    "--\n\n"
    "The exact distribution of one run of the Didired strategy, as a dict.\n\n"
    "The run is the one odds() describes, with the same arguments and refusals. The\n"
    "final balances, the outcomes and the bets' mean and spread come from the chain\n"
    "odds() solves, with the run's own arithmetic: the expected visits of its states\n"
    "from the start, and the bets placed before them. The bets' quantiles come from\n"
    "the run pushed forward one bet at a time until 99 % of it has ended (for the\n"
    "Fibonacci, its cycle starts on up to eight of the threads cost() names; for the\n"
    "Martingale on whole cents, each bet's band of balances in parts on up to four of\n"
    "them, where cost() prices that faster). The Fibonacci's cycle starts are solved\n"
    "on the threads cost() names as well, and a Martingale at a fraction of a cent\n"
    "settles its visits by sweeps pipelined on up to eight of them; the answer is the\n"
    "same on any number of them.\n\n"
    "Keys: \"final_balances\" (each final balance the run can end with, as the float\n"
    "the run holds, mapped to its chance; the chances sum to 1), \"net_sd\" and\n"
    "\"bets_sd\" (the standard deviations of the net result and of the number of bets),\n"
    "\"bets_quantiles\" ({0.5: n, 0.9: n, 0.99: n}, each the smallest n with\n"
    "P(bets <= n) >= q) and \"net_by_outcome\" (the mean net given each outcome,\n"
    "\"Won\", \"Lost\", \"Table Limit\" and \"Tied\"; None where its chance is 0).\n\n"
    "A run that places no bet is answered before anything is built: it ends where it\n"
    "starts. Otherwise the whole work, the quantiles' push included (priced by the\n"
    "bets of a few hundred runs simulated the same way at every call), is priced before\n"
    "any of it starts, as cost(..., operation=\"distribution\") prices it: beyond 1 GiB\n"
    "it is refused with MemoryError, beyond 10 s with ValueError, each naming its\n"
    "states, bytes and seconds. A push that runs far past its price is given up\n"
    "(ValueError, with its figures). Other threads run meanwhile; Ctrl-C ends it.";

}  // namespace didired::odds
