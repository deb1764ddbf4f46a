// The distribution of one run: its probability mass pushed forward one bet
// at a time over the run's own states (planner.hpp tells the method).
//
// A state is what the loop keeps: the balance (its cents), the progression's
// step (which fixes the next stake) and, for the Fibonacci, the balance
// where its cycle started. Each round every state that still plays spreads
// its mass over the three classes of result with the progression's own
// arithmetic (game/martingale.hpp, game/fibonacci.hpp over DoubleMoney, the
// run's doubles); every state that stops keeps its mass as an ending, with
// its final balance, its number of bets and its outcome. The walk stops
// when the mass still playing is below 1e-15.
//
// When every stake and every hit's move is whole cents (game/cents.hpp's
// exact_credit: the rounding adds the same cents to every balance), the
// balances lie on a lattice `delta` cents apart and the masses are held in
// dense cells (cycle start, step, balance), the loop's test read by index;
// other amounts (a credit of half a cent, rounded by each balance its own
// way) hash their states. The sums of the endings carry their rounding
// errors, as an ending is reached from many states over many rounds.
#include "../frame/ref.hpp"
#include "chain.hpp"
#include "game/double_money.hpp"
#include "game/fibonacci.hpp"
#include "game/martingale.hpp"
#include "game/round2.hpp"
#include "game/run_outcomes.hpp"
#include "planner.hpp"

#include <algorithm>
#include <chrono>
#include <numeric>
#include <optional>
#include <cmath>
#include <cstdio>
#include <unordered_map>
#include <vector>

namespace didired::odds {
namespace {

// The mass left playing when the walk stops.
constexpr double mass_left = 1e-15;
constexpr unsigned most_steps = 128;  // a state's step fits 7 bits of its key

struct Step {
    double stake;
    double number_credit;    // before rounding
    double six_line_credit;  // before rounding
    LimitTest limit;
};

struct State {
    std::int64_t balance;  // cents
    std::int64_t last;     // cents: where the Fibonacci cycle started; 0 for the Martingale
    unsigned step;
};

// Open addressing, linear probing: the mass of each state of one round.
class MassTable {
public:
    void add(const State& s, double mass) {
        if ((used_.size() + 1) * 2 > slots_.size()) grow();
        const std::uint64_t a = key_of(s);
        std::size_t i = hash(a, s.last) & mask_;
        for (;;) {
            Slot& slot = slots_[i];
            if (!slot.occupied) {
                slot = Slot{a, s.last, mass, true};
                used_.push_back(static_cast<std::uint32_t>(i));
                return;
            }
            if (slot.a == a && slot.last == s.last) {
                slot.mass += mass;
                return;
            }
            i = (i + 1) & mask_;
        }
    }

    void clear() {
        for (std::uint32_t i : used_) slots_[i].occupied = false;
        used_.clear();
    }

    std::size_t size() const { return used_.size(); }
    double bytes() const { return static_cast<double>(slots_.size() * sizeof(Slot) + used_.capacity() * 4); }

    template <class F>
    void for_each(F&& f) const {
        for (std::uint32_t i : used_) {
            const Slot& slot = slots_[i];
            f(State{static_cast<std::int64_t>(slot.a) >> 7, slot.last, static_cast<unsigned>(slot.a & 127)},
              slot.mass);
        }
    }

private:
    struct Slot {
        std::uint64_t a;
        std::int64_t last;
        double mass;
        bool occupied;
    };
    static std::uint64_t key_of(const State& s) {
        return (static_cast<std::uint64_t>(s.balance) << 7) | static_cast<std::uint64_t>(s.step);
    }
    static std::size_t hash(std::uint64_t a, std::int64_t last) {
        std::uint64_t x = a ^ (static_cast<std::uint64_t>(last) * 0x9E3779B97F4A7C15ull);
        x ^= x >> 31;
        x *= 0xBF58476D1CE4E5B9ull;
        x ^= x >> 29;
        return static_cast<std::size_t>(x);
    }
    void grow() {
        std::vector<Slot> old;
        old.swap(slots_);
        const std::size_t capacity = std::max<std::size_t>(64, old.size() * 2);
        slots_.assign(capacity, Slot{0, 0, 0, false});
        mask_ = capacity - 1;
        std::vector<std::uint32_t> was;
        was.swap(used_);
        used_.reserve(capacity / 2);
        for (std::uint32_t i : was) {
            const Slot& slot = old[i];
            std::size_t j = hash(slot.a, slot.last) & mask_;
            while (slots_[j].occupied) j = (j + 1) & mask_;
            slots_[j] = slot;
            used_.push_back(static_cast<std::uint32_t>(j));
        }
    }

