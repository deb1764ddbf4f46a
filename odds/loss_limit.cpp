// The least loss limit, in whole cents, whose exact chance of the goal
// reaches a target: bisection over the cents from 0 to the initial balance,
// each probe an exact odds solve (planner.hpp). The chance of "Won" never
// falls as the loss limit rises, and the bisection keeps a limit below
// that does not reach the target and one above that does, so its answer
// reaches the target where one cent less does not.
//
// Before any probe, runs simulated under the whole balance's limit tell
// where the answers are likely to lie (each run reaches the goal from the
// most its bets take the balance below the start on); the search is
// priced along the path they expect, each probe by its own range. On
// several threads a round solves, beside the probe the bisection needs
// next, the probes that those runs find most likely next on its path, as
// many as the round's price says go fastest; the bisection then walks
// through those answers as far as they reach. Its path, and so its answer,
// is the one-thread bisection's; where the one-thread bisection is priced
// cheaper along the guide's path, the search goes by that.
#include "../frame/ref.hpp"
#include "chain.hpp"
#include "distribution_spread.hpp"
#include "planner.hpp"
#include "workers.hpp"

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cmath>
#include <cstdio>
#include <exception>
#include <map>
#include <memory>
#include <new>
#include <optional>
#include <queue>
#include <utility>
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

// One probe: a loss limit's settings made ready, then its chance of "Won".
struct Probe {
    std::int64_t cents;
    frame::Ref max_loss;  // the settings borrow it
    RunSettings run;
    Ready ready;
    double won = 0;
    std::exception_ptr failure;  // of its solve
};

// A probe weighed in a round's plan, and one that solves shared among
// the threads there (search_cost tells the plan's whole work).
constexpr double seconds_per_weighed_probe = 0.035e-6;
constexpr double seconds_per_shared_probe = 0.2e-6;

// What a probe that solves spends beside its solve: made ready twice (to
// be priced, then solved), its round handed to the threads and back, its
// answer kept. Measured in a fresh process on one thread: searches of 0.2
// to 4 ms spent 12 to 20 us per probe beyond their solves' prices.
constexpr double seconds_per_probe = 12e-6;

class Search {
public:
    Search(const SettingsWithLossLimit& settings, Progression progression, unsigned threads)
        : settings_(settings), progression_(progression), engines_(engines_of(progression)), threads_(threads) {}

    // A probe made ready, with the interpreter held.
    Probe ready(std::int64_t cents) const {
        Probe p{cents, frame::floating(value_of(cents)), {}, {}, 0, nullptr};
        p.run = settings_(p.max_loss.get());
        p.ready = engines_.ready(p.run);
        return p;
    }

    // What the solve of this limit's chance of "Won" costs (nothing where
    // the run places no bet), figured once: on one thread, and alone on
    // every thread.
    Cost cost(std::int64_t cents) const { return costs_of(cents).first; }
    Cost cost_on_all(std::int64_t cents) const { return costs_of(cents).second; }

    // A round of probes solved side by side (or its dearest alone first):
    // its cost, and the start of the threads beside this one that take them.
    Cost round_cost(const std::vector<std::int64_t>& limits) const {
        std::vector<Cost> costs, on_all;
        for (std::int64_t cents : limits)
            if (const Cost c = cost(cents); c.seconds > 0 || c.bytes > 0) {
                costs.push_back(c);
                on_all.push_back(cost_on_all(cents));
            }
        planned_ += static_cast<double>(limits.size()) * seconds_per_weighed_probe +
                    static_cast<double>(costs.size()) * seconds_per_shared_probe;
        return plan_of(costs, on_all).cost;
    }

