// The least loss limit, in whole cents, whose exact chance of the goal
// reaches a target: bisection over the cents from 0 to the initial balance,
// each probe an exact odds solve (planner.hpp). The chance of "Won" never
// falls as the loss limit rises, and the bisection keeps a limit below
// that does not reach the target and one above that does, so its answer
// reaches the target where one cent less does not.
//
// On several threads a round solves, beside the probe the bisection needs
// next, the probes of the levels after it, both ways (a tree of 2^d - 1
// probes for d levels), those that cost no more than the one needed; the
// bisection then walks through those answers as far as they reach. Its
// path, and so its answer, is the one-thread bisection's.
#include "../frame/ref.hpp"
#include "chain.hpp"
#include "planner.hpp"
#include "workers.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <exception>
#include <map>
#include <new>
#include <vector>

namespace didired::odds {
namespace {

// The target as a double: an int or a float (or a subclass), in [0, 1].
double target_of(PyObject* target) {
    if (PyLong_Check(target)) {
        // Only 0 and 1 are in range; any other int, however large, is not.
        int overflow = 0;
        const long n = PyLong_AsLongAndOverflow(target, &overflow);
        if (n == -1 && PyErr_Occurred()) frame::throw_error();
        if (overflow || n < 0 || n > 1) frame::raise(PyExc_ValueError, "target must be in [0, 1], not %R", target);
        return static_cast<double>(n);
    }
    if (!PyFloat_Check(target))
        frame::raise(PyExc_TypeError, "target must be a real number in [0, 1], not %.200s", Py_TYPE(target)->tp_name);
    const double t = PyFloat_AS_DOUBLE(target);
    if (!(t >= 0.0 && t <= 1.0)) frame::raise(PyExc_ValueError, "target must be in [0, 1], not %R", target);
    return t;
}

// The largest whole number of cents n with n / 100 at most the balance.
std::int64_t highest_cents(double initial_balance) {
    auto n = static_cast<std::int64_t>(std::floor(initial_balance * 100.0)) + 1;
    while (value_of(n) > initial_balance) --n;
    return n;
}

// The levels of bisection that one round solves on this many threads.
unsigned levels_per_round(unsigned threads) {
    unsigned d = 1;
    while (d < 4 && ((2u << d) - 1) <= threads) ++d;
    return d;
}

// One probe: a loss limit's settings made ready, then its chance of "Won".
struct Probe {
    std::int64_t cents;
    frame::Ref max_loss;  // the settings borrow it
    RunSettings run;
    Ready ready;
    double won = 0;
    std::exception_ptr failure;  // of its solve
};

class Search {
public:
    Search(const SettingsWithLossLimit& settings, Progression progression, unsigned threads)
        : settings_(settings), engines_(engines_of(progression)), threads_(threads) {}

    // A probe made ready, with the interpreter held.
    Probe ready(std::int64_t cents) const {
        Probe p{cents, frame::floating(value_of(cents)), {}, {}, 0, nullptr};
        p.run = settings_(p.max_loss.get());
        p.ready = engines_.ready(p.run);
        return p;
    }

    Cost cost(std::int64_t cents) const { return ready(cents).ready.goal_cost(); }

    // The chance of "Won" at each of these limits, solved side by side; a
    // failed solve is kept with its probe (one off the bisection's path is
    // never read).
    std::map<std::int64_t, Probe> solve(const std::vector<std::int64_t>& limits) {
        std::map<std::int64_t, Probe> probes;
        std::vector<Probe*> solving;
        std::vector<Cost> costs;
        for (std::int64_t cents : limits) {
            auto [at, added] = probes.try_emplace(cents);
            if (!added) continue;
            at->second = ready(cents);
            Probe& p = at->second;
            if (p.ready.done) {
                p.won = p.ready.done->v[Expectation::won];
                continue;
            }
            require_within_bounds(p.ready.goal_cost());
            costs.push_back(p.ready.goal_cost());
            solving.push_back(&p);
        }
        const Cost round = side_by_side(costs);
        check_time(round);
        const unsigned at_once = concurrent_solves(costs, threads_);
        without_interpreter([&] {
            run_items(solving.size(), at_once, [&](std::size_t k) {
                Probe& p = *solving[k];
                try {
                    p.won = p.ready.solve->solve(true).v[Expectation::won];
                } catch (const SolveError&) {
                    p.failure = std::current_exception();
                } catch (const std::bad_alloc&) {
                    p.failure = std::current_exception();
                }
            });
            return 0;
        });
        priced_ += round.seconds;
        probes_ += static_cast<int>(solving.size());
        return probes;
    }

    Cost side_by_side(const std::vector<Cost>& costs) const { return odds::side_by_side(costs, threads_); }

    // A round whose price would carry the search past the time bound is
    // refused before it starts; a round with nothing to solve is never
    // refused, since its probes are already answered. The work spent so far
    // is counted at the pace the prices are for: a build with the sanitizers
    // runs slower by the factor its sweeps are given (what is refused does
    // not change).
    void check_time(const Cost& round) const {
        if (round.seconds <= 0) return;
        const std::chrono::duration<double> spent = began_.spent();
        if (spent.count() * (time_bound / sweep_deadline) + round.seconds <= time_bound) return;
        char figures[160];
        std::snprintf(figures, sizeof figures, "%d probes in %.3g s (priced at %.3g s), the next ones priced at %.3g s",
                      probes_, spent.count(), priced_, round.seconds);
        frame::raise(PyExc_ValueError,
                     "the loss limit of these settings cannot be found within the bound of %s: %s; narrow the "
                     "range of balances (goal and initial_balance) or raise the base unit",
                     time_bound_text, figures);
    }