    std::vector<Slot> slots_;
    std::vector<std::uint32_t> used_;
    std::size_t mask_ = 0;
};

// What the walk gathers.
// A sum of many small terms, with its rounding errors carried along
// (Neumaier): an ending is reached by many states over many rounds.
struct Sum {
    double sum = 0, carried = 0;
    void add(double x) {
        const double t = sum + x;
        carried += std::fabs(sum) >= std::fabs(x) ? (sum - t) + x : (x - t) + sum;
        sum = t;
    }
    double value() const { return sum + carried; }
};

struct Endings {
    std::unordered_map<std::int64_t, Sum> final_balances;  // by cents
    std::vector<Sum> bets;                                 // by number of bets
    std::array<Sum, 4> chance{};                           // by outcome
    std::array<Sum, 4> net{};                              // by outcome: the chance times the net, summed
};

class Walk {
public:
    Walk(const RunSettings& run, Progression progression)
        : run_(run), fibonacci_(progression == Progression::fibonacci), money_(run.base_unit) {}

    Endings walk(const Cost& priced) {
        tabulate_steps();
        if (auto lattice = lattice_of()) return walk_lattice(*lattice, priced);
        return walk_hashed(priced);
    }

private:
    // ---- on a lattice: every amount whole cents, balances `delta` apart --

    struct Lattice {
        std::int64_t delta = 1;
        std::int64_t low = 0;        // the lowest balance index; a balance is start + k * delta
        std::size_t balances = 0;    // indices low .. low + balances - 1
        std::size_t starts = 1;      // cycle starts start + j * delta, j < starts (1 for the Martingale)
        std::vector<std::int64_t> stake, number, six;  // per step, in deltas: the stake, a hit's move
        std::size_t cells() const { return starts * stake.size() * balances; }
    };

    // The lattice of these amounts, when every move is whole cents and its
    // cells fit the bound; nothing otherwise.
    std::optional<Lattice> lattice_of() const {
        Lattice l;
        const std::size_t playable = steps_.size() - 1;
        std::int64_t spacing = 0;
        std::vector<std::int64_t> stake, number, six;
        for (std::size_t c = 0; c < steps_.size(); ++c) {
            const Step& step = steps_[c];
            stake.push_back(cents_of(step.stake));
            if (c == playable) break;
            if (stake[c] <= 0) return std::nullopt;
            for (double credit : {step.number_credit, step.six_line_credit}) {
                const double largest = std::fabs(run_.loss_floor) + std::fabs(run_.goal_line) + std::fabs(step.stake) +
                                       std::fabs(credit) + 1.0;
                const auto cents = didired::cents::exact_credit(credit, largest);
                if (!cents) return std::nullopt;
                (credit == step.number_credit ? number : six).push_back(*cents - stake[c]);
            }
            spacing = std::gcd(spacing, stake[c]);
            spacing = std::gcd(spacing, number[c]);
            spacing = std::gcd(spacing, six[c]);
        }
        l.delta = spacing > 0 ? spacing : 1;
        for (std::size_t c = 0; c < stake.size(); ++c) {
            l.stake.push_back(stake[c] / l.delta);
            if (c < number.size()) {
                l.number.push_back(number[c] / l.delta);
                l.six.push_back(six[c] / l.delta);
            }
        }
        // A bet never takes the balance below the loss floor (less a cent
        // of rounding); the live states lie below the goal line.
        const std::int64_t lowest = std::min(static_cast<std::int64_t>(std::floor(run_.loss_floor * 100.0)) - 2,
                                             run_.start_cents);
        l.low = floor_div(lowest - run_.start_cents, l.delta);
        const std::int64_t high = floor_div(run_.goal_cents - 1 - run_.start_cents, l.delta);
        l.balances = static_cast<std::size_t>(high - l.low + 1);
        l.starts = fibonacci_ ? static_cast<std::size_t>(high + 1) : 1;
        // Two arrays of masses, and at most as many cells again listed.
        const double bytes = static_cast<double>(l.cells()) * (2 * sizeof(double) + 2 * sizeof(std::uint64_t));
        if (!(bytes <= static_cast<double>(chain_bound)) || l.cells() >= (std::size_t{1} << 32)) return std::nullopt;
        return l;
    }