    // The chance of "Won" at each of these limits, solved side by side; a
    // failed solve is kept with its probe (one off the bisection's path is
    // never read). Each probe lets its chain go once it has answered.
    std::map<std::int64_t, Probe> solve(const std::vector<std::int64_t>& limits) {
        std::map<std::int64_t, Probe> probes;
        std::vector<Probe*> solving;
        std::vector<Cost> costs, on_all;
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
            on_all.push_back(p.ready.goal_cost_on(threads_));
            solving.push_back(&p);
        }
        const SharePlan plan = plan_of(costs, on_all);
        const Cost& round = plan.cost;
        check_time(round);
        // The dearest alone on every thread first, where the plan says so.
        std::vector<Probe*> side_by_side = solving;
        std::vector<Cost> side_costs = costs;
        if (plan.dearest_alone) {
            side_by_side.erase(side_by_side.begin() + static_cast<std::ptrdiff_t>(plan.dearest));
            side_costs.erase(side_costs.begin() + static_cast<std::ptrdiff_t>(plan.dearest));
        }
        auto solved = [](Probe& p, auto&& solve) {
            try {
                p.won = solve().v[Expectation::won];
            } catch (const SolveError&) {
                p.failure = std::current_exception();
            } catch (const std::bad_alloc&) {
                p.failure = std::current_exception();
            }
            p.ready.solve.reset();
        };
        without_interpreter([&] {
            if (plan.dearest_alone) {
                Probe& p = *solving[plan.dearest];
                solved(p, [&] { return p.ready.solve->solve_goal_on(threads_); });
            }
            run_items(side_by_side.size(), concurrent_solves(side_costs, threads_), [&](std::size_t k) {
                Probe& p = *side_by_side[k];
                solved(p, [&] { return p.ready.solve->solve(true); });
            });
            return 0;
        });
        priced_ += round.seconds;
        probes_ += static_cast<int>(solving.size());
        return probes;
    }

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
    Progression progression() const { return progression_; }
    // The time of the rounds weighed so far (the plan's own work).
    double planned() const { return planned_; }

private:
    std::pair<Cost, Cost> costs_of(std::int64_t cents) const {
        const auto known = costs_.find(cents);
        if (known != costs_.end()) return known->second;
        const Probe p = ready(cents);
        if (!p.ready.solve) return costs_[cents] = {};
        const auto with_probe = [](Cost c) {
            c.seconds += seconds_per_probe;
            return c;
        };
        const Cost alone = with_probe(p.ready.goal_cost());
        return costs_[cents] = {alone, threads_ > 1 ? with_probe(p.ready.goal_cost_on(threads_)) : alone};
    }

    // How a round's solves share the threads (its price with their starts).
    SharePlan plan_of(const std::vector<Cost>& costs, const std::vector<Cost>& on_all) const {
        if (costs.empty()) return {};
        return share_plan(costs, on_all[dearest_of(costs)], threads_);
    }

    const SettingsWithLossLimit& settings_;
    Progression progression_;
    Engines engines_;
    unsigned threads_;
    mutable std::map<std::int64_t, std::pair<Cost, Cost>> costs_;
    mutable double planned_ = 0;
    SolveClock began_;
    double priced_ = 0;
    int probes_ = 0;
};

double won_of(const Probe& p) {
    if (p.failure) std::rethrow_exception(p.failure);
    return p.won;
}

// The margin of a simulated chance for what the simulation leaves out
// beside its runs' own spread (a chance carried through far fewer runs
// than the chain's).
constexpr double guide_margin = 0.02;
// The share of the search's dearest price that its guide's runs may take
// (a search of a few ms is not made slower by its own plan), that price
// taken as a probe at the whole balance's cost for every level and end.
constexpr double guide_share = 0.1;

// Where the search expects its answers before any probe: from runs
// simulated under the whole balance's limit (distribution_spread.hpp),
// the chance of "Won" at a limit read as the share of them that reach the
// goal line within it. Without a target, or without runs (the run places
// no bet), it expects nothing: every probe is as likely to reach the
// target as not.
class Guide {
public:
    Guide() = default;
    // Its runs simulated for at most `seconds`.
    Guide(const Search& search, std::int64_t high, double target, double seconds)
        : target_(target), widest_(std::make_unique<Probe>(search.ready(high))) {
        if (!widest_->ready.solve) return;
        widest_->ready = {};  // only its settings are read again
        runs_ = std::make_unique<BetsPush>(widest_->run, search.progression());
        simulated_ = runs_->simulated_limits(seconds);
    }

