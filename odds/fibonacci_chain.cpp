// The Fibonacci chain of the live loop: the stake at step c is
// round(fibo[c] * (16 * base_unit), 2); a hit credits 36 * (bet_amount / 16)
// or 6 * (5 * bet_amount / 16); a hit that brings the balance back to where
// the cycle started (round(last_balance, 2)) ends the cycle, any other hit
// steps the progression back one place and holds it at step 0; a miss
// steps it on (game/fibonacci.hpp states it once; the steps here are its
// own expressions over DoubleMoney). All of it in the run's own doubles.
//
// The cycles are solved from the goal line down: a cycle starting at L
// ends at a balance of at least L, whose expectation is then known, or at L
// itself, which counts as a return: the cycle's expectation E is what it
// expects until it ends or returns, V, plus the chance r of returning
// times E, so E = V / (1 - r).
//
// Within a cycle, when every stake and credit is whole cents (any base unit
// of whole cents), the states are solved exactly in one pass, by levels.
// The level of a state (balance x, step c) is x + Y(c), Y(c) being the
// stakes of steps 0 to c - 1: a miss keeps the level (the balance falls by
// the stake the level adds), a hit at step 0 raises it (by 1.25 or 0.875
// stakes), a hit at step c >= 2 too (1.25 or 0.875 of stake c, less stake
// c - 1, at most 0.62 of stake c). Only the six-line hit at step 1 lowers it:
// by an eighth of the first stake, the lattice's spacing, onto the state at
// step 0 of the level just below. So, going down the levels, the states at
// and above a level depend on the rest of the chain through one value only,
// that of Z, the step-0 state of the next level down: each state is stored
// as v + q * Z, Z being the value at step 0 one level below its own, and
// when a level is done its own step-0 state is v + q * Z of the next level;
// the maps of the levels passed are composed, as they come, into each
// level's step-0 value in terms of the current one (a window: a composition
// whose factor has fallen below 1e-24 no longer moves and is left). The
// states of a level are solved deepest step first (a miss stays in the
// level, one step deeper). At the lowest level nothing lies below: the
// values are known, and the cycle's start reads its own.
//
// On threads the cycles are solved in a pipeline: each thread takes the
// next cycle down and walks it with states of its own, reading the values
// of the cycles above as they are made known. A cycle's hits on the next
// few cycle starts are carried as chances (deferred_cycles) and their
// values added once its walk is done, so a walk waits for a cycle above
// only from well into it, where a deep step's hits pass those starts; the
// figures are the same on any number of threads, since every solve, alone
// too, reckons each cycle that way.
//
// Other base units (a fraction of a cent, or amounts that are not whole
// cents) leave the rounding of each credit to the balance: the states of
// one cycle are then found by a breadth-first walk, hashed, and solved by
// Gauss-Seidel sweeps, deepest step first, until no value moves; only small
// chains are taken that way (the sweeps' number is not known before).
#include "../frame/ref.hpp"
#include "chain.hpp"
#include "fibonacci_steps.hpp"
#include "game/fibonacci.hpp"
#include "game/stake_refusal.hpp"
#include "workers.hpp"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <initializer_list>
#include <limits>
#include <memory>
#include <mutex>
#include <numeric>
#include <optional>
#include <queue>
#include <thread>
#include <tuple>
#include <unordered_map>
#include <vector>

namespace didired::odds {
namespace {

using Step = FibonacciStep;

// A state of a cycle, as a hash key: the balance's cents and the step.
constexpr std::int64_t key_of(std::int64_t cents, unsigned step) { return cents * 128 + step; }

// The figures the cost is made of, measured on the developer's machine
// with a margin of about a half.
constexpr double seconds_per_walked_state = 80e-9;  // a state found by the hashed walk (twice per cycle)
constexpr double seconds_per_sweep_state = 12e-9;   // a state in one Gauss-Seidel sweep
// The sweeps a hashed cycle takes grow as the square root of its range
// (from its start down to the lowest balance where it comes back to step
// 0, in cents): within 0.5 to 2 times this, from 40 to 190 sweeps, on the
// settings measured.
constexpr double sweeps_per_root_cent = 6;
// The sweeps of a cycle that never comes back to step 0 below its start:
// from 27 to 43 on the settings measured, priced at 50 (beside so few
// sweeps the walk's own share, priced per state, is larger than its price).
constexpr double least_sweeps = 50;
// The most states of the cycle that the price walks (a millisecond: a
// search prices a dozen probes, the widest first).
constexpr std::size_t reach_probe_states = std::size_t{1} << 13;
constexpr double bytes_per_walked_state = 400;      // node, hashes, values, sweep record, last cycle's values
constexpr double seconds_per_byte = 1e-9;           // the memory's first touch, and its reading from afar
// A pipelined solve: the least time alone worth its threads, and the share
// of the threads' time spent on the walks (the rest waits for cycles
// above); a thread's start is seconds_per_thread_start (workers.hpp).
constexpr double pipeline_least_seconds = 5e-3;
constexpr double pipeline_efficiency = 0.8;

// The cycle starts just above a cycle whose hits are carried as chances
// (measured on 38,400 units of range: with 2, 3, 4 and 6 the solve alone
// took 0.92, 1, 1.06 and 1.1 of the time; on 8 threads 1.24, 1, 0.95 and 1.1).
inline constexpr std::int64_t deferred_cycles = 3;

// A level walked, beside its live states (its step-0 value, the window's
// compositions).
constexpr double seconds_per_level = 12e-9;
// The levels below a cycle's start its walk visits: the start's share in
// the level k below is about (miss chance * six-line chance)^k, and the
// walk ends where that share of level 1 falls below 1e-24.
inline const std::int64_t window_levels =
    static_cast<std::int64_t>(std::ceil(-24.0 / std::log10(miss_chance * six_line_chance)));

// What a solve by levels carries: the Expectation's components it reads
// (every one, or the chance of "Won" alone where only that is read) and,
// last, the chance of a return to the cycle's start. Each component is
// reckoned by the same operations in the same order whichever others are
// carried, so the chance of "Won" is the same to the last bit either way.
template <std::size_t... components>
struct Components {
    static constexpr std::array<std::size_t, sizeof...(components)> read = {components...};
    // A live state solved: a share of its own and one per value carried,
    // the components, the return's chance and the deferred cycles'.
    static constexpr double seconds_per_state = 8.5e-9 + 2.5e-9 * static_cast<double>(read.size() + 1 + deferred_cycles);
};
using EveryComponent = Components<Expectation::won, Expectation::lost, Expectation::table_limit, Expectation::tied,
                                  Expectation::spins, Expectation::staked, Expectation::gain>;
using GoalOnly = Components<Expectation::won>;

// The cycles' values as the threads of a pipelined solve make them known:
// the cycles are taken from the top down, one at a time by each thread,
// and made known in that order, so that a cycle reads the value of one
// above it only once it is there (it needs them only from a few thousand
// levels into its walk, so the threads' cycles overlap).
class Published {
public:
    explicit Published(std::int64_t cycles) : next_(cycles - 1), known_from_(cycles) {}
    // The next cycle to solve; negative when none is left.
    std::int64_t take() { return next_.fetch_sub(1, std::memory_order_relaxed); }
    // Every cycle from this one up is known.
    std::int64_t known_from() const { return known_from_.load(std::memory_order_acquire); }
    void make_known(std::int64_t cycle) {
        {
            const std::lock_guard lock(mutex_);
            known_from_.store(cycle, std::memory_order_release);
        }
        changed_.notify_all();
    }
    // A thread of the solve failed: the others leave instead of waiting.
    void abandon() {
        {
            const std::lock_guard lock(mutex_);
            abandoned_.store(true, std::memory_order_relaxed);
        }
        changed_.notify_all();
    }
    bool abandoned() const { return abandoned_.load(std::memory_order_relaxed); }
    // Sleeps until a cycle is made known after `seen` or the solve is
    // abandoned, a millisecond at most (so that the signals are answered).
    void wait_after(std::int64_t seen) {
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, std::chrono::milliseconds(1), [&] { return known_from() != seen || abandoned(); });
    }

private:
    std::atomic<std::int64_t> next_, known_from_;
    std::atomic<bool> abandoned_{false};
    std::mutex mutex_;
    std::condition_variable changed_;
};

// A thread leaving a pipelined solve that was abandoned.
struct Abandoned {};


template <class Carried>
struct Carry {
    // The components, the return's chance, the chances of the deferred cycles.
    static constexpr std::size_t width = Carried::read.size() + 1 + deferred_cycles;
    static constexpr std::size_t returned = Carried::read.size();
    // v + q * Z.
    struct Affine {
        std::array<double, width> v{};
        double q = 0;
    };
    struct Pending {
        std::array<double, width> a;  // a + b * Z(this level) + back * Z(the level below)
        double b, back;
    };
    // Each state's value by step and distance below the cycle's start, each
    // level's step-0 value, the level being solved.
    std::vector<std::vector<Affine>> reps;
    std::vector<Affine> zs;
    std::vector<Pending> pending;
    std::vector<std::int64_t> below;  // the states below the cycle's start, by step
    SignalClock clock;
    // In a pipelined solve, the cycles known so far (the cycles from
    // known_from up, as last seen); alone, every cycle above is known.
    Published* published = nullptr;
    std::int64_t known_from = 0;