    static std::int64_t floor_div(std::int64_t a, std::int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

    Endings walk_lattice(const Lattice& l, const Cost& priced) {
        const auto began = std::chrono::steady_clock::now();
        const std::size_t depth = l.stake.size();
        // The least balance index that may play each step (the loop's own
        // test, in doubles, at the lattice's balances), and the highest
        // below the goal line.
        std::vector<std::int64_t> need(depth);
        const std::int64_t high = l.low + static_cast<std::int64_t>(l.balances) - 1;
        for (std::size_t c = 0; c < depth; ++c) {
            std::int64_t k = l.low;
            while (k <= high + 1 && !affordable(run_.start_cents + k * l.delta, steps_[c])) ++k;
            need[c] = steps_[c].limit.within ? k : high + 1;
        }
        // The endings by step and balance index, low to above the goal line
        // by the largest move, classified once the walk is over.
        std::int64_t rise = 0;
        for (std::size_t c = 0; c < l.number.size(); ++c) rise = std::max({rise, l.number[c], l.six[c]});
        const std::int64_t ended_high = high + rise;
        const std::size_t ended_width = static_cast<std::size_t>(ended_high - l.low + 1);
        std::vector<Sum> ended(depth * ended_width);
        std::vector<double> live(l.cells(), 0.0), next(l.cells(), 0.0);
        // The cells holding mass: (cycle start j, step c, balance index k - low), packed.
        std::vector<std::uint64_t> live_cells, next_cells;
        Endings ends;
        std::size_t round = 0;
        double playing = 0;
        // Where a bet leaves the mass: an ending, with its number of bets,
        // or a state that plays on.
        auto place = [&](std::int64_t k, std::size_t c, std::int64_t j, double mass) {
            if (k < need[c] || k > high) {
                ends.bets.back().add(mass);
                if (k >= l.low && k <= ended_high)
                    ended[c * ended_width + static_cast<std::size_t>(k - l.low)].add(mass);
                else
                    end(State{run_.start_cents + k * l.delta, 0, static_cast<unsigned>(c)}, mass, ends, false);
                return;
            }
            const std::size_t offset = static_cast<std::size_t>(k - l.low);
            const std::size_t cell = (static_cast<std::size_t>(j) * depth + c) * l.balances + offset;
            if (next[cell] == 0)
                next_cells.push_back((static_cast<std::uint64_t>(j) << 40) | (static_cast<std::uint64_t>(c) << 32) |
                                     offset);
            next[cell] += mass;
            playing += mass;
        };
        ends.bets.emplace_back();
        place(0, 0, 0, 1.0);
        for (;;) {
            if (playing < mass_left) break;
            std::swap(live, next);
            std::swap(live_cells, next_cells);
            next_cells.clear();
            playing = 0;
            ++round;
            ends.bets.emplace_back();  // the endings after `round` bets
            for (const std::uint64_t packed : live_cells) {
                clock_.tick();
                const std::int64_t j = static_cast<std::int64_t>(packed >> 40);
                const std::size_t c = static_cast<std::size_t>((packed >> 32) & 0xFF);
                const std::size_t offset = static_cast<std::size_t>(packed & 0xFFFFFFFFu);
                const std::size_t cell = (static_cast<std::size_t>(j) * depth + c) * l.balances + offset;
                const double mass = live[cell];
                live[cell] = 0;
                const std::int64_t k = static_cast<std::int64_t>(offset) + l.low;
                place(k - l.stake[c], c + 1, j, mass * miss_chance);
                const std::size_t back = c > 0 ? c - 1 : 0;
                for (const auto& [move, chance] :
                     {std::pair{l.number[c], number_chance}, std::pair{l.six[c], six_line_chance}}) {
                    const std::int64_t to = k + move;
                    if (!fibonacci_)
                        place(to, 0, 0, mass * chance);
                    else if (to >= j)  // back where the cycle started, or above: a new cycle
                        place(to, 0, to, mass * chance);
                    else
                        place(to, back, j, mass * chance);
                }
            }
            const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - began;
            if (spent.count() > sweep_deadline) give_up(round, next_cells.size(), spent.count(), priced);
        }
        for (std::size_t c = 0; c < depth; ++c)
            for (std::size_t i = 0; i < ended_width; ++i) {
                const Sum& mass = ended[c * ended_width + i];
                if (mass.value() > 0)
                    end(State{run_.start_cents + (l.low + static_cast<std::int64_t>(i)) * l.delta, 0,
                              static_cast<unsigned>(c)},
                        mass.value(), ends, false);
            }
        return ends;
    }

    // ---- any amounts: the states hashed ----------------------------------

    Endings walk_hashed(const Cost& priced) {
        const auto began = std::chrono::steady_clock::now();
        MassTable live, next;
        live.add(State{run_.start_cents, fibonacci_ ? run_.start_cents : 0, 0}, 1.0);
        Endings ends;
        for (std::size_t round = 0;; ++round) {
            double playing = 0;
            ends.bets.emplace_back();
            next.clear();
            live.for_each([&](const State& s, double mass) {
                clock_.tick();
                if (!plays(s)) {
                    end(s, mass, ends);
                    return;
                }
                playing += mass;
                spread(s, mass, next);
            });
            if (playing < mass_left) break;
            std::swap(live, next);
            if (live.bytes() + next.bytes() > static_cast<double>(chain_bound)) refuse_memory(round, live.size());
            const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - began;
            if (spent.count() > sweep_deadline) give_up(round, live.size(), spent.count(), priced);
        }
        return ends;
    }

    void tabulate_steps() {
        const std::int64_t highest = run_.goal_cents - 1;
        for (unsigned c = 0;; ++c) {
            if (c == most_steps || (fibonacci_ && c == fibonacci::table_size)) {
                PyErr_SetString(PyExc_SystemError, "distribution: a losing streak beyond the tabulated steps");
                throw frame::PyError();
            }
            Step step{};
            if (fibonacci_) {
                step.stake = fibonacci::stake(money_, static_cast<double>(fibonacci::multipliers[c]));
                step.number_credit = fibonacci::number_credit(money_, step.stake);
                step.six_line_credit = fibonacci::six_line_credit(money_, step.stake);
            } else {
                step.stake = c == 0 ? martingale::stake_after_hit(money_)
                                    : martingale::stake_after_miss(money_, steps_.back().stake);
                step.number_credit = martingale::number_credit(money_, c);
                step.six_line_credit =
                    martingale::six_line_credit(money_, martingale::six_line_share(money_, step.stake, c));
            }
            step.limit = limit_test(run_, step.stake);
            steps_.push_back(step);
            // A stake of nothing is never bet (the chain's cost refuses it
            // where the run would bet it): the run ends before it.
            if (!(step.stake > 0) || !affordable(highest, step) || !step.limit.within) return;
        }
    }

    bool affordable(std::int64_t cents, const Step& step) const {
        return value_of(cents) - step.stake >= run_.loss_floor;
    }

    bool plays(const State& s) const {
        const Step& step = steps_[s.step];
        return value_of(s.balance) < run_.goal_line && affordable(s.balance, step) && step.limit.within;
    }

    // An ending's mass, counted with the bets of this round unless said otherwise.
    void end(const State& s, double mass, Endings& ends, bool count_bets = true) const {
        const Step& step = steps_[s.step];
        const Expectation e = ending(run_, s.balance, step.stake, step.limit.above);
        std::size_t outcome = 0;
        while (outcome < 3 && e.v[outcome] != 1) ++outcome;
        ends.chance[outcome].add(mass);
        ends.net[outcome].add(mass * e.v[Expectation::gain]);
        ends.final_balances[s.balance].add(mass);
        if (count_bets) ends.bets.back().add(mass);
    }

    void spread(const State& s, double mass, MassTable& next) const {
        const Step& step = steps_[s.step];
        const double debited = round2(value_of(s.balance) - step.stake);
        const std::int64_t number = cents_of(round2(debited + step.number_credit));
        const std::int64_t six_line = cents_of(round2(debited + step.six_line_credit));
        next.add(State{cents_of(debited), s.last, s.step + 1}, mass * miss_chance);
        if (!fibonacci_) {
            next.add(State{number, 0, 0}, mass * number_chance);
            next.add(State{six_line, 0, 0}, mass * six_line_chance);
            return;
        }
        // A hit that comes back to where the cycle started ends it; any
        // other steps back one place (not below the first).
        const unsigned back = s.step > 0 ? s.step - 1 : 0;
        for (const auto& [to, chance] : {std::pair{number, number_chance}, std::pair{six_line, six_line_chance}}) {
            if (to >= s.last)
                next.add(State{to, to, 0}, mass * chance);
            else
                next.add(State{to, s.last, back}, mass * chance);
        }
    }

    [[noreturn]] void refuse_memory(std::size_t round, std::size_t states) const {
        frame::raise(PyExc_MemoryError,
                     "the distribution of these settings holds %zu states after %zu bets, beyond the bound of %s; "
                     "narrow the range of balances (goal and max_loss) or raise the base unit",
                     states, round, chain_bound_text);
    }

    [[noreturn]] void give_up(std::size_t round, std::size_t states, double seconds, const Cost& priced) const {
        char figures[160];
        std::snprintf(figures, sizeof figures, "%zu bets into the run, %zu states, %.3g s (the chain priced at %.3g s)",
                      round, states, seconds, priced.seconds);
        frame::raise(PyExc_ValueError,
                     "the distribution of these settings did not settle within the bound of %s: %s; narrow the "
                     "range of balances (goal and max_loss) or raise the base unit",
                     time_bound_text, figures);
    }

    const RunSettings& run_;
    bool fibonacci_;
    DoubleMoney money_;
    std::vector<Step> steps_;
    SignalClock clock_;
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

}  // namespace

frame::Ref distribution_of(const RunSettings& run, Progression progression) {
    // The chain's own cost and refusals first, as the odds have them.
    const Cost cost = progression == Progression::fibonacci ? fibonacci_cost(run) : martingale_cost(run);
    require_within_bounds(cost);
    Walk walk(run, progression);
    const Endings ends = walk.walk(cost);

    using frame::Ref;
    Ref dict = Ref::steal(PyDict_New());

    std::vector<std::int64_t> balances;
    balances.reserve(ends.final_balances.size());
    for (const auto& entry : ends.final_balances) balances.push_back(entry.first);
    std::sort(balances.begin(), balances.end());
    Ref finals = Ref::steal(PyDict_New());
    std::vector<std::pair<double, double>> nets;
    for (std::int64_t b : balances) {
        const double p = ends.final_balances.at(b).value();
        Ref key = frame::floating(value_of(b));
        Ref value = frame::floating(p);
        frame::check(PyDict_SetItem(finals.get(), key.get(), value.get()));
        nets.emplace_back(value_of(b - run.start_cents), p);
    }
    set(dict.get(), "final_balances", finals);
    set(dict.get(), "net_sd", frame::floating(standard_deviation(nets)));

    std::vector<std::pair<double, double>> bets;
    for (std::size_t n = 0; n < ends.bets.size(); ++n)
        if (ends.bets[n].value() > 0) bets.emplace_back(static_cast<double>(n), ends.bets[n].value());
    set(dict.get(), "bets_sd", frame::floating(standard_deviation(bets)));

    Ref quantiles = Ref::steal(PyDict_New());
    for (const double q : {0.5, 0.9, 0.99}) {
        // The smallest n with P(bets <= n) >= q; the last one if the
        // mass left behind keeps the sum below q.
        double sum = 0;
        std::size_t at = ends.bets.empty() ? 0 : ends.bets.size() - 1;
        for (std::size_t n = 0; n < ends.bets.size(); ++n) {
            sum += ends.bets[n].value();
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
        const double chance = ends.chance[k].value();
        Ref value = chance > 0 ? frame::floating(ends.net[k].value() / chance) : Ref::borrow(Py_None);
        set(by_outcome.get(), run_outcome_names[k], value);
    }
    set(dict.get(), "net_by_outcome", by_outcome);
    return dict;
}

const char* const distribution_doc =
    "distribution(base_unit, initial_balance, goal, max_loss, option=\"Martingale\", table_limit=None)\n"
    "--\n\n"
    "The exact distribution of one run of the Didired strategy, as a dict.\n\n"
    "The run is the one odds() describes, with the same arguments, refusals and bounds.\n"
    "Its probability is pushed forward one bet at a time over the run's states, with\n"
    "the run's own arithmetic, until the chance still playing is below 1e-15.\n\n"
    "Keys: \"final_balances\" (each final balance the run can end with, as the float\n"
    "the run holds, mapped to its chance; the chances sum to 1), \"net_sd\" and\n"
    "\"bets_sd\" (the standard deviations of the net result and of the number of bets),\n"
    "\"bets_quantiles\" ({0.5: n, 0.9: n, 0.99: n}, each the smallest n with\n"
    "P(bets <= n) >= q) and \"net_by_outcome\" (the mean net given each outcome,\n"
    "\"Won\", \"Lost\", \"Table Limit\" and \"Tied\"; None where its chance is 0).\n\n"
    "A walk beyond 1 GiB is refused with MemoryError, one still running past 10 s is\n"
    "given up with ValueError, each naming its figures; Ctrl-C ends it.";

}  // namespace didired::odds