    // Its runs simulated further, for at most `seconds` in all: the same
    // runs as a guide given that time from the start.
    void refine(double seconds) {
        if (runs_) simulated_ = runs_->simulated_limits(seconds);
    }

    bool informed() const { return simulated_.runs > 0; }
    // The price of its runs.
    double seconds() const { return simulated_.seconds; }

    // Whether the limit is expected to reach the target.
    bool expects(std::int64_t cents) const { return chance(cents) >= target_; }

    // How likely the limit is to reach the target: its chance of "Won" as
    // the k of n runs simulated that win within it tell it (a uniform
    // prior's posterior: mean (k + 1) / (n + 2), its spread as a normal
    // one's), against the target, within that spread and the margin.
    // Where no run, or every run, of a dozen wins within the limit, the
    // chance may still be a tenth from that: the share's own spread,
    // nothing there, would make a plan sure of the side and lay its probes
    // along the wrong one.
    double likelihood(std::int64_t cents) const {
        if (!informed()) return 0.5;
        const double n = simulated_.runs;
        const double q = (chance(cents) * n + 1) / (n + 2);
        const double spread = std::sqrt(q * (1 - q) / (n + 3) + guide_margin * guide_margin);
        return 0.5 * std::erfc((target_ - q) / (spread * std::sqrt(2.0)));
    }

private:
    double chance(std::int64_t cents) const {
        const auto within = std::upper_bound(simulated_.winning.begin(), simulated_.winning.end(), cents) -
                            simulated_.winning.begin();
        return static_cast<double>(within) / simulated_.runs;
    }

    SimulatedLimits simulated_;
    double target_ = 0;
    std::unique_ptr<Probe> widest_;   // the settings its runs are simulated under
    std::unique_ptr<BetsPush> runs_;  // they go on from where they stopped
};

// The probes of one round, beside `first` (the ends, in the first round,
// whose answers lead to the rest with the chance `lead`): the probes of the
// bisection below [low, reach] the guide finds most likely on its path, a
// probe's chance the product of the answers that lead to it, as many (up
// to as many as threads) as the round's price says go fastest, in levels
// of the bisection expected per second (the ends counted as one). The
// bisection walks through a round's probes as far as they hold its path;
// its answers are the one-thread bisection's, so only its pace depends on
// the threads and on the guide. On one thread a round is the one probe
// the bisection needs.
std::vector<std::int64_t> round_limits(const Search& search, const Guide& guide,
                                       const std::vector<std::int64_t>& first, double lead, std::int64_t low,
                                       std::int64_t reach) {
    struct Node {
        double chance;
        std::int64_t low, reach;
    };
    auto less_likely = [](const Node& x, const Node& y) { return x.chance < y.chance; };
    std::priority_queue<Node, std::vector<Node>, decltype(less_likely)> open(less_likely);
    if (reach - low > 1) open.push({lead, low, reach});
    std::vector<std::int64_t> limits = first, best = first;
    double expected = first.empty() ? 0 : 1;
    double fastest = first.empty() ? 0 : expected / search.round_cost(first).seconds;
    while (!open.empty() && limits.size() < search.threads()) {
        const Node node = open.top();
        open.pop();
        const std::int64_t middle = node.low + (node.reach - node.low) / 2;
        limits.push_back(middle);
        expected += node.chance;
        const double p = guide.likelihood(middle);
        if (middle - node.low > 1) open.push({node.chance * p, node.low, middle});
        if (node.reach - middle > 1) open.push({node.chance * (1 - p), middle, node.reach});
        const double pace = expected / search.round_cost(limits).seconds;
        if (best.empty() || pace > fastest) {
            fastest = pace;
            best = limits;
        }
    }
    if (best.empty() && reach - low > 1) best.push_back(low + (reach - low) / 2);
    return best;
}