    // Waits until the cycle of this index is known: a few turns of the
    // others first (it is often a moment away), then asleep, leaving the
    // core to the thread it waits for on a loaded machine; the signals
    // answered meanwhile.
    void await(std::int64_t index) {
        constexpr int turns = 64;
        for (int turn = 0; (known_from = published->known_from()) > index; ++turn) {
            if (published->abandoned()) throw Abandoned{};
            if (turn < turns) {
                clock.tick();
                std::this_thread::yield();
            } else {
                published->wait_after(known_from);
                check_signals();
            }
        }
    }

    static void add(std::array<double, width>& a, double weight, const Expectation& e) {
        for (std::size_t i = 0; i < returned; ++i) a[i] += weight * e.v[Carried::read[i]];
    }
    // The same sum for a run's end, whose expectation is 1 at its outcome
    // and the gain: the components it leaves at 0 add nothing.
    static void add(std::array<double, width>& a, double weight, const End& e) {
        for (std::size_t i = 0; i < returned; ++i) {
            if (Carried::read[i] == e.outcome) a[i] += weight;
            else if (Carried::read[i] == Expectation::gain) a[i] += weight * e.gain;
        }
    }
};

// The chain by levels: every amount in whole cents, balances `delta` apart.
struct Layout {
    std::int64_t delta = 1;
    unsigned depth = 0;  // the steps any balance below the goal line may play: 0 to depth - 1
    std::vector<std::int64_t> stake;          // per step, 0 to depth, cents
    std::vector<std::int64_t> number, six;    // per step below depth: the balance's move on a hit, cents
    std::vector<std::int64_t> floor;          // per step below depth: the least balance that may play it
    std::vector<std::int64_t> rise;           // per step below depth: Y(c) / delta
    // The same moves in steps of delta: a stake, a hit's move.
    std::vector<std::int64_t> stake_steps, number_steps, six_steps;
};

std::int64_t floor_div(std::int64_t a, std::int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// sum of max(0, k + m) for k = 0 .. count - 1
double ramp_sum(std::int64_t count, std::int64_t m) {
    const std::int64_t first_k = std::max<std::int64_t>(0, -m);
    if (first_k >= count) return 0;
    const double n = static_cast<double>(count - first_k);
    return n * (static_cast<double>(first_k + m) + static_cast<double>(count - 1 + m)) / 2;
}

// The states a price's walk has found, as keys (key_of): a table of its
// own of twice their most, probed in turn, so that a walk of a few thousand
// states takes one allocation rather than one per state.
class StateSet {
public:
    explicit StateSet(std::size_t most) {
        while (slots_ < 2 * most) slots_ *= 2;
        keys_.assign(slots_, empty);
    }

    // Whether the key was not there before.
    bool insert(std::int64_t key) {
        return insert_if(key, [] { return true; });
    }
    // The same, the key added only where `admitted()` says so (asked only
    // of a key not there).
    template <class Admitted>
    bool insert_if(std::int64_t key, Admitted&& admitted) {
        for (std::size_t at = slot_of(key);; at = (at + 1) & (slots_ - 1)) {
            if (keys_[at] == key) return false;
            if (keys_[at] == empty) {
                if (!admitted()) return false;
                keys_[at] = key;
                return true;
            }
        }
    }

private:
    // No state's key: its cents would lie far below any balance.
    static constexpr std::int64_t empty = std::numeric_limits<std::int64_t>::min();

    std::size_t slot_of(std::int64_t key) const {
        return static_cast<std::size_t>((static_cast<std::uint64_t>(key) * 0x9E3779B97F4A7C15ull) >> 32) &
               (slots_ - 1);
    }

    std::size_t slots_ = 16;
    std::vector<std::int64_t> keys_;
};

// The places in a walk's own list of the states it has found, by their
// keys (key_of), which the list holds: a table of places probed in turn,
// as StateSet's, grown by doubling.
class StateIndex {
public:
    StateIndex() : places_(slots_, empty) {}

    // The place of the key in `listed` (whose entries have a `key`), and
    // whether it was not there (it then goes at `place`).
    template <class Listed>
    std::pair<std::uint32_t, bool> insert(std::int64_t key, std::uint32_t place, const Listed& listed) {
        if (2 * (used_ + 1) > slots_) grow(listed);
        for (std::size_t at = slot_of(key);; at = (at + 1) & (slots_ - 1)) {
            if (places_[at] == empty) {
                places_[at] = place;
                ++used_;
                return {place, true};
            }
            if (listed[places_[at]].key == key) return {places_[at], false};
        }
    }

private:
    static constexpr std::uint32_t empty = std::numeric_limits<std::uint32_t>::max();

    std::size_t slot_of(std::int64_t key) const {
        return static_cast<std::size_t>((static_cast<std::uint64_t>(key) * 0x9E3779B97F4A7C15ull) >> 32) &
               (slots_ - 1);
    }
    template <class Listed>
    void grow(const Listed& listed) {
        std::vector<std::uint32_t> places(2 * slots_, empty);
        places.swap(places_);
        slots_ *= 2;
        for (const std::uint32_t place : places) {
            if (place == empty) continue;
            std::size_t at = slot_of(listed[place].key);
            while (places_[at] != empty) at = (at + 1) & (slots_ - 1);
            places_[at] = place;
        }
    }

    std::size_t slots_ = std::size_t{1} << 14, used_ = 0;
    std::vector<std::uint32_t> places_;
};

// The states of cycles that start ever higher (cycle_states() of each), in
// a few operations each: the least balances sorted, those below the start
// counted with their sum. Each term is a whole number of cents, so the sum
// is exact in any order, the same double as cycle_states() gives.
class RisingCycleStates {
public:
    explicit RisingCycleStates(std::vector<std::int64_t> least) : least_(std::move(least)) {
        std::sort(least_.begin(), least_.end());
    }

    // Of a cycle that starts at `cycle`, no lower than the last asked.
    double operator()(std::int64_t cycle) {
        while (below_ < least_.size() && least_[below_] < cycle) sum_ += least_[below_++];
        return 1 + static_cast<double>(static_cast<std::int64_t>(below_) * cycle - sum_);
    }

private:
    std::vector<std::int64_t> least_;
    std::size_t below_ = 0;  // the least balances below the last start
    std::int64_t sum_ = 0;   // their sum
};

class FibonacciChain final : public ReadySolve {
public:
    explicit FibonacciChain(const RunSettings& run) : run_(run) {}

    // The run's end when it places no bet; otherwise the steps tabulated,
    // the layout found, and nothing.
    std::optional<Expectation> prepare() {
        const std::int64_t start = run_.start_cents;
        if (start >= run_.goal_cents) return won_at(run_, start);
        tabulate_first_step();
        const Step& first = steps_[0];
        if (!playable(start, 0)) return ending(run_, start, first.stake, first.limit.above);
        if (!(first.stake > 0)) refuse_first_stake(first.stake);
        tabulate_steps();
        lowest_ = std::min(static_cast<std::int64_t>(std::floor(run_.loss_floor * 100.0)) - 2, start);
        layout_ = regular_layout();
        return std::nullopt;
    }

    Cost cost() const override { return layout_ ? level_cost<EveryComponent>(*layout_) : walk_cost(); }
    Cost goal_cost() const override { return layout_ ? level_cost<GoalOnly>(*layout_) : walk_cost(); }

    bool solves_goal_alone() const override { return layout_.has_value(); }

    // By levels, the full solve in a pipeline of threads, each solving a
    // cycle of its own (taken from the top down) with its own states: the
    // number of threads, up to as many as the cycles' overlap keeps busy,
    // that its price says is fastest, within the memory bound (one when the
    // solve is too short to pay for their start or their memory's touch).
    unsigned pipeline_for(unsigned threads) const { return pipeline_for(threads, cost()); }
    // The same for a solve that costs `alone` on one thread.
    unsigned pipeline_for(unsigned threads, const Cost& alone) const {
        if (!layout_ || threads < 2) return 1;
        if (alone.seconds < pipeline_least_seconds) return 1;
        const double busy = std::min(std::ceil(overlap(*layout_)) + 1, static_cast<double>(cycles(*layout_)));
        const auto most = static_cast<unsigned>(std::min<double>(threads, busy));
        unsigned best = 1;
        double fastest = alone.seconds;
        for (unsigned n = 2; n <= most; ++n) {
            const Cost on = pipeline_cost(alone, n);
            if (on.bytes > static_cast<double>(chain_bound)) break;
            if (on.seconds < fastest) {
                best = n;
                fastest = on.seconds;
            }
        }
        return best;
    }

    Cost cost_on(unsigned threads) const override {
        const unsigned pipeline = pipeline_for(threads);
        return pipeline == 1 ? cost() : pipeline_cost(cost(), pipeline);
    }

    Expectation solve_on(unsigned threads) override {
        const unsigned pipeline = pipeline_for(threads);
        if (pipeline == 1) return solve(false);
        return solve_in_pipeline<EveryComponent>(pipeline, threads);
    }

    // The chance of "Won" alone in the same pipeline.
    Cost goal_cost_on(unsigned threads) const override {
        if (!layout_) return goal_cost();
        const Cost alone = goal_cost();
        const unsigned pipeline = pipeline_for(threads, alone);
        return pipeline == 1 ? alone : pipeline_cost(alone, pipeline);
    }

    Expectation solve_goal_on(unsigned threads) override {
        const unsigned pipeline = pipeline_for(threads, goal_cost());
        if (pipeline == 1) return solve(true);
        return solve_in_pipeline<GoalOnly>(pipeline, threads);
    }

    template <class Carried>
    Expectation solve_in_pipeline(unsigned pipeline, unsigned threads) {
        const Layout& l = *layout_;
        cycle_values_.assign(static_cast<std::size_t>(cycles(l)), Expectation{});
        Published line(cycles(l));
        run_items(pipeline, threads, [&](std::size_t) { solve_levels_in<Carried>(l, line); });
        return cycle_values_[0];
    }

    // The solve on a pipeline of n threads: each holds the states of one
    // cycle, the cycles' values are shared; the walks of the solve alone
    // shared among the threads the overlap keeps busy (measured: 3.8 times
    // faster on 4, 5.8 on 8, where the overlap is 6.7), the memory of all
    // touched (the page faults of threads beside each other do not go
    // faster than one thread's), and the threads' start.
    Cost pipeline_cost(const Cost& alone, unsigned n) const {
        const Layout& l = *layout_;
        const double values = static_cast<double>(cycles(l)) * sizeof(Expectation);
        const double walks = alone.seconds - alone.bytes * seconds_per_byte;
        Cost cost = alone;
        cost.bytes = (alone.bytes - values) * n + values;
        cost.seconds = walks / std::min<double>(n, overlap(l)) / pipeline_efficiency + cost.bytes * seconds_per_byte +
                       n * seconds_per_thread_start;
        return cost;
    }

    // How many cycles the walks can overlap: a cycle needs the value of the
    // first cycle above it that is not deferred only for the live states
    // of the levels from the first that reads it down, a share f of its
    // walk, so deferred_cycles + 1 cycles' worth of walk may run beside
    // one (reckoned on the top cycle, the longest).
    double overlap(const Layout& l) const {
        const std::int64_t top = run_.start_cents + (cycles(l) - 1) * l.delta;
        // The live states of step c: j from least(c) to most(c), at levels j - rise[c].
        auto least = [](unsigned c) -> std::int64_t { return c == 0 ? 0 : 1; };
        auto most = [&](unsigned c) { return std::min(nodes_below(l, top, c), l.rise[c] + 1); };
        std::int64_t first_read = std::numeric_limits<std::int64_t>::max();  // the level
        for (unsigned c = 0; c < l.depth; ++c)
            for (std::int64_t steps : {l.number_steps[c], l.six_steps[c]}) {
                const std::int64_t j = steps - (deferred_cycles + 1);
                if (j >= least(c) && j <= most(c)) first_read = std::min(first_read, j - l.rise[c]);
            }
        double all = 0, after = 0;
        for (unsigned c = 0; c < l.depth; ++c) {
            const std::int64_t live = std::max<std::int64_t>(0, most(c) - least(c) + 1);
            all += static_cast<double>(live);
            if (first_read == std::numeric_limits<std::int64_t>::max()) continue;
            const std::int64_t from = std::max(least(c), first_read + l.rise[c]);
            after += static_cast<double>(std::max<std::int64_t>(0, most(c) - from + 1));
        }
        if (!(after > 0)) return std::numeric_limits<double>::infinity();
        return static_cast<double>(deferred_cycles + 1) * all / after;
    }

    Expectation solve(bool goal_only) override {
        cost_ = cost();
        began_ = SolveClock();
        if (!layout_) return solve_by_sweeps();
        return goal_only ? solve_by_levels<GoalOnly>(*layout_) : solve_by_levels<EveryComponent>(*layout_);
    }

    // The layout by levels and the steps, for the planner; nothing when
    // these amounts are solved by sweeps.
    std::optional<FibonacciLattice> lattice() const {
        if (!layout_) return std::nullopt;
        FibonacciLattice l{layout_->delta, layout_->depth, layout_->stake, layout_->number, layout_->six,
                           layout_->floor, layout_->rise, {}, {}};
        for (const Step& s : steps_) {
            l.stake_value.push_back(s.stake);
            l.limit.push_back(s.limit);
        }
        return l;
    }

private:
    // ---- the steps -------------------------------------------------------

    // The stake and credits of step c, by the Fibonacci's own unit on the run's doubles.
    Step step_at(unsigned c) const { return fibonacci_step(run_, c); }

    void tabulate_first_step() { steps_.push_back(step_at(0)); }

    // Up to the first step that no balance below the goal line may play.
    void tabulate_steps() {
        while (playable(run_.goal_cents - 1, static_cast<unsigned>(steps_.size() - 1))) {
            if (steps_.size() == fibonacci::table_size)
                frame::raise(PyExc_ValueError,
                             "a losing streak of this run could reach position %u of the Fibonacci table, which "
                             "ends at position %u (the live run fails there); narrow max_loss",
                             fibonacci::table_size, fibonacci::table_size - 1);
            steps_.push_back(step_at(static_cast<unsigned>(steps_.size())));
        }
    }

    // The loop test at a balance below the goal line.
    bool playable(std::int64_t cents, unsigned step) const { return fibonacci_playable(run_, cents, steps_[step]); }

    [[noreturn]] void refuse_first_stake(double stake) const {
        // The stake as the interpreter holds it: an int for an int base unit.
        frame::Ref value = PyLong_Check(run_.base_unit_object) ? frame::Ref::steal(PyLong_FromDouble(stake))
                                                               : frame::floating(stake);
        refuse_stake(run_.base_unit_object, value.get());
    }

    // ---- by levels -------------------------------------------------------

    // The credit in whole cents when round(balance + credit, 2) adds exactly
    // that to every balance the run can hold (the balance is within half an
    // ulp of its cents, the sum is rounded once: both errors stay below this
    // distance to a half cent).
    std::optional<std::int64_t> credit_cents(double credit, double stake) const {
        const double largest =
            std::fabs(run_.loss_floor) + std::fabs(run_.goal_line) + std::fabs(stake) + std::fabs(credit) + 1.0;
        return didired::cents::exact_credit(credit, largest);
    }

    // The layout by levels, or nothing when these amounts do not have it.
    std::optional<Layout> regular_layout() const {
        Layout l;
        l.depth = static_cast<unsigned>(steps_.size() - 1);
        for (const Step& s : steps_) l.stake.push_back(cents_of(s.stake));
        for (unsigned c = 0; c < l.depth; ++c) {
            const Step& s = steps_[c];
            const auto number = credit_cents(s.number_credit, s.stake);
            const auto six = credit_cents(s.six_line_credit, s.stake);
            if (!number || !six || l.stake[c] <= 0) return std::nullopt;
            l.number.push_back(*number - l.stake[c]);
            l.six.push_back(*six - l.stake[c]);
            const double stake = s.stake;
            l.floor.push_back(didired::cents::least(
                static_cast<std::int64_t>(std::floor((run_.loss_floor + stake) * 100.0)),
                [&](std::int64_t n) { return value_of(n) - stake >= run_.loss_floor; }));
        }
        // Every hit raises the level but the ones at step 1, which may lower
        // it, all by the same amount.
        std::int64_t back = 0, spacing = 0;
        for (unsigned c = 0; c < l.depth; ++c)
            for (std::int64_t move : {l.number[c], l.six[c]}) {
                spacing = std::gcd(spacing, move);
                const std::int64_t rise = c == 0 ? move : move - l.stake[c - 1];
                if (rise > 0) continue;
                if (c != 1 || rise == 0 || (back != 0 && back != -rise)) return std::nullopt;
                back = -rise;
            }
        for (unsigned c = 0; c < l.depth; ++c) spacing = std::gcd(spacing, l.stake[c]);
        if (back != 0) {
            // Then the balances must lie on its lattice, so that it is one level.
            if (spacing % back != 0) return std::nullopt;
            spacing = back;
        }
        l.delta = spacing > 0 ? spacing : 1;
        l.rise.push_back(0);
        for (unsigned c = 1; c < l.depth; ++c) l.rise.push_back(l.rise[c - 1] + l.stake[c - 1] / l.delta);
        for (unsigned c = 0; c < l.depth; ++c) {
            l.stake_steps.push_back(l.stake[c] / l.delta);
            l.number_steps.push_back(l.number[c] / l.delta);
            l.six_steps.push_back(l.six[c] / l.delta);
        }
        return l;
    }

    std::int64_t cycles(const Layout& l) const { return (run_.goal_cents - 1 - run_.start_cents) / l.delta + 1; }

    // The states of step c below a cycle start L: j = 1 .. nodes_below (step 0 also j = 0).
    static std::int64_t nodes_below(const Layout& l, std::int64_t cycle, unsigned c) {
        return std::max<std::int64_t>(0, floor_div(cycle - l.floor[c], l.delta));
    }
    static std::int64_t top_level(const Layout& l) { return l.depth > 1 ? 1 - l.rise[l.depth - 1] : 0; }

    // By levels the work follows the live states a cycle's walk visits:
    // from the top level down to where the start no longer moves (the
    // window passes level 1) or to the floor. Below the start a level is
    // reached only by the six-line hit at step 1, so the start's share in
    // a level k below falls as (miss * six-line chance)^k and the walk ends
    // window_levels below the start, whatever the settings; above it, the
    // deep steps of the cycle's levels (up to rise[depth - 1]) are walked.
    template <class Carried>
    Cost level_cost(const Layout& l) const {
        const std::int64_t n = cycles(l);
        const std::int64_t top = run_.start_cents + (n - 1) * l.delta;
        Cost cost;
        for (unsigned c = 0; c < l.depth; ++c) cost.states += static_cast<double>(nodes_below(l, top, c) + 1);
        const double levels_of_top = static_cast<double>(nodes_below(l, top, 0) - top_level(l) + 1);
        // Per cycle k, the states of step c walked: j from least(c) to
        // min(below_k[c], window_levels + rise[c]), below_k[c] = max(0, k + m[c]).
        auto walked = [&](std::int64_t m, std::int64_t most) {
            return ramp_sum(n, m) - ramp_sum(n, m - most);
        };
        double live = 0;
        for (unsigned c = 0; c < l.depth; ++c) {
            const std::int64_t m = floor_div(run_.start_cents - l.floor[c], l.delta);
            live += walked(m, window_levels + l.rise[c]) + (c == 0 ? static_cast<double>(n) : 0.0);
        }
        const double levels = static_cast<double>(n) * static_cast<double>(1 - top_level(l)) +
                              walked(floor_div(run_.start_cents - l.floor[0], l.delta), window_levels);
        cost.bytes = (cost.states + levels_of_top) * sizeof(typename Carry<Carried>::Affine) +
                     static_cast<double>(n) * sizeof(Expectation) + l.depth * 256.0;
        cost.seconds = live * Carried::seconds_per_state + levels * seconds_per_level +
                       cost.bytes * seconds_per_byte;
        return cost;
    }

    template <class Carried>
    Expectation solve_by_levels(const Layout& l) {
        cycle_values_.assign(static_cast<std::size_t>(cycles(l)), Expectation{});
        solve_levels<Carried>(l);
        return cycle_values_[0];
    }

    // The components carried of every cycle's value, into cycle_values_
    // (the solves of other components may run beside it: each reads and
    // writes its own).
    template <class Carried>
    Carry<Carried> carry_for(const Layout& l) const {
        const std::int64_t top = run_.start_cents + (cycles(l) - 1) * l.delta;
        Carry<Carried> carry;
        carry.reps.resize(l.depth);
        for (unsigned c = 0; c < l.depth; ++c)
            carry.reps[c].resize(static_cast<std::size_t>(nodes_below(l, top, c) + 1));
        carry.zs.resize(static_cast<std::size_t>(nodes_below(l, top, 0) - top_level(l) + 1));
        carry.pending.resize(l.depth);
        return carry;
    }

    template <class Carried>
    void keep(std::int64_t k, const Expectation& value) {
        Expectation& into = cycle_values_[static_cast<std::size_t>(k)];
        for (std::size_t component : Carried::read) into.v[component] = value.v[component];
    }

    // The components carried of every cycle's value, into cycle_values_,
    // one cycle after another from the top down.
    template <class Carried>
    void solve_levels(const Layout& l) {
        Carry<Carried> carry = carry_for<Carried>(l);
        for (std::int64_t k = cycles(l) - 1; k >= 0; --k)
            keep<Carried>(k, solve_cycle(l, run_.start_cents + k * l.delta, carry));
    }

    // The same as one of the threads of a pipeline: the cycles it takes,
    // each made known once every one above it is (the cycles' values are
    // those of the solve alone, whatever thread solves them).
    template <class Carried>
    void solve_levels_in(const Layout& l, Published& line) {
        struct Leaving {
            Published& line;
            bool done = false;
            ~Leaving() {
                if (!done) line.abandon();
            }
        } leaving{line};
        Carry<Carried> carry = carry_for<Carried>(l);
        carry.published = &line;
        carry.known_from = cycles(l);
        try {
            for (std::int64_t k = line.take(); k >= 0; k = line.take()) {
                keep<Carried>(k, solve_cycle(l, run_.start_cents + k * l.delta, carry));
                carry.await(k + 1);
                line.make_known(k);
            }
        } catch (const Abandoned&) {
            // Another thread's error is the one told.
        }
        leaving.done = true;
    }

    template <class Carried>
    Expectation solve_cycle(const Layout& l, std::int64_t cycle, Carry<Carried>& carry) {
        using C = Carry<Carried>;
        constexpr std::size_t width = C::width, returned = C::returned;
        auto& reps = carry.reps;
        auto& zs = carry.zs;
        auto& pending = carry.pending;
        const std::int64_t d = l.delta;
        std::vector<std::int64_t>& below = carry.below;
        below.assign(l.depth, 0);
        for (unsigned c = 0; c < l.depth; ++c) below[c] = nodes_below(l, cycle, c);
        const std::int64_t t_min = top_level(l), t_max = below[0];
        const std::int64_t index = (cycle - run_.start_cents) / d;  // this cycle's, in cycle_values_
        std::int64_t window = t_min;  // the first level whose step-0 value still moves
        // The live steps of a level, deepest first: a state (c, j = t +
        // rise[c]) is live when j >= 1 (j >= 0 at step 0) and j <= below[c].
        // rise grows with the step and below falls, so the live steps are
        // one run of steps, first..last, and both ends only fall as the
        // levels go down.
        const auto depth = static_cast<int>(l.depth);
        int first = depth, last = depth - 1;
        auto reaches = [&](int c, std::int64_t t) { return t + l.rise[static_cast<unsigned>(c)] >= (c == 0 ? 0 : 1); };
        auto within = [&](int c, std::int64_t t) {
            return t + l.rise[static_cast<unsigned>(c)] <= below[static_cast<unsigned>(c)];
        };
        for (std::int64_t t = t_min; t <= t_max; ++t) {
            while (first > 0 && reaches(first - 1, t)) --first;
            while (last >= 0 && !within(last, t)) --last;
            for (int live = last; live >= first; --live) {
                const auto c = static_cast<unsigned>(live);
                const std::int64_t j = t + l.rise[c];
                carry.clock.tick();
                typename C::Pending& p = pending[c];
                std::array<double, width>& a = p.a;
                for (std::size_t i = 0; i < returned; ++i)
                    a[i] = Carried::read[i] == Expectation::spins    ? 1.0
                           : Carried::read[i] == Expectation::staked ? steps_[c].stake
                                                                     : 0.0;
                for (std::size_t i = returned; i < width; ++i) a[i] = 0;
                double& b = p.b;
                double& back = p.back;
                b = back = 0;
                const std::int64_t x = cycle - j * d;
                // A miss: one step deeper, the same level.
                if (c + 1 < l.depth && j + l.stake_steps[c] <= below[c + 1]) {
                    const typename C::Pending& deeper = pending[c + 1];
                    for (std::size_t i = 0; i < width; ++i) a[i] += miss_chance * deeper.a[i];
                    b += miss_chance * deeper.b;
                    back += miss_chance * deeper.back;
                } else {
                    const Step& next = steps_[c + 1];
                    C::add(a, miss_chance, end_of(run_, x - l.stake[c], next.stake, next.limit.above));
                }
                // The hits.
                const unsigned held = c > 0 ? c - 1 : 0;
                for (const auto& [steps, chance] :
                     {std::pair{l.number_steps[c], number_chance}, std::pair{l.six_steps[c], six_line_chance}}) {
                    const std::int64_t j2 = j - steps;  // below the cycle's start, where the hit lands
                    if (j2 <= 0) {
                        if (j2 == 0) a[returned] += chance;
                        else if (const std::int64_t to = x + steps * d; to >= run_.goal_cents) C::add(a, chance, won_end(run_, to));
                        else if (-j2 <= deferred_cycles) a[returned + static_cast<std::size_t>(-j2)] += chance;
                        else {
                            if (index - j2 < carry.known_from) [[unlikely]]
                                carry.await(index - j2);
                            C::add(a, chance, cycle_values_[static_cast<std::size_t>(index - j2)]);
                        }
                        continue;
                    }
                    if (j2 > below[held]) {
                        const Step& s = steps_[held];
                        C::add(a, chance, end_of(run_, x + steps * d, s.stake, s.limit.above));
                        continue;
                    }
                    const std::int64_t t2 = j2 - l.rise[held];
                    if (t2 < t) {
                        const typename C::Affine& r = reps[held][static_cast<std::size_t>(j2)];
                        if (t2 + 1 == t) {
                            for (std::size_t i = 0; i < width; ++i) a[i] += chance * r.v[i];
                            b += chance * r.q;
                        } else {
                            const typename C::Affine& z = zs[static_cast<std::size_t>(t2 + 1 - t_min)];
                            for (std::size_t i = 0; i < width; ++i) a[i] += chance * (r.v[i] + r.q * z.v[i]);
                            b += chance * r.q * z.q;
                        }
                    } else if (t2 == t + 1 && held == 0) {
                        back += chance;
                    } else {
                        refuse_in_solve(PyExc_SystemError, "odds: a Fibonacci state out of its level's order");
                    }
                }
            }
            // The level's step-0 value in terms of the next level's.
            typename C::Affine z;
            if (first == 0 && last >= 0) {
                const typename C::Pending& p = pending[0];
                const double keep = 1.0 / (1.0 - p.b);
                for (std::size_t i = 0; i < width; ++i) z.v[i] = p.a[i] * keep;
                z.q = p.back * keep;
            }
            for (int live = first; live <= last; ++live) {
                const auto c = static_cast<unsigned>(live);
                const typename C::Pending& p = pending[c];
                typename C::Affine& r = reps[c][static_cast<std::size_t>(t + l.rise[c])];
                for (std::size_t i = 0; i < width; ++i) r.v[i] = p.a[i] + p.b * z.v[i];
                r.q = p.b * z.q + p.back;
            }
            for (std::int64_t k = window; k < t; ++k) {
                typename C::Affine& above = zs[static_cast<std::size_t>(k - t_min)];
                for (std::size_t i = 0; i < width; ++i) above.v[i] += above.q * z.v[i];
                above.q *= z.q;
            }
            zs[static_cast<std::size_t>(t - t_min)] = z;
            while (window <= t && zs[static_cast<std::size_t>(window - t_min)].q <= 1e-24) {
                zs[static_cast<std::size_t>(window - t_min)].q = 0;
                ++window;
            }
            // Level 1's step-0 value, which the start reads, no longer moves:
            // the levels below cannot change the start.
            if (window > 1) break;
        }
        // The start, at level 0, in terms of level 1's step-0 value, now known.
        const typename C::Affine& start = reps[0][0];
        std::array<double, width> e = start.v;
        if (t_max >= 1) {
            const typename C::Affine& z = zs[static_cast<std::size_t>(1 - t_min)];
            for (std::size_t i = 0; i < width; ++i) e[i] += start.q * z.v[i];
        }
        Expectation value;
        // The deferred cycles' values (below the goal line: those above it are won at once).
        const std::int64_t known = std::min(deferred_cycles, cycles(l) - 1 - index);
        if (known > 0 && index + 1 < carry.known_from) carry.await(index + 1);
        for (std::int64_t m = 1; m <= known; ++m) {
            const Expectation& above = cycle_values_[static_cast<std::size_t>(index + m)];
            const double chance = e[returned + static_cast<std::size_t>(m)];
            for (std::size_t i = 0; i < returned; ++i) e[i] += chance * above.v[Carried::read[i]];
        }
        const double keep = 1.0 / (1.0 - e[returned]);
        for (std::size_t i = 0; i < returned; ++i) value.v[Carried::read[i]] = e[i] * keep;
        return value;
    }

    // ---- by sweeps -------------------------------------------------------

    // A state the solve sweeps: a bet is placed there.
    struct Node {
        std::int64_t cents;
        unsigned step;
        std::int32_t slot;   // its expectation's index in values_
        std::int32_t to[3];  // number hit, six-line hit, miss: indices into values_
        double stay;         // the chance of a spin that comes back to the node itself
    };
    struct Sweep {
        std::int32_t slot;
        std::int32_t to[3];
        double weight[3];
        double spins, staked;
    };

    // The least balance, in cents, that may play each step but the last
    // (whose stake no balance below the goal line may play).
    std::vector<std::int64_t> least_playing() const {
        std::vector<std::int64_t> least;
        for (std::size_t c = 0; c + 1 < steps_.size(); ++c)
            least.push_back(static_cast<std::int64_t>(std::ceil((run_.loss_floor + steps_[c].stake) * 100.0)));
        return least;
    }

    // The states of the cycle that starts at `cycle`: at each step that a
    // balance below the goal line may play, the balances from the least
    // that may play it (`least`, as least_playing() gives it) up to the
    // cycle's start.
    static double cycle_states(std::int64_t cycle, const std::vector<std::int64_t>& least) {
        double states = 1;
        for (const std::int64_t l : least) states += static_cast<double>(std::max<std::int64_t>(0, cycle - l));
        return states;
    }

    // What the walk of one cycle reaches: its states, and how far below
    // its start the lowest of them at step 0 lies (cents).
    struct Reach {
        double states;
        std::int64_t depth;
    };
    // The walk of the cycle that starts at `cycle`, as build_cycle walks
    // it, counting its states only; nothing when it holds more than `most`.
    // A walk reads the loss floor only in its tests of which states play,
    // so one already taken on this thread (the probes of a search differ in
    // their floor alone) is taken again for any floor that every such test
    // answers as it did.
    std::optional<Reach> reach_of(std::int64_t cycle, std::size_t most) const {
        if (const KnownReach* known = known_reach(cycle, most)) return known->reach;
        if (const auto answered = reach_at_every_floor(cycle, most)) return *answered;
        KnownReach taken{cycle, most, {}, run_.loss_floor, -std::numeric_limits<double>::infinity(),
                         std::numeric_limits<double>::infinity(), std::nullopt};
        std::size_t steps_read = 1;
        // playable(), bounding the floors that answer the same.
        auto plays = [&](std::int64_t cents, unsigned step) {
            const Step& s = steps_[step];
            steps_read = std::max<std::size_t>(steps_read, step + 1);
            if (!s.limit.within) return false;
            const double above_floor = value_of(cents) - s.stake;
            const bool playing = above_floor >= run_.loss_floor;
            if (playing)
                taken.floor_at_most = std::min(taken.floor_at_most, above_floor);
            else
                taken.floor_above = std::max(taken.floor_above, above_floor);
            return playing;
        };
        taken.reach = [&]() -> std::optional<Reach> {
            if (!plays(cycle, 0)) return Reach{1, 0};
            StateSet seen(most + 1);
            seen.insert(key_of(cycle, 0));
            std::vector<std::pair<std::int64_t, unsigned>> walk{{cycle, 0}};
            walk.reserve(most);
            std::int64_t lowest = cycle;
            for (std::size_t n = 0; n < walk.size(); ++n) {
                const auto [cents, step] = walk[n];
                const FibonacciLandings lands = fibonacci_landings(cents, steps_[step]);
                const unsigned back = step > 0 ? step - 1 : 0;
                for (const auto& [to, to_step] : {std::pair{lands.number_hit, back}, std::pair{lands.six_line_hit, back},
                                                  std::pair{lands.miss, step + 1}}) {
                    // A state found before played at this floor, and would again.
                    if (to >= cycle || !seen.insert_if(key_of(to, to_step), [&] { return plays(to, to_step); }))
                        continue;
                    if (walk.size() >= most) return std::nullopt;
                    walk.emplace_back(to, to_step);
                    if (to_step == 0) lowest = std::min(lowest, to);
                }
            }
            return Reach{static_cast<double>(walk.size()), cycle - lowest};
        }();
        taken.steps.assign(steps_.begin(), steps_.begin() + static_cast<std::ptrdiff_t>(steps_read));
        auto& known = known_reaches();
        if (known.size() == known_reaches_kept) known.erase(known.begin());
        known.push_back(std::move(taken));
        return known.back().reach;
    }

    // Whether two steps are the same to every walk (the stake, the credits
    // and whether the table limit lets it be played).
    static bool same_step(const Step& x, const Step& y) {
        return x.stake == y.stake && x.number_credit == y.number_credit && x.six_line_credit == y.six_line_credit &&
               x.limit.within == y.limit.within;
    }

    // A walk taken before, with what it read: its cycle, its bound, the
    // steps it read (every step up to the deepest), its floor and the
    // floors under which each of its tests of a state answers as it did.
    struct KnownReach {
        std::int64_t cycle;
        std::size_t most;
        std::vector<Step> steps;
        double floor;  // the one it was taken at
        double floor_above, floor_at_most;
        std::optional<Reach> reach;
    };
    // The last few walks on this thread, the newest last.
    static constexpr std::size_t known_reaches_kept = 32;
    static std::vector<KnownReach>& known_reaches() {
        thread_local std::vector<KnownReach> known;
        return known;
    }

    const KnownReach* known_reach(std::int64_t cycle, std::size_t most) const {
        for (const KnownReach& k : known_reaches())
            if (k.cycle == cycle && k.most == most && k.floor_above < run_.loss_floor &&
                run_.loss_floor <= k.floor_at_most && k.steps.size() <= steps_.size() &&
                std::equal(k.steps.begin(), k.steps.end(), steps_.begin(), same_step))
                return &k;
        return nullptr;
    }

    // The walk of reach_of for every loss floor at once, for the probes of
    // a search (which differ in their floor alone, and each would walk the
    // cycle anew where its floor lets other states play). A state plays at
    // a floor where its balance less its stake is at least the floor; the
    // walk at floor F holds the states that some path from the start
    // reaches playing every state on it, those whose path floor (the
    // highest over their paths of the least balance less stake on the
    // path) is at least F. So the states are taken in falling order of
    // their path floor, each found by the highest (a widest-path search),
    // only as far down as the floors asked of it so far, and at most one
    // more than the walk's bound: at floor F the walk holds the states
    // taken down to F, and more than its bound where the last one taken is
    // still at F or above. The walk reads each step up to the last of the
    // steps it is taken with; a state taken at that last step has moves it
    // did not follow, so floors up to its path floor are not answered (the
    // steps of the loosest probe walked before are taken). Nor are floors
    // below the loosest of those probes' (`least`): the states whose path
    // floor lies below it are never taken.
    class FloorWalk {
    public:
        FloorWalk(std::int64_t cycle, std::size_t most, std::vector<Step> steps, double least)
            : cycle_(cycle), most_(most), steps_(std::move(steps)), least_(least), start_floor_(floor_of(cycle, 0)) {
            taken_.reserve(most + 1);
            found_.reserve(3 * most + 1);
            found_.push_back({start_floor_, key_of(cycle, 0)});
            index_.insert(found_[0].key, 0, found_);
            if (start_floor_ >= least_) open_.emplace(start_floor_, 0);
        }

        // What reach_of answers at this floor for a run of these steps, if
        // the walk answers it.
        std::optional<std::optional<Reach>> reach(std::int64_t cycle, std::size_t most, double floor,
                                                  const std::vector<Step>& steps) {
            const std::size_t common = std::min(steps.size(), steps_.size());
            if (cycle != cycle_ || most != most_ || !(floor >= least_) ||
                !std::equal(steps.begin(), steps.begin() + static_cast<std::ptrdiff_t>(common), steps_.begin(),
                            same_step))
                return std::nullopt;
            if (!(start_floor_ >= floor)) return Reach{1, 0};  // the start does not play
            take_down_to(floor);
            if (taken_.size() > most_ && taken_[most_].floor >= floor) return std::optional<Reach>{};
            if (!(floor > unfollowed_)) return std::nullopt;
            std::int64_t lowest = cycle_;
            double states = 0;
            for (const State& t : taken_) {
                if (!(t.floor >= floor)) break;
                ++states;
                if (step_of(t.key) == 0) lowest = std::min(lowest, cents_of_key(t.key));
            }
            return Reach{states, cycle_ - lowest};
        }

    private:
        struct State {
            double floor;  // its path floor (the highest found so far, while it is not taken)
            std::int64_t key;
        };
        static constexpr double taken = std::numeric_limits<double>::infinity();  // a found state's floor once taken
        static std::int64_t cents_of_key(std::int64_t key) { return key >> 7; }
        static unsigned step_of(std::int64_t key) { return static_cast<unsigned>(key & 127); }

        double floor_of(std::int64_t cents, unsigned step) const {
            const Step& s = steps_[step];
            return s.limit.within ? value_of(cents) - s.stake : -std::numeric_limits<double>::infinity();
        }

        // Takes every state whose path floor is at least `floor`, or up
        // to one past the bound. A state found at the path floor of the
        // state it is found from (by a hit, which raises the balance and
        // lowers the stake) is at the highest floor left, and is taken
        // next without the heap.
        void take_down_to(double floor) {
            while (taken_.size() <= most_) {
                std::uint32_t at;
                double path_floor;
                if (!level_.empty()) {
                    at = level_.back();
                    level_.pop_back();
                    path_floor = found_[at].floor;
                } else {
                    if (open_.empty() || !(open_.top().first >= floor)) break;
                    std::tie(path_floor, at) = open_.top();
                    open_.pop();
                }
                if (!(path_floor == found_[at].floor) || path_floor == taken) continue;  // taken, or found higher
                found_[at].floor = taken;
                const std::int64_t cents = cents_of_key(found_[at].key);
                const unsigned step = step_of(found_[at].key);
                taken_.push_back({path_floor, found_[at].key});
                if (taken_.size() > most_) break;  // the one past the bound: its floor is all that is read
                if (step + 1 >= steps_.size()) {
                    unfollowed_ = std::max(unfollowed_, path_floor);
                    continue;
                }
                const FibonacciLandings lands = fibonacci_landings(cents, steps_[step]);
                const unsigned back = step > 0 ? step - 1 : 0;
                for (const auto& [to, to_step] : {std::pair{lands.number_hit, back}, std::pair{lands.six_line_hit, back},
                                                  std::pair{lands.miss, step + 1}}) {
                    if (to >= cycle_) continue;
                    const double path = std::min(path_floor, floor_of(to, to_step));
                    if (!(path >= least_)) continue;
                    const std::int64_t key = key_of(to, to_step);
                    const auto [place, added] = index_.insert(key, static_cast<std::uint32_t>(found_.size()), found_);
                    if (added) found_.push_back({path, key});
                    else if (!(path > found_[place].floor)) continue;  // found as high before, or taken
                    else found_[place].floor = path;
                    if (path == path_floor) level_.push_back(place);
                    else open_.emplace(path, place);
                }
            }
        }

        std::int64_t cycle_;
        std::size_t most_;
        std::vector<Step> steps_;
        double least_;
        double start_floor_;        // the start's balance less its stake
        std::vector<State> taken_;  // in falling order of path floor, the start first
        double unfollowed_ = -std::numeric_limits<double>::infinity();  // the highest floor of a state not followed
        std::vector<State> found_;  // each state found
        StateIndex index_;          // of found_
        std::priority_queue<std::pair<double, std::uint32_t>> open_;  // found_'s states not yet taken
        std::vector<std::uint32_t> level_;  // those of them at the floor of the last taken
    };

    // What reach_of answers, from a walk for every floor taken before on
    // this thread where one answers this floor; after a walk of reach_of
    // of this cycle at another floor, such a walk is taken.
    std::optional<std::optional<Reach>> reach_at_every_floor(std::int64_t cycle, std::size_t most) const {
        const double floor = run_.loss_floor;
        auto& walks = floor_walks();
        for (FloorWalk& w : walks)
            if (const auto answered = w.reach(cycle, most, floor, steps_)) return answered;
        // Walked before at other floors (a search, not a call and its
        // price; walked down to a floor, this walk takes two or three times
        // as long as reach_of's): the steps of the walk that read the most
        // of them (the loosest floor's), or this run's own.
        const std::vector<Step>* steps = &steps_;
        std::size_t walked = 0;
        double least = floor;
        for (const KnownReach& k : known_reaches()) {
            const std::size_t common = std::min(k.steps.size(), steps_.size());
            if (k.cycle == cycle && k.most == most &&
                std::equal(k.steps.begin(), k.steps.begin() + static_cast<std::ptrdiff_t>(common), steps_.begin(),
                           same_step)) {
                ++walked;
                least = std::min(least, k.floor);
                if (k.steps.size() > steps->size()) steps = &k.steps;
            }
        }
        if (walked < walks_before_every_floor) return std::nullopt;
        if (walks.size() == floor_walks_kept) walks.erase(walks.begin());
        walks.emplace_back(cycle, most, *steps, least);
        return walks.back().reach(cycle, most, floor, steps_);
    }

    static constexpr std::size_t walks_before_every_floor = 1;
    static constexpr std::size_t floor_walks_kept = 4;
    static std::vector<FloorWalk>& floor_walks() {
        thread_local std::vector<FloorWalk> walks;
        return walks;
    }

    // Every cycle start from the start to the goal line (a sample of them
    // when there are many), each with its states and its sweeps. A cycle
    // holds at most every cent from the least balance that may play a step
    // up to its start, at each step; the walk of the top cycle, where it is
    // small enough to take here, tells the share of those it reaches and
    // how far below its start it comes back to step 0. The sweeps grow as
    // the square root of that depth; where the walk never comes back below
    // its start (a base unit of a tenth of a cent, say, whose six-line hit
    // at step 1 gains), they are a few dozen whatever its size.
    Cost walk_cost() const {
        const std::int64_t starts = run_.goal_cents - run_.start_cents;
        constexpr std::int64_t samples = 4096;
        const std::int64_t stride = std::max<std::int64_t>(1, starts / samples);
        const auto floor_cents = static_cast<std::int64_t>(std::floor(run_.loss_floor * 100.0));
        const std::int64_t top = run_.goal_cents - 1;
        double share = 1;
        std::int64_t depth = std::numeric_limits<std::int64_t>::max();
        const std::vector<std::int64_t> least = least_playing();
        if (const auto reach = reach_of(top, reach_probe_states)) {
            share = std::min(1.0, reach->states / cycle_states(top, least));
            depth = reach->depth;
        }
        Cost cost;
        double work = 0;
        RisingCycleStates states_at(least);
        std::int64_t last_range = 0;
        double sweeps = 0;
        for (std::int64_t at = run_.start_cents; at < run_.goal_cents; at += stride) {
            const double states = share * states_at(at);
            // The range stops growing at the walk's depth.
            if (const std::int64_t range = std::max<std::int64_t>(1, std::min(at - floor_cents, depth));
                range != last_range) {
                sweeps = std::max(least_sweeps, sweeps_per_root_cent * std::sqrt(static_cast<double>(range)));
                last_range = range;
            }
            cost.states = std::max(cost.states, states);
            work += states * (2 * seconds_per_walked_state + sweeps * seconds_per_sweep_state);
        }
        cost.bytes = cost.states * bytes_per_walked_state + static_cast<double>(starts) * (sizeof(Expectation) + 1);
        cost.seconds = work * static_cast<double>(stride) + cost.bytes * seconds_per_byte;
        return cost;
    }

    Expectation solve_by_sweeps() {
        const std::int64_t start = run_.start_cents;
        // Which cycle starts a run can reach: walk up from the start.
        const auto starts = static_cast<std::size_t>(run_.goal_cents - start);
        std::vector<std::uint8_t> reachable(starts, 0);
        cycle_values_.assign(starts, Expectation{});
        reachable[0] = 1;
        for (std::int64_t at = start; at < run_.goal_cents; ++at) {
            if (!reachable[index_of_start(at)]) continue;
            build_cycle(at);
            for (std::int64_t to : cycle_ends_)
                if (to > at && to < run_.goal_cents) reachable[index_of_start(to)] = 1;
        }
        // Then solve them from the top.
        for (std::int64_t at = run_.goal_cents - 1; at >= start; --at) {
            if (!reachable[index_of_start(at)]) continue;
            cycle_values_[index_of_start(at)] = solve_cycle_by_sweeps(at);
        }
        return cycle_values_[0];
    }

    // The sweeps' number is not known before: a solve still sweeping when
    // the time bound has passed is given up, with the figures.
    void give_up_after_the_bound(long sweeps) const {
        give_up_cycle_sweeps_past_deadline(began_, sweeps, nodes_.size(), cost_.seconds, "chain",
                                           "raise the base unit to whole cents or narrow the range of balances");
    }

    std::size_t index_of_start(std::int64_t cents) const { return static_cast<std::size_t>(cents - run_.start_cents); }

    // The index in values_ of the state after a spin from a node of the
    // cycle starting at `cycle`.
    std::int32_t target(std::int64_t cycle, std::int64_t cents, unsigned step) {
        if (cents >= cycle) {  // the cycle is over
            if (cents == cycle) return 0;  // back at its start
            if (cents >= run_.goal_cents) return fixed(won_at(run_, cents));
            cycle_ends_.push_back(cents);
            return fixed(cycle_values_[index_of_start(cents)]);
        }
        if (!playable(cents, step)) {
            const Step& s = steps_[step];
            return fixed(ending(run_, cents, s.stake, s.limit.above));
        }
        return node(cents, step);
    }

    std::int32_t node(std::int64_t cents, unsigned step) {
        auto [place, added] = index_.try_emplace(key_of(cents, step), static_cast<std::int32_t>(values_.size()));
        if (added) {
            nodes_.push_back(Node{cents, step, place->second, {0, 0, 0}, 0});
            values_.emplace_back();
        }
        return place->second;
    }

    // A state whose expectation the solve of this cycle does not change.
    std::int32_t fixed(const Expectation& value) {
        values_.push_back(value);
        return static_cast<std::int32_t>(values_.size() - 1);
    }

    // The states of the cycle that starts at `cycle`, breadth first; the
    // start is node 0 in slot 0. (A cycle start above the run's start is
    // playable, since the run's start is; the test costs nothing.)
    void build_cycle(std::int64_t cycle) {
        nodes_.clear();
        values_.clear();
        index_.clear();
        cycle_ends_.clear();
        if (!playable(cycle, 0)) {
            fixed(ending(run_, cycle, steps_[0].stake, steps_[0].limit.above));
            return;
        }
        node(cycle, 0);
        link_cycle(nodes_, steps_, clock_,
                   [&](std::int64_t cents, unsigned step) { return target(cycle, cents, step); });
    }

    Expectation solve_cycle_by_sweeps(std::int64_t cycle) {
        build_cycle(cycle);
        if (nodes_.empty()) return values_[0];
        // A spin that comes back to its own node is taken out of the sweep:
        // its chance divides the rest.
        const std::int32_t zero = fixed(Expectation{});
        constexpr double chances[3] = {number_chance, six_line_chance, miss_chance};
        for (Node& n : nodes_)
            for (int k = 0; k < 3; ++k)
                if (n.to[k] == n.slot) {
                    n.stay += chances[k];
                    n.to[k] = zero;
                }
        // Deepest step first: a miss leads to a state already swept; within
        // a step, the highest balance first, which the held hits lead to.
        order_.resize(nodes_.size());
        std::iota(order_.begin(), order_.end(), 0);
        std::sort(order_.begin(), order_.end(), [&](std::int32_t a, std::int32_t b) {
            if (nodes_[a].step != nodes_[b].step) return nodes_[a].step > nodes_[b].step;
            return nodes_[a].cents > nodes_[b].cents;
        });
        // Each node's spin, in sweep order, with the chance of staying folded in.
        sweep_.resize(order_.size());
        for (std::size_t i = 0; i < order_.size(); ++i) {
            const Node& node = nodes_[order_[i]];
            const double keep = 1.0 / (1.0 - node.stay);
            Sweep& w = sweep_[i];
            w.slot = node.slot;
            for (int k = 0; k < 3; ++k) {
                w.to[k] = node.to[k];
                w.weight[k] = node.stay > 0 ? chances[k] * keep : chances[k];
            }
            w.spins = node.stay > 0 ? keep : 1.0;
            w.staked = node.stay > 0 ? steps_[node.step].stake * keep : steps_[node.step].stake;
        }
        // Start from the cycle solved just before, one start higher: its
        // states at the same depth below their start expect nearly the same.
        for (const Node& node : nodes_) {
            auto found = previous_.find(key_of(cycle - node.cents, node.step));
            if (found != previous_.end()) values_[node.slot] = previous_values_[found->second];
        }
        for (long sweep = 1;; ++sweep) {
            bool moved = false;
            for (const Sweep& w : sweep_) {
                clock_.tick();
                const Expectation& a = values_[w.to[0]];
                const Expectation& b = values_[w.to[1]];
                const Expectation& c = values_[w.to[2]];
                Expectation e;
                for (std::size_t k = 0; k < Expectation::size; ++k)
                    e.v[k] = w.weight[0] * a.v[k] + w.weight[1] * b.v[k] + w.weight[2] * c.v[k];
                e.v[Expectation::spins] += w.spins;
                e.v[Expectation::staked] += w.staked;
                Expectation& old = values_[w.slot];
                if (!moved)
                    for (std::size_t k = 0; k < Expectation::size; ++k)
                        moved |= std::fabs(e.v[k] - old.v[k]) > 1e-15 * std::max(1.0, std::fabs(e.v[k]));
                old = e;
            }
            if (!moved) break;
            give_up_after_the_bound(sweep);
        }
        previous_.clear();
        previous_values_.clear();
        for (const Node& node : nodes_) {
            previous_.emplace(key_of(cycle - node.cents, node.step), static_cast<std::int32_t>(previous_values_.size()));
            previous_values_.push_back(values_[node.slot]);
        }
        return values_[0];
    }

    const RunSettings run_;
    std::vector<Step> steps_;
    std::int64_t lowest_ = 0;  // below every balance a run can hold
    std::optional<Layout> layout_;
    Cost cost_;
    SolveClock began_;
    std::vector<Expectation> cycle_values_;  // by cycle start, from the start of the run
    SignalClock clock_;
    // By sweeps: the cycle being built or solved.
    std::vector<Node> nodes_;
    std::vector<Expectation> values_;  // of the nodes and of the fixed states they lead to
    std::unordered_map<std::int64_t, std::int32_t> index_;
    std::vector<std::int64_t> cycle_ends_;
    std::vector<std::int32_t> order_;
    std::vector<Sweep> sweep_;
    // The cycle solved last: its nodes' expectations by depth below its start and step.
    std::unordered_map<std::int64_t, std::int32_t> previous_;
    std::vector<Expectation> previous_values_;
};

}  // namespace

Ready fibonacci_ready(const RunSettings& run) {
    auto chain = std::make_unique<FibonacciChain>(run);
    if (auto done = chain->prepare()) return {done, nullptr};
    return {std::nullopt, std::move(chain)};
}

std::optional<Expectation> fibonacci_without_bets(const RunSettings& run) {
    FibonacciChain chain(run);
    return chain.prepare();
}

std::optional<FibonacciLattice> fibonacci_lattice(const RunSettings& run) {
    FibonacciChain chain(run);
    if (chain.prepare()) return std::nullopt;
    return chain.lattice();
}

}  // namespace didired::odds