    unsigned threads() const { return threads_; }

private:
    const SettingsWithLossLimit& settings_;
    Engines engines_;
    unsigned threads_;
    SolveClock began_;
    double priced_ = 0;
    int probes_ = 0;
};

double won_of(const Probe& p) {
    if (p.failure) std::rethrow_exception(p.failure);
    return p.won;
}

// The probes of the next `levels` levels of the bisection between low and
// reach, the one it needs first.
void tree(std::int64_t low, std::int64_t reach, unsigned levels, std::vector<std::int64_t>& out) {
    if (levels == 0 || reach - low <= 1) return;
    const std::int64_t middle = low + (reach - low) / 2;
    out.push_back(middle);
    tree(low, middle, levels - 1, out);
    tree(middle, reach, levels - 1, out);
}

// The probes of the whole search are priced by their own ranges: the two
// ends, then for each level the probes a bisection may make there, as the
// mean of the cost over the range (a level's probes spread over it).
Cost search_cost(Search& search, std::int64_t high) {
    int levels = 0;
    for (std::int64_t span = high; span > 1; span = span - span / 2) ++levels;
    const Cost top = search.cost(high);
    // The whole search costs at least its widest probe: one beyond a bound
    // is refused as it stands, without pricing the rest.
    if (!(top.seconds <= time_bound && top.bytes <= static_cast<double>(chain_bound))) return top;
    const Cost bottom = search.cost(0);
    // The probes lie strictly between the ends: every cent of a narrow
    // range, the middles of `samples` equal parts of a wider one.
    constexpr std::int64_t samples = 8;
    std::vector<std::int64_t> probed;
    if (high - 1 <= samples)
        for (std::int64_t cents = 1; cents < high; ++cents) probed.push_back(cents);
    else
        for (std::int64_t k = 1; k <= samples; ++k)
            probed.push_back(std::clamp<std::int64_t>((high * (2 * k - 1) + samples) / (2 * samples), 1, high - 1));
    Cost mean;
    for (std::int64_t cents : probed) {
        const Cost c = search.cost(cents);
        const auto share = static_cast<double>(probed.size());
        mean.seconds += c.seconds / share;
        mean.bytes += c.bytes / share;
        mean.states = std::max(mean.states, c.states);
    }
    const unsigned d = levels_per_round(search.threads());
    const unsigned width = (1u << d) - 1;
    // The two ends first, side by side; then a round of d levels takes
    // about its longest probe, the mean's cost once the probes spread. The
    // memory is the most that one round holds (each thread keeps the
    // memory of its largest probe for the next).
    Cost total = search.side_by_side({top, bottom});
    const Cost round = search.side_by_side(std::vector<Cost>(width, mean));
    total.seconds += std::ceil(static_cast<double>(levels) / d) * round.seconds;
    total.bytes = std::max(total.bytes, round.bytes);
    return total;
}

}  // namespace

Cost loss_limit_cost(const SettingsWithLossLimit& settings, Progression progression, unsigned threads) {
    frame::Ref none = frame::floating(0.0);
    const double initial_balance = settings(none.get()).initial_balance;  // the other arguments checked here
    const std::int64_t high = highest_cents(initial_balance);
    if (high < 0) return {};
    Search search(settings, progression, threads);
    return search_cost(search, high);
}

frame::Ref loss_limit_for(PyObject* target_object, const SettingsWithLossLimit& settings, Progression progression,
                          unsigned threads) {
    const double target = target_of(target_object);
    frame::Ref none = frame::floating(0.0);
    const double initial_balance = settings(none.get()).initial_balance;  // the other arguments checked here
    const std::int64_t high = highest_cents(initial_balance);
    if (high < 0) return frame::Ref::borrow(Py_None);
    Search search(settings, progression, threads);
    require_within_bounds(search_cost(search, high));

    // The two ends, side by side when a thread is free.
    std::vector<std::int64_t> ends{high};
    if (threads > 1) ends.push_back(0);
    auto answers = search.solve(ends);
    if (!(won_of(answers.at(high)) >= target)) return frame::Ref::borrow(Py_None);
    if (threads <= 1) answers = search.solve({0});
    if (won_of(answers.at(0)) >= target) return frame::floating(0.0);
    std::int64_t low = 0;       // does not reach the target
    std::int64_t reach = high;  // reaches it
    const unsigned levels = levels_per_round(threads);
    while (reach - low > 1) {
        std::vector<std::int64_t> tree_limits;
        tree(low, reach, levels, tree_limits);
        // Beside the probe the bisection needs, only those that cost no
        // more: one of a wider range would hold the round up.
        const double needed = search.cost(tree_limits[0]).seconds;
        std::vector<std::int64_t> limits{tree_limits[0]};
        for (std::size_t k = 1; k < tree_limits.size(); ++k)
            if (search.cost(tree_limits[k]).seconds <= needed) limits.push_back(tree_limits[k]);
        answers = search.solve(limits);
        for (unsigned level = 0; level < levels && reach - low > 1; ++level) {
            const std::int64_t middle = low + (reach - low) / 2;
            const auto probe = answers.find(middle);
            if (probe == answers.end()) break;
            if (won_of(probe->second) >= target)
                reach = middle;
            else
                low = middle;
        }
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
    "an exact solve (on several cores, the probes of the next levels beside it: the\n"
    "answer is the same on any number). target is an int or a float (or a subclass)\n"
    "in [0, 1]: TypeError for another type, ValueError outside the range (an int of any\n"
    "size); the other arguments are checked and refused as odds() checks them.\n"
    "The search is priced before its first probe (cost(..., operation=\"loss_limit_for\")),\n"
    "each probe by its own range: beyond 1 GiB or 10 s it is refused with MemoryError or\n"
    "ValueError, naming its figures; so is a round of probes that would carry it past 10 s.";

}  // namespace didired::odds