// The bisection over the cents from 0 to high, its probes answered by
// rounds: solve(limits) answers a round, reaches(cents) then tells whether
// a probe of the last round reaches the target (nothing for one the round
// did not hold). The least limit that reaches it, or nothing where high
// does not.
template <class Solve, class Reaches>
std::optional<std::int64_t> bisect(const Search& search, const Guide& guide, std::int64_t high, Solve&& solve,
                                   Reaches&& reaches) {
    // The two ends, and on several threads the probes after them beside
    // (solved while the widest end is).
    if (search.threads() > 1)
        solve(round_limits(search, guide, {high, 0}, guide.likelihood(high) * (1 - guide.likelihood(0)), 0, high));
    else
        solve(std::vector<std::int64_t>{high});
    if (!*reaches(high)) return std::nullopt;
    if (!reaches(0)) solve(std::vector<std::int64_t>{0});
    if (*reaches(0)) return 0;
    std::int64_t low = 0;       // does not reach the target
    std::int64_t reach = high;  // reaches it
    for (;;) {
        while (reach - low > 1) {
            const std::int64_t middle = low + (reach - low) / 2;
            const std::optional<bool> answer = reaches(middle);
            if (!answer) break;
            (*answer ? reach : low) = middle;
        }
        if (reach - low <= 1) return reach;
        solve(round_limits(search, guide, {}, 1, low, reach));
    }
}

// The levels of bisection between low and reach.
double levels_left(std::int64_t low, std::int64_t reach) {
    double levels = 0;
    for (std::int64_t span = reach - low; span > 1; span = span - span / 2) ++levels;
    return levels;
}

// What the search costs at least, whatever its target: its widest probe,
// and its first round's ends; where that is beyond a bound, its refusal's
// figures.
std::optional<Cost> beyond_bounds(const Search& search, std::int64_t high) {
    const Cost top = search.cost(high);
    if (!within_bounds(top)) return top;
    const Cost ends = search.round_cost(search.threads() > 1 ? std::vector<std::int64_t>{high, 0}
                                                             : std::vector<std::int64_t>{high});
    if (!within_bounds(ends)) return ends;
    return std::nullopt;
}

// The search's price: the rounds of the bisection as the guide plans them,
// its answers where the guide expects them, each probe priced by its own
// range (the rounds' times added, the memory of the largest). Without a
// target, where the dearest target's answer lies: at the whole balance
// (every probe a wide one). Priced `to_the_bound`, the rounds stop at the
// first that carries the price past a bound (its figures are then the
// least the search needs, and whether it is within the bounds is the same).
enum class Pricing : std::uint8_t { whole, to_the_bound };

// The plan's own work: a round on several threads weighs its candidates
// as it grows (up to a probe per thread, each growth weighing all it
// holds: the price of each, and how those that solve share the threads),
// and the search plans its path three times (twice priced, once as it
// goes). Measured in a fresh process on 15 threads: 0.035 us per probe
// weighed, 0.2 us more per probe that solves (0.07 to 0.7 ms a search).
constexpr double plans_per_search = 3;

Cost search_cost(const Search& search, const Guide& guide, std::int64_t high, Pricing pricing = Pricing::whole) {
    struct PastTheBound {};
    Cost total;
    total.seconds = guide.seconds();
    const double planned_before = search.planned();
    std::vector<std::int64_t> round;
    try {
        bisect(
            search, guide, high,
            [&](const std::vector<std::int64_t>& limits) {
                const Cost c = search.round_cost(limits);
                total.seconds += c.seconds;
                total.bytes = std::max(total.bytes, c.bytes);
                total.states = std::max(total.states, c.states);
                round = limits;
                switch (pricing) {
                    case Pricing::whole:
                        break;
                    case Pricing::to_the_bound:
                        if (!within_bounds(total)) throw PastTheBound{};
                        break;
                }
            },
            [&](std::int64_t cents) -> std::optional<bool> {
                if (std::find(round.begin(), round.end(), cents) == round.end()) return std::nullopt;
                return guide.informed() ? guide.expects(cents) : cents >= high;
            });
    } catch (const PastTheBound&) {
    }
    total.seconds += plans_per_search * (search.planned() - planned_before);
    return total;
}

// A search priced to the bound and past it is refused, naming the least
// it needs.
void require_search_within_bounds(const Cost& least) {
    if (within_bounds(least)) return;
    char figures[128];
    std::snprintf(figures, sizeof figures, "at least %.3g states, %.3g bytes and %.3g s", least.states, least.bytes,
                  least.seconds);
    frame::raise(least.bytes <= static_cast<double>(chain_bound) ? PyExc_ValueError : PyExc_MemoryError,
                 "the loss limit of these settings needs %s along the search's likely path, beyond the bound of %s; "
                 "narrow the range of balances (goal and initial_balance) or raise the base unit",
                 figures, least.bytes <= static_cast<double>(chain_bound) ? time_bound_text : chain_bound_text);
}

// The time of the guide's runs: a few ms at most, and a share of the
// search's dearest price; where the search they price takes long, four
// times as many, so that a long search is planned and priced more closely
// (a refusal still comes within a few ms: only a search priced within the
// bound by the first runs is priced again, its runs going on from the
// first ones).
constexpr double guide_first_seconds = 3.5e-3;
constexpr double guide_again_seconds = 14e-3;
constexpr double guide_again_least_seconds = 0.3;

// Of two prices of the same search, the one to go by: within the bounds
// before beyond them, then the fewer seconds.
bool cheaper(const Cost& x, const Cost& y) {
    if (within_bounds(x) != within_bounds(y)) return within_bounds(x);
    return x.seconds < y.seconds;
}

// A search on several threads and the one-thread search it can fall back
// to (the same path and answer): a round of several probes is chosen for
// the pace the guide's chances expect of it, and along the path where the
// guide places the answers it can take longer than a probe at a time, so
// the search goes by the cheaper of the two plans.
class Plans {
public:
    Plans(const SettingsWithLossLimit& settings, Progression progression, unsigned threads)
        : all_(settings, progression, threads) {
        if (threads > 1) one_ = std::make_unique<Search>(settings, progression, 1);
    }

    const Search& all() const { return all_; }
    // The search on one thread.
    const Search& one() const { return one_ ? *one_ : all_; }

    // What the search costs at least on the cheaper plan, where both are
    // beyond a bound.
    std::optional<Cost> beyond(std::int64_t high) const {
        std::optional<Cost> least = beyond_bounds(all_, high);
        if (least && one_) least = beyond_bounds(*one_, high);
        return least;
    }

    // The price on the cheaper plan, and that plan.
    std::pair<Cost, Search*> priced(const Guide& guide, std::int64_t high, Pricing pricing) {
        const Cost on_all = search_cost(all_, guide, high, pricing);
        if (!one_) return {on_all, &all_};
        const Cost on_one = search_cost(*one_, guide, high, pricing);
        if (cheaper(on_one, on_all)) return {on_one, one_.get()};
        return {on_all, &all_};
    }

private:
    Search all_;
    std::unique_ptr<Search> one_;
};

// How long the guide's runs are is told by the price of the plan the
// search goes by: so a search on several threads priced within the bounds
// on one thread is within them, and one priced at guide_again_least_seconds
// or more is guided as on one thread (and priced no dearer).
Guide guide_of(Plans& plans, std::int64_t high, double target) {
    const Search& search = plans.one();
    const double dearest = (levels_left(0, high) + 2) * search.cost(high).seconds;
    Guide guide(search, high, target, std::min(guide_first_seconds, guide_share * dearest));
    // Whether it is within the bounds needs no more than the rounds up to
    // the bound.
    const Cost priced = plans.priced(guide, high, Pricing::to_the_bound).first;
    if (!within_bounds(priced) || priced.seconds < guide_again_least_seconds) return guide;
    guide.refine(std::min(guide_again_seconds, guide_share * priced.seconds));
    return guide;
}

}  // namespace

Cost loss_limit_cost(PyObject* target, const SettingsWithLossLimit& settings, Progression progression,
                     unsigned threads) {
    const bool targeted = target && target != Py_None;
    const double wanted = targeted ? target_of(target) : 0;
    frame::Ref none = frame::floating(0.0);
    const double initial_balance = settings(none.get()).initial_balance;  // the other arguments checked here
    const std::int64_t high = highest_cents(initial_balance);
    if (high < 0) return {};
    Plans plans(settings, progression, threads);
    if (const std::optional<Cost> beyond = plans.beyond(high)) return *beyond;
    if (!targeted) return plans.priced(Guide(), high, Pricing::whole).first;
    return plans.priced(guide_of(plans, high, wanted), high, Pricing::whole).first;
}

frame::Ref loss_limit_for(PyObject* target_object, const SettingsWithLossLimit& settings, Progression progression,
                          unsigned threads) {
    const double target = target_of(target_object);
    frame::Ref none = frame::floating(0.0);
    const double initial_balance = settings(none.get()).initial_balance;  // the other arguments checked here
    const std::int64_t high = highest_cents(initial_balance);
    if (high < 0) return frame::Ref::borrow(Py_None);
    Plans plans(settings, progression, threads);
    if (const std::optional<Cost> beyond = plans.beyond(high)) require_within_bounds(*beyond);
    const Guide guide = guide_of(plans, high, target);
    const auto [least_cost, chosen] = plans.priced(guide, high, Pricing::to_the_bound);
    require_search_within_bounds(least_cost);
    Search& search = *chosen;

    std::map<std::int64_t, Probe> answers;
    const std::optional<std::int64_t> least = bisect(
        search, guide, high, [&](const std::vector<std::int64_t>& limits) { answers = search.solve(limits); },
        [&](std::int64_t cents) -> std::optional<bool> {
            const auto probe = answers.find(cents);
            if (probe == answers.end()) return std::nullopt;
            return won_of(probe->second) >= target;
        });
    if (!least) return frame::Ref::borrow(Py_None);
    return frame::floating(value_of(*least));
}

const char* const loss_limit_for_doc =
    "loss_limit_for(target, base_unit, initial_balance, goal, option=\"Martingale\", table_limit=None)\n"
    "--\n\n"
    "The smallest loss limit (max_loss), in whole cents and at most initial_balance,\n"
    "whose exact chance of \"Won\" (as odds() gives it) is at least target: a float, or\n"
    "None where even initial_balance does not reach it.\n\n"
    "The chance never falls as the loss limit rises (a run that wins under a tighter\n"
    "limit plays the same under a looser one), so the cents are bisected, each probe\n"
    "an exact solve (on several cores, the probes most likely next on its path beside\n"
    "it: the answer is the same on any number). target is an int or a float (or a subclass)\n"
    "in [0, 1]: TypeError for another type, ValueError outside the range (an int of any\n"
    "size); the other arguments are checked and refused as odds() checks them.\n"
    "The search is priced before its first probe (cost(..., operation=\"loss_limit_for\",\n"
    "target=target)), each probe by its own range, along the path where runs simulated\n"
    "under the whole balance's limit place its answers: beyond 1 GiB or 10 s it is refused\n"
    "with MemoryError or ValueError, naming the least it needs (its probes up to the\n"
    "bound); so is a round of probes that would carry it past 10 s.";

}  // namespace didired::odds
