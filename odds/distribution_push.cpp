// The bets' distribution of one run: its probability mass pushed forward
// one bet at a time over the run's own states.
//
// A state is what the loop keeps: the balance (its cents), the progression's
// step (which fixes the next stake) and, for the Fibonacci, the balance
// where its cycle started. Each round every state that still plays spreads
// its mass over the three classes of result with the progression's own
// arithmetic (game/martingale.hpp, game/fibonacci.hpp over DoubleMoney, the
// run's doubles); every state that stops adds its mass to the chance of
// ending after that many bets. The push stops as soon as the mass asked
// for has ended (the highest quantile reported is then settled), so it
// walks the runs' typical length, not their tail.
//
// When every stake and every hit's move is whole cents (game/cents.hpp's
// exact_credit: the rounding adds the same cents to every balance), the
// balances lie on a lattice `delta` cents apart and the masses are held in
// dense cells (cycle start, step, balance), the loop's test read by index;
// other amounts (a credit of half a cent, rounded by each balance its own
// way), and lattices too wide to hold densely, hash their states, but for
// the Fibonacci's amounts without a lattice, whose states are held densely
// where they fit (a cell by balance, cycle start and step, each state's
// moves read from tables). A mass that has underflowed to nothing is
// dropped, not carried.
//
// Its cost is bounded before it starts: a round touches at most every state
// once, and no more than three times the states of the round before.
#include "../frame/ref.hpp"
#include "chain.hpp"
#include "climb_parts.hpp"
#include "climb_pass.hpp"
#include "distribution_spread.hpp"
#include "game/double_money.hpp"
#include "game/fibonacci.hpp"
#include "game/martingale.hpp"
#include "game/round2.hpp"
#include "game/wheel.hpp"
#include "round_team.hpp"
#include "workers.hpp"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <numeric>
#include <optional>
#include <queue>
#include <random>
#include <unordered_map>
#include <thread>
#include <vector>

namespace didired::odds {
namespace {

constexpr unsigned most_steps = 128;  // a state's step fits 7 bits of its key
// A mass below this is dropped rather than pushed on: what all the pushes
// drop together stays below 1e-20 (fewer than 1e10 masses are placed within
// the bounds), far below any figure reported, and the states the push
// carries are those of the runs, not of everything reachable.
constexpr double negligible = 1e-30;

// The figures the cost is made of, measured on the developer's machine
// (the bands' and the cycles' against whole calls, whose pushes are priced
// by the bands' bound: about three times the cells they touch).
// A cell of a step's band, per round: where both hits are read at once
// (Lattice::apart), and where each is read on its own.
constexpr double seconds_per_band_cell = 0.28e-9;
constexpr double seconds_per_band_cell_by_hit = 0.42e-9;
// Where the landing sums follow one round from the last (Walk::Climb): the
// arrays a round reads or writes over the runs' band (the landing sums,
// step 0, the deepest step's, the ends; all in one pass, ClimbRound), and
// a cell of one of them (measured where AVX2 is used; the portable
// build's, ClimbKernels::seconds_per_cell_factor times that).
constexpr double climb_passes = 4;
constexpr double seconds_per_climb_cell = 0.36e-9;
// A round of the Martingale's push beside its cells: its time bound's
// read of the processor clock, its endings, its bands' bookkeeping (what
// a long run of few steps and a narrow band spends most on).
constexpr double seconds_per_band_round = 2e-6;
constexpr double seconds_per_cycle_cell = 1.0e-9;  // a cell of a cycle's band, per round
// A cycle start's round beside its cells, on one thread and where the
// starts' groups run on threads (fitted to 110 settings each, with and
// without a table limit: measured/priced 0.6 to 2 on one thread, 0.7 to 1.6
// on fifteen; before, the cells alone left them at up to 3.2 and 4).
constexpr double seconds_per_start_round = 0.3e-6;
constexpr double seconds_per_start_round_on_threads = 1.1e-6;
constexpr double bytes_per_cycle_state = 4 * sizeof(double);  // two rounds' bands, grown by doubling
constexpr double seconds_per_hashed_state = 150e-9;  // a hashed state, per round
// The states of the top cycle that the Fibonacci's hashed price walks (a
// millisecond), the least chance of a path to a state it counts (the
// masses the push drops), and the share of the states its cycles reach
// that a round holds, on average over the push (measured: 0.8 to 1.4).
constexpr std::size_t reach_probe_states = std::size_t{1} << 13;
constexpr double reach_least_chance = negligible;
constexpr double reached_share_live = 1;
// The Fibonacci's states at a fraction of a cent are held densely up to
// this size of the two rounds' tables, and a state pushed from there takes
// this long (read row by row: measured 20 to 24 ns on tables of 3 to 90 MB;
// the price's rounds lie well past the highest quantile's).
constexpr double dense_states_bound = 256.0 * (1 << 20);
constexpr double seconds_per_dense_state = 20e-9;
constexpr double seconds_per_byte = 0.5e-9;          // the memory's first touch
constexpr double bytes_per_cell = 2 * sizeof(double) + 2 * sizeof(std::uint64_t);
constexpr double bytes_per_band_cell = sizeof(double);  // a band's cell, kept for as many rounds as steps
constexpr double bytes_per_hashed_state = 256;  // two tables of 32-byte slots, at most a quarter full after growth
// The dense lattice is taken up to this size; wider ones are hashed.
constexpr double lattice_bound = static_cast<double>(std::size_t{1} << 28);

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
                used_.push_back(i);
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
        for (std::size_t i : used_) slots_[i].occupied = false;
        used_.clear();
    }

    std::size_t size() const { return used_.size(); }
    double bytes() const {
        return static_cast<double>(slots_.size() * sizeof(Slot) + used_.capacity() * sizeof(std::size_t));
    }

    template <class F>
    void for_each(F&& f) const {
        for (std::size_t i : used_) {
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
        std::vector<std::size_t> was;
        was.swap(used_);
        used_.reserve(capacity / 2);
        for (std::size_t i : was) {
            const Slot& slot = old[i];
            std::size_t j = hash(slot.a, slot.last) & mask_;
            while (slots_[j].occupied) j = (j + 1) & mask_;
            slots_[j] = slot;
            used_.push_back(j);
        }
    }

    std::vector<Slot> slots_;
    std::vector<std::size_t> used_;
    std::size_t mask_ = 0;
};

// The masses of one round held densely, a cell for each state (balance,
// cycle start, step): where they are few enough, the Fibonacci's states at
// amounts of a fraction of a cent, whose moves are not on a lattice. Below
// the goal line a state's balance lies at or below its cycle's start; at
// or above it (won) a hit has just started a cycle there, at step 0: those
// states have a cell by balance alone. The cells of one cycle start and
// step make a row by balance; each row keeps the band of its cells that
// hold mass, and the states are read row by row, each band from its lowest
// balance up: the memory in order, a state's moves landing in rows near
// its own (a miss and a held hit stay in its cycle), rather than wherever
// the cells first received mass.
class DenseMasses {
public:
    // Balances from `lowest` up, cycle starts from `first_start` up, both
    // below `goal`; won balances from `goal` up to `above` more.
    DenseMasses(std::int64_t lowest, std::int64_t first_start, std::int64_t goal, std::size_t steps, std::int64_t above)
        : lowest_(lowest), first_start_(first_start), goal_(goal), above_(above), steps_(steps),
          balances_(static_cast<std::size_t>(goal - lowest)),
          rows_(static_cast<std::size_t>(goal - first_start) * steps),
          below_(rows_ * balances_),
          mass_(below_ + static_cast<std::size_t>(above), 0.0), bands_(rows_ + 1) {}

    void add(const State& s, double mass) {
        const std::size_t cell = cell_of(s);
        if (mass_[cell] == 0) {
            ++held_;
            const std::size_t row = cell < below_ ? cell / balances_ : rows_;
            const std::size_t at = cell - first_of(row);
            Band& band = bands_[row];
            band.lo = std::min(band.lo, at);
            band.hi = std::max(band.hi, at);
        }
        mass_[cell] += mass;
    }

    void clear() {
        for (std::size_t row = 0; row <= rows_; ++row) {
            Band& band = bands_[row];
            if (band.lo > band.hi) continue;
            const std::size_t first = first_of(row);
            std::fill(mass_.begin() + static_cast<std::ptrdiff_t>(first + band.lo),
                      mass_.begin() + static_cast<std::ptrdiff_t>(first + band.hi + 1), 0.0);
            band = Band{};
        }
        held_ = 0;
    }

    std::size_t size() const { return held_; }
    double bytes() const { return static_cast<double>(mass_.size() * sizeof(double) + bands_.size() * sizeof(Band)); }
    // What a table of these ranges holds, in bytes.
    static double bytes_of(double balances, double starts, double steps, double above) {
        return (balances * starts * steps + above) * sizeof(double) + starts * steps * sizeof(Band);
    }

    template <class F>
    void for_each(F&& f) const {
        for (std::size_t row = 0; row < rows_; ++row) {
            const Band& band = bands_[row];
            if (band.lo > band.hi) continue;
            const std::size_t first = first_of(row);
            const std::int64_t last = first_start_ + static_cast<std::int64_t>(row / steps_);
            const auto step = static_cast<unsigned>(row % steps_);
            for (std::size_t at = band.lo; at <= band.hi; ++at)
                if (const double mass = mass_[first + at]; mass != 0)
                    f(State{lowest_ + static_cast<std::int64_t>(at), last, step}, mass);
        }
        const Band& won = bands_[rows_];
        for (std::size_t at = won.lo; at <= won.hi && won.lo <= won.hi; ++at)
            if (const double mass = mass_[below_ + at]; mass != 0) {
                const std::int64_t balance = goal_ + static_cast<std::int64_t>(at);
                f(State{balance, balance, 0}, mass);
            }
    }

private:
    // The cells of a row that may hold mass; none where lo > hi.
    struct Band {
        std::size_t lo = std::numeric_limits<std::size_t>::max(), hi = 0;
    };
    std::size_t first_of(std::size_t row) const { return row < rows_ ? row * balances_ : below_; }
    std::size_t cell_of(const State& s) const {
        if (s.balance >= goal_) {
            if (s.last != s.balance || s.step != 0 || s.balance - goal_ >= above_) beyond();
            return below_ + static_cast<std::size_t>(s.balance - goal_);
        }
        if (s.balance < lowest_ || s.last < first_start_ || s.last >= goal_ || s.step >= steps_) beyond();
        return (static_cast<std::size_t>(s.last - first_start_) * steps_ + s.step) * balances_ +
               static_cast<std::size_t>(s.balance - lowest_);
    }
    [[noreturn]] static void beyond() {
        refuse_in_solve(PyExc_SystemError, "distribution: a state beyond the dense table of the run's states");
    }

    std::int64_t lowest_, first_start_, goal_, above_;
    std::size_t steps_, balances_, rows_, below_;
    std::vector<double> mass_;
    std::vector<Band> bands_;  // by row; the won cells last
    std::size_t held_ = 0;     // the cells that hold mass
};

// The sum of x[0 .. n - 1] in eight running sums (the adds of a long
// stretch of endings do not wait on one another), the same at every call.
double sum_of(const double* x, std::int64_t n) {
    double lanes[8] = {};
    std::int64_t i = 0;
    for (; i + 8 <= n; i += 8)
        for (int k = 0; k < 8; ++k) lanes[k] += x[i + k];
    double rest = 0;
    for (; i < n; ++i) rest += x[i];
    return ((lanes[0] + lanes[1]) + (lanes[2] + lanes[3])) + ((lanes[4] + lanes[5]) + (lanes[6] + lanes[7])) + rest;
}

// sum_of(x, n), on the wider vectors where there are (the same figure).
double wide_sum_of(const double* x, std::int64_t n) {
    Lanes sum = lanes_for(n);
    climb_kernels().add(sum, x, n);
    return value_of(sum);
}

// The cells the Martingale's push gathers at a time; its bands keep as
// many cells of 0 on either side.
constexpr std::int64_t gather_block = 16;

// The hits of one step that land on a round's step 0: the cells of a
// band from `from` on, weighted, landing on cells [lo, hi]; the band holds
// 0 in the gather_block cells on either side.
struct Hit {
    const double* from;
    double weight;
    std::int64_t lo, hi;
};

// Sets to[0 .. hi - lo] (all 0 before, as are the gather_block cells past
// them) to the sums of the hits that land on cells lo .. hi, taken in
// their order: each cell the same adds as a pass per hit would make (a hit
// adds 0 where its band holds none), but each block of cells summed in
// registers across the hits, read once and written once.
void gather(const std::vector<Hit>& hits, std::int64_t lo, std::int64_t hi, double* to) {
    for (std::int64_t k0 = lo; k0 <= hi; k0 += gather_block) {
        double sum[gather_block] = {};
        for (const Hit& hit : hits) {
            if (hit.hi < k0 || hit.lo >= k0 + gather_block) continue;
            const double* from = hit.from + (k0 - hit.lo);
            for (std::int64_t i = 0; i < gather_block; ++i) sum[i] += hit.weight * from[i];
        }
        for (std::int64_t i = 0; i < gather_block; ++i) to[k0 - lo + i] = sum[i];
    }
    // The cells past hi are summed with the last block: what lands there
    // ends, and was counted where its hit was read.
    const std::int64_t n = hi - lo + 1;
    std::fill(to + n, to + n + (gather_block - n % gather_block) % gather_block, 0.0);
}

std::int64_t floor_div(std::int64_t a, std::int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// The work of a push of `rounds` bets, in states touched: the runs still
// playing after n bets spread over about width * sqrt(n) balances (their
// spread grows as a random walk's; past a mass of 1e-30 the band is
// trimmed), at most the chain's, at each of `depth` steps. The width per
// square root of a bet, in standard deviations of a bet's move, is
// measured with a margin of a half.
constexpr double band_per_root_bet = 12;
// `round(band, work)` is told each round's band and work (the rounds past
// the chain's width at once).
template <class Round>
double rounds_work(double rounds, double balances, double depth, double spread_per_bet, Round round) {
    double work = 0;
    for (double n = 0; n < rounds; ++n) {
        const double band = 1 + band_per_root_bet * std::sqrt(n + 1) * spread_per_bet;
        if (band >= balances) {
            round(balances, (rounds - n) * balances * depth);
            return work + (rounds - n) * balances * depth;
        }
        round(band, band * depth);
        work += band * depth;
    }
    return work;
}
double rounds_work(double rounds, double balances, double depth, double spread_per_bet) {
    return rounds_work(rounds, balances, depth, spread_per_bet, [](double, double) {});
}

// The bets a push for the highest quantile is priced at: that quantile lies
// near mean + 2.33 sd for runs of many cycles, further where few runs last
// long (a table limit's: near mean + 4 sd); by Cantelli's inequality never
// beyond mean + 10 sd (at most 1 / (1 + 10^2) of the chance lies there),
// where the push is given up.
constexpr double priced_deviations = 4;
constexpr double most_deviations = 10;
// The rounds the Fibonacci's push takes together, cycle by cycle, and
// the most threads it takes them on (past them a start's turn waits more
// than it works).
constexpr std::size_t cycle_block = 16;
constexpr unsigned most_cycle_threads = 8;
// The climb takes a team of threads (RoundTeam) where its price on one is
// this long or longer, and at most this many: its rounds wait on the
// latest of them, and on a machine shared with other work more of them
// gain nothing. What a round's parts gain on them: of each thread beside
// the first, this share of its time (as their processors' caches and the
// memory's bandwidth are shared), and each round's hand-offs cost this
// much (measured on the developer's machine, shared with other work).
constexpr double least_climb_seconds_on_threads = 0.05;
constexpr unsigned most_climb_threads = 4;
constexpr double climb_thread_gain = 0.5;
constexpr double seconds_per_team_round = 1.5e-6;
constexpr double cycle_thread_gain = 0.35;  // of each thread the push takes
// Threads are taken where the runs' band holds this many starts a thread;
// each thread's share of the band is pushed in this many groups of
// neighbouring starts (the group above waits on the one below: enough
// groups to keep the threads busy, few enough that a group's round outlasts
// the wake-up of the one above), each of at least so many starts.
constexpr std::size_t least_band_per_thread = 4;
constexpr std::size_t cycle_groups_per_thread = 4;
constexpr std::size_t least_cycle_group = 4;

// The rounds each group of starts of a block has pushed, told to the group
// above, which waits for them asleep (a millisecond at most, so that its
// thread answers the signals).
class RoundsPushed {
public:
    explicit RoundsPushed(std::size_t groups) : groups_(std::make_unique<Group[]>(groups)) {}
    void publish(std::size_t group, std::size_t rounds) {
        Group& g = groups_[group];
        {
            const std::lock_guard lock(g.mutex);
            g.rounds = rounds;
        }
        g.changed.notify_all();
    }
    // Whether the group has pushed more than `rounds` rounds, waiting a
    // millisecond at most for it.
    bool wait_beyond(std::size_t group, std::size_t rounds) {
        Group& g = groups_[group];
        std::unique_lock lock(g.mutex);
        return g.changed.wait_for(lock, std::chrono::milliseconds(1), [&] { return g.rounds > rounds; });
    }

private:
    struct Group {
        std::mutex mutex;
        std::condition_variable changed;
        std::size_t rounds = 0;
    };
    std::unique_ptr<Group[]> groups_;
};
// A push is given up past this many times the work it was priced at.
constexpr double work_margin = 3;
// The runs simulated for the bets' moments that price a push before the
// chain is solved, and the bets they may take together (a few ms).
constexpr double simulated_runs = 256;
constexpr double simulated_bets = 200000;
// The most runs simulated for the loss limits they need, the most bets
// they may take together (about 14 ms), and a simulated bet's time.
constexpr double limit_runs = 4096;
constexpr double limit_bets = 400000;
constexpr double seconds_per_simulated_bet = 35e-9;
// The most states whose moves the simulated runs keep (about 5 MB).
constexpr double most_limit_moves = 131072;
constexpr double fewest_simulated_runs = 16;  // whose mean prices the Martingale's climb

}  // namespace

class BetsPush::Walk {
public:
    Walk(const RunSettings& run, Progression progression)
        : run_(run), progression_(progression), money_(run.base_unit), threads_(solve_threads()) {
        tabulate_steps();
        lattice_ = lattice_of();
    }

    // The standard deviation of the balance's move per bet, over a cycle of
    // the progression from step 0 (a hit after c misses, each miss one
    // stake lower), in the units of these moves: how fast the runs spread.
    static double spread_per_bet(const std::vector<std::int64_t>& stake, const std::vector<std::int64_t>& number,
                                 const std::vector<std::int64_t>& six) {
        double reach = 1, bets = 0, square = 0, fallen = 0;
        for (std::size_t c = 0; c < number.size(); ++c) {
            bets += reach;
            const double n = static_cast<double>(number[c]) - fallen, h = static_cast<double>(six[c]) - fallen;
            square += reach * (number_chance * n * n + six_line_chance * h * h);
            fallen += static_cast<double>(stake[c]);
            reach *= miss_chance;
        }
        return bets > 0 ? std::max(1.0, std::sqrt(square / bets)) : 1.0;
    }

    // The push for a quantile of the bets, whose mean and standard deviation
    // are these.
    Cost cost(double mean, double sd, double cycle_states) {
        const double rounds = std::ceil(mean + priced_deviations * sd) + 1;
        const double depth = static_cast<double>(steps_.size() - 1);
        Cost cost;
        if (lattice_ && fibonacci()) {
            // The cycle starts still played spread as a random walk, each
            // with the states its cycle visits (with a chance of 1e-30 or
            // more); the last block of rounds may run past the quantile.
            const double starts = static_cast<double>(lattice_->starts);
            const double per_bet = spread_per_bet(lattice_->stake, lattice_->number, lattice_->six);
            const double pushed = rounds + static_cast<double>(cycle_block - 1);
            priced_work_ = rounds_work(pushed, starts, cycle_states, per_bet);
            const double live = std::min(starts, 1 + band_per_root_bet * std::sqrt(pushed) * per_bet);
            cost.states = live * cycle_states;
            cost.bytes = cost.states * bytes_per_cycle_state +
                         starts * (sizeof(void*) * 8 + cycle_block * sizeof(double) + sizeof(std::size_t));
            // Each start's round has its own cost beside its cells' (its
            // sums and its arrivals), more where the starts' groups hand
            // their rounds to each other across threads.
            const double start_rounds = rounds_work(pushed, starts, 1, per_bet);
            const double per_start_round =
                cycle_threads() > 1 ? seconds_per_start_round_on_threads : seconds_per_start_round;
            cost.seconds =
                (priced_work_ * seconds_per_cycle_cell + start_rounds * per_start_round) / cycle_speedup(live);
        } else if (pushes_bands()) {
            // The bands of step 0 of as many rounds as steps, and one more,
            // each over the runs' band at the last round priced.
            const double balances = static_cast<double>(lattice_->balances);
            const double per_bet = spread_per_bet(lattice_->stake, lattice_->number, lattice_->six);
            // Runs too long for the simulated runs to be many (the last one
            // cut short weighs on their mean) are priced by their climb.
            const double climb = climb_rounds(*lattice_);
            const bool long_runs = mean * fewest_simulated_runs > simulated_bets && std::isfinite(climb);
            const double pushed = long_runs ? climb : std::min(rounds, climb);
            const double band = std::min(balances, 1 + band_per_root_bet * std::sqrt(pushed) * per_bet) +
                                2 * static_cast<double>(gather_block);
            cost.states = band * (depth + 1);
            cost.bytes = band * (depth + 2) * bytes_per_band_cell;
            if (climb_of(*lattice_)) {
                // A round's passes over the band: the landing sums, step 0,
                // the deepest step's and the sums' own trim; on threads, each
                // round's parts shared among them, and the round's hand-offs.
                priced_work_ = rounds_work(pushed, balances, climb_passes, per_bet);
                const double per_cell = seconds_per_climb_cell * climb_kernels().seconds_per_cell_factor;
                cost.seconds = priced_work_ * per_cell;
                // (No more than the machine's cores: a thread that waits for
                // its processor holds up every round.)
                const unsigned threads =
                    std::min({threads_, most_climb_threads, std::max(1u, std::thread::hardware_concurrency())});
                climb_threads_ = 1;
                if (threads > 1 && cost.seconds + pushed * seconds_per_band_round >= least_climb_seconds_on_threads) {
                    double on_threads = 0;
                    rounds_work(pushed, balances, climb_passes, per_bet, [&](double cells, double work) {
                        on_threads += work / climb_speedup(cells, threads);
                    });
                    const double seconds = on_threads * per_cell + pushed * seconds_per_team_round +
                                           threads * seconds_per_thread_start;
                    if (seconds < cost.seconds) {
                        climb_threads_ = threads;
                        cost.seconds = seconds;
                    }
                }
            } else {
                priced_work_ = rounds_work(pushed, balances, depth, per_bet);
                cost.seconds = priced_work_ * (lattice_->apart ? seconds_per_band_cell : seconds_per_band_cell_by_hit);
            }
            cost.seconds += pushed * seconds_per_band_round;
        } else {
            const double balances = static_cast<double>(run_.goal_cents - lowest()) + 1;
            std::vector<std::int64_t> stake, number, six;
            for (const Step& step : steps_) {
                stake.push_back(cents_of(step.stake));
                number.push_back(cents_of(step.number_credit) - stake.back());
                six.push_back(cents_of(step.six_line_credit) - stake.back());
            }
            priced_work_ = rounds_work(rounds, balances, depth, spread_per_bet(stake, number, six));
            double held = hashed_states();
            if (fibonacci()) {
                // The Fibonacci's states are by cycle start too: about as
                // many starts live as balances, but never more states in a
                // round than its cycles reach, which soon hold their share
                // of the mass left.
                held = std::min(held, reached_states());
                priced_work_ = std::min(priced_work_ * std::min(balances, 1 + band_per_root_bet * std::sqrt(rounds)),
                                        rounds * held * reached_share_live);
            }
            cost.states = std::min(held, priced_work_);
            cost.bytes = cost.states * bytes_per_hashed_state;
            cost.seconds = priced_work_ * seconds_per_hashed_state;
            if (const auto dense = dense_ranges()) {
                cost.bytes = 2 * (dense->bytes + cost.states * sizeof(std::size_t));
                cost.seconds = priced_work_ * seconds_per_dense_state;
            }
        }
        cost.seconds += cost.bytes * seconds_per_byte;
        most_rounds_ = std::ceil(mean + most_deviations * sd) + 1;
        return cost;
    }

    // The bets' mean and standard deviation as a price reads them, before
    // the chain is solved: from runs simulated with the run's own steps and
    // arithmetic, the same runs at every call (a fixed seed). At most
    // `simulated_bets` bets are simulated; runs cut there count as ending
    // there (the price is then low, and the push is given up past it).
    // Whatever the runs still to come, their mean is at least the bets so
    // far over `simulated_runs`; each time the bets double, `past_bounds`
    // is asked of that least mean, and where it says so the runs stop there
    // with it (and no spread) as their moments. That is a price only where
    // the push's price never falls as its rounds grow (not the Fibonacci's
    // cycle starts, whose threads gain only past a width of the runs'
    // band): elsewhere the runs are never stopped.
    BetsPush::SimulatedMoments simulated_moments(const std::function<bool(double least_mean)>& past_bounds) {
        const bool stops = past_bounds && !(lattice_ && fibonacci());
        std::mt19937_64 generator(0x5eed);
        std::uniform_int_distribution<int> result(0, wheel_size - 1);
        const int numbers = results_of(Outcome::number_hit), hits = numbers + results_of(Outcome::six_line_hit);
        double bets = 0, total = 0, square = 0, runs = 0, asked = simulated_runs;
        while (runs < simulated_runs && bets < simulated_bets) {
            State s{run_.start_cents, fibonacci() ? run_.start_cents : 0, 0};
            double n = 0;
            while (bets < simulated_bets && plays(s)) {
                if (stops && bets >= asked) [[unlikely]] {
                    if (past_bounds(bets / simulated_runs))
                        return {bets / simulated_runs, 0, bets * seconds_per_simulated_bet};
                    asked *= 2;
                }
                clock_.tick();
                const int r = result(generator);
                s = next_state(s, r < numbers ? Outcome::number_hit : r < hits ? Outcome::six_line_hit : Outcome::miss);
                ++n;
                ++bets;
            }
            total += n;
            square += n * n;
            ++runs;
        }
        const double mean = total / runs;
        return {mean, std::sqrt(std::max(0.0, square / runs - mean * mean)), bets * seconds_per_simulated_bet};
    }

    // The least loss limit each simulated run needs to reach the goal line
    // (distribution_spread.hpp), from runs simulated as simulated_moments()
    // simulates them, under this run's own loss limit, for `seconds` in all:
    // a later call goes on with the runs where the last one stopped, so its
    // runs are those one call for the whole time simulates.
    SimulatedLimits simulated_limits(double seconds) {
        const double most_bets = std::min(limit_bets, std::floor(seconds / seconds_per_simulated_bet));
        if (!limit_runs_) limit_runs_.emplace(run_.start_cents, fibonacci());
        LimitRuns& at = *limit_runs_;
        const int numbers = results_of(Outcome::number_hit), hits = numbers + results_of(Outcome::six_line_hit);
        SimulatedLimits& limits = at.limits;
        std::int64_t bets = at.bets;
        const auto budget = static_cast<std::int64_t>(most_bets);
        const BetMoves* table = limit_moves(budget);
        const std::int64_t low = lowest(), goal = run_.goal_cents;
        const std::size_t balances = static_cast<std::size_t>(std::max<std::int64_t>(0, goal - low));
        auto stop = [&] {
            at.bets = bets;
            std::sort(limits.winning.begin(), limits.winning.end());
            limits.seconds = static_cast<double>(bets) * seconds_per_simulated_bet;
            return limits;
        };
        while (limits.runs < limit_runs) {
            State& s = at.s;
            for (;;) {
                // The moves of this state: from the table where it holds
                // them, as next_state() makes them.
                BetMoves direct;
                const BetMoves* m = nullptr;
                if (table && s.balance >= low && s.balance < goal) {
                    BetMoves& known = limit_moves_[s.step * balances + static_cast<std::size_t>(s.balance - low)];
                    if (!known.known) known = moves_of(s);
                    m = &known;
                } else {
                    direct = moves_of(s);
                    m = &direct;
                }
                if (!m->plays) break;
                if (bets >= budget) return stop();  // this run cut, not counted yet
                clock_.tick();
                at.below = std::max(at.below, run_.initial_balance - m->spent);
                const int r = at.result(at.generator);
                const std::int64_t to = r < numbers ? m->number : r < hits ? m->six : m->miss;
                s = r < hits ? after_hit(s, to) : State{to, s.last, s.step + 1};
                ++bets;
            }
            ++limits.runs;
            if (value_of(s.balance) >= run_.goal_line)
                limits.winning.push_back(
                    std::max<std::int64_t>(0, static_cast<std::int64_t>(std::ceil(at.below * 100 - 1e-6))));
            s = State{run_.start_cents, fibonacci() ? run_.start_cents : 0, 0};
            at.below = 0;
        }
        return stop();
    }

    std::vector<double> push(double until, const Cost& priced) {
        began_ = SolveClock();
        priced_ = priced;
        most_work_ = work_margin * priced_work_ + 1e5;
        std::vector<Sum> ended = !lattice_ && dense_states() ? push_dense_states(until)
                                 : !lattice_                 ? push_hashed(until)
                                 : fibonacci()               ? push_cycles(*lattice_, until)
                                 : pushes_bands()            ? push_bands(*lattice_, until)
                                 : !dense()                  ? push_hashed(until)
                                                             : push_lattice(*lattice_, until);
        std::vector<double> chances;
        chances.reserve(ended.size());
        for (const Sum& s : ended) chances.push_back(s.value());
        return chances;
    }

private:
    bool fibonacci() const {
        switch (progression_) {
            case Progression::martingale: return false;
            case Progression::fibonacci: return true;
        }
        return false;
    }

    // ---- on a lattice: every amount whole cents, balances `delta` apart --

    struct Lattice {
        std::int64_t delta = 1;
        std::int64_t low = 0;        // the lowest balance index; a balance is start + k * delta
        std::size_t balances = 0;    // indices low .. low + balances - 1
        std::size_t starts = 1;      // cycle starts start + j * delta, j < starts (1 for the Martingale)
        std::vector<std::int64_t> stake, number, six;  // per step, in deltas: the stake, a hit's move
        // A number hit's move less a six-line hit's, where it is the same
        // at every step: the Martingale's push then reads each step's band
        // once for both hits, their chances taken after the sum.
        std::optional<std::int64_t> apart;
        std::size_t cells() const { return starts * stake.size() * balances; }
    };

    // Where every cycle of the Martingale gains (its balance only climbs
    // until the run ends), the bets within which the run has climbed to
    // the goal line but for a chance far below the highest quantile's
    // remainder: no run bets longer than its climb would take. The climb
    // is a renewal of cycles, each conditioned on its hit (a run that
    // misses every step has ended), so its bets are about normal with
    // the mean and the variance of renewal-reward theory; the bound is
    // `priced_deviations` of them past the mean, and a cycle more.
    // Infinite where some cycle can lose or stay.
    static double climb_rounds(const Lattice& l) {
        const std::size_t cycles = l.number.size();
        if (cycles == 0) return std::numeric_limits<double>::infinity();
        double reach = 1, total = 0, gain = 0, bets = 0;
        std::vector<double> fallen(cycles, 0.0);
        for (std::size_t c = 1; c < cycles; ++c) fallen[c] = fallen[c - 1] + static_cast<double>(l.stake[c - 1]);
        for (std::size_t c = 0; c < cycles; ++c) {
            const double number = static_cast<double>(l.number[c]) - fallen[c];
            const double six = static_cast<double>(l.six[c]) - fallen[c];
            if (!(number > 0) || !(six > 0)) return std::numeric_limits<double>::infinity();
            total += reach * (number_chance + six_line_chance);
            gain += reach * (number_chance * number + six_line_chance * six);
            bets += reach * (number_chance + six_line_chance) * static_cast<double>(c + 1);
            reach *= miss_chance;
        }
        gain /= total;
        bets /= total;
        const double per_bet = gain / bets;
        double spread = 0;  // the variance of a cycle's bets less its gain's worth of bets
        reach = 1;
        for (std::size_t c = 0; c < cycles; ++c) {
            const double length = static_cast<double>(c + 1);
            for (const auto& [move, chance] : {std::pair{static_cast<double>(l.number[c]) - fallen[c], number_chance},
                                               std::pair{static_cast<double>(l.six[c]) - fallen[c], six_line_chance}}) {
                const double y = length - move / per_bet;
                spread += reach * chance / total * y * y;
            }
            reach *= miss_chance;
        }
        const double climb = static_cast<double>(l.low + static_cast<std::int64_t>(l.balances));  // to the goal line
        const double mean = climb / per_bet;
        return std::ceil(mean + priced_deviations * std::sqrt(climb / gain * spread) + static_cast<double>(cycles)) +
               1;
    }

    // Where every cycle gains, the start's balance plays every step the
    // lattice tabulates (so no run's balance ever falls below what plays
    // the next step: its cycles start at the start or higher), and a
    // cycle's gain by a number hit grows by the same `rise` cells with
    // each step (as the Martingale's does where its stakes double in whole
    // deltas), the hits' landing sums of one round follow from those of the
    // round before: A_r(j) = sum over steps c of reach_c * M_{r-1-c}(j - s_c),
    // M_n the band of step 0 of round n and s_c = s_0 + c * rise, is
    // M_{r-1}(j - s_0) + miss_chance * B_{r-1}(j - rise), B the same sum
    // without its deepest step. A round then costs a few passes over the
    // runs' band instead of one per step.
    struct Climb {
        std::int64_t first_gain;  // s_0: a number hit's move at step 0
        std::int64_t rise;        // what each further step adds to it
    };
    std::optional<Climb> climb_of(const Lattice& l) const {
        const std::size_t cycles = l.number.size();
        if (!l.apart || cycles == 0 || l.stake.size() != cycles + 1) return std::nullopt;
        std::int64_t fallen = 0;
        Climb climb{l.number[0], cycles > 1 ? (l.number[1] - l.stake[0]) - l.number[0] : 0};
        for (std::size_t c = 0; c < cycles; ++c) {
            const std::int64_t gain = l.number[c] - fallen;
            if (gain != climb.first_gain + static_cast<std::int64_t>(c) * climb.rise) return std::nullopt;
            if (!(gain > 0) || !(gain - *l.apart > 0)) return std::nullopt;
            fallen += l.stake[c];
        }
        return climb;
    }

    // The least balance, in cents, below every balance the run can hold: a
    // bet never takes the balance below the loss floor (less a cent of
    // rounding).
    std::int64_t lowest() const {
        return std::min(static_cast<std::int64_t>(std::floor(run_.loss_floor * 100.0)) - 2, run_.start_cents);
    }

    // The states a hashed push can hold: balances from the lowest to the
    // goal line, each step, each cycle start.
    double hashed_states() const {
        const double balances = static_cast<double>(run_.goal_cents - lowest()) + 1;
        const double starts = fibonacci() ? static_cast<double>(run_.goal_cents - run_.start_cents) : 1.0;
        return balances * static_cast<double>(steps_.size()) * starts;
    }

    // Where the Fibonacci's push holds the states of its amounts without a
    // lattice densely: every balance from the lowest to the goal line, each
    // cycle start from the start as high, each step; and the won balances
    // up to a hit's gain above it.
    struct DenseRanges {
        std::int64_t above;
        double bytes;  // of one round's table
    };
    std::optional<DenseRanges> dense_ranges() const {
        if (!fibonacci() || run_.goal_cents <= run_.start_cents) return std::nullopt;
        double gain = 0;  // the most a hit adds, in cents, and a cent of rounding either side
        for (std::size_t c = 0; c + 1 < steps_.size(); ++c)
            gain = std::max({gain, steps_[c].number_credit - steps_[c].stake, steps_[c].six_line_credit - steps_[c].stake});
        const double above = std::ceil(gain * 100.0) + 2;
        const double bytes =
            DenseMasses::bytes_of(static_cast<double>(run_.goal_cents - lowest()),
                                  static_cast<double>(run_.goal_cents - run_.start_cents),
                                  static_cast<double>(steps_.size()), above);
        if (!(2 * bytes <= dense_states_bound)) return std::nullopt;
        return DenseRanges{static_cast<std::int64_t>(above), bytes};
    }
    bool dense_states() const { return dense_ranges().has_value(); }
    DenseMasses dense_states_table() const {
        return DenseMasses(lowest(), run_.start_cents, run_.goal_cents, steps_.size(), dense_ranges()->above);
    }

    // The states a push of the Fibonacci at amounts without a lattice
    // holds: each cycle's, below its start, summed over the cycle starts. A
    // cycle holds at most every cent from the least balance that may play a
    // step up to its start, at each step; the walk of the top cycle, where
    // it is small enough to take here, tells the share of those it holds:
    // those it reaches (amounts of a fraction of a cent reach few of the
    // cents between two starts) by a path at least as likely as a mass the
    // push keeps (deep below the start, at larger stakes, none is), the
    // likeliest paths walked first.
    double fibonacci_reached_states() const {
        auto cycle_states = [&](std::int64_t start) {
            double states = 1;
            for (std::size_t c = 0; c + 1 < steps_.size(); ++c) {
                const auto least = static_cast<std::int64_t>(std::ceil((run_.loss_floor + steps_[c].stake) * 100.0));
                states += static_cast<double>(std::max<std::int64_t>(0, start - least));
            }
            return states;
        };
        const std::int64_t top = run_.goal_cents - 1;
        double share = 1;
        if (top >= run_.start_cents && plays(State{top, top, 0})) {
            // Most likely paths first: a state none of whose paths from the
            // start is as likely as a mass the push carries is not held.
            const double least = std::log(reach_least_chance);
            std::unordered_map<std::uint64_t, double> best{{0, 0.0}};
            std::priority_queue<std::pair<double, std::int64_t>> queue;  // (log chance, index into walk)
            std::vector<State> walk{State{top, top, 0}};
            auto key = [&](const State& s) { return (static_cast<std::uint64_t>(top - s.balance) << 7) | s.step; };
            queue.emplace(0.0, 0);
            bool whole = true;
            while (!queue.empty() && whole) {
                const auto [chance, at] = queue.top();
                queue.pop();
                const State from = walk[static_cast<std::size_t>(at)];
                if (chance < best[key(from)]) continue;
                for (const auto& [outcome, p] : {std::pair{Outcome::miss, miss_chance},
                                                 std::pair{Outcome::number_hit, number_chance},
                                                 std::pair{Outcome::six_line_hit, six_line_chance}}) {
                    const State to = next_state(from, outcome);
                    const double c = chance + std::log(p);
                    if (to.balance >= top || c < least || !plays(to)) continue;
                    const auto [it, added] = best.try_emplace(key(to), c);
                    if (!added) {
                        if (c <= it->second) continue;
                        it->second = c;
                    } else if (best.size() > reach_probe_states) {
                        whole = false;
                        break;
                    }
                    walk.push_back(to);
                    queue.emplace(c, static_cast<std::int64_t>(walk.size() - 1));
                }
            }
            if (whole) share = std::min(1.0, static_cast<double>(best.size()) / cycle_states(top));
        }
        constexpr std::int64_t samples = 4096;
        const std::int64_t stride = std::max<std::int64_t>(1, (run_.goal_cents - run_.start_cents) / samples);
        double states = 0;
        for (std::int64_t at = run_.start_cents; at < run_.goal_cents; at += stride)
            states += share * cycle_states(at) * static_cast<double>(stride);
        return std::max(1.0, states);
    }

    // The same, walked once: a price may be asked at several means.
    double reached_states() {
        if (!reached_states_) reached_states_ = fibonacci_reached_states();
        return *reached_states_;
    }

    // The lattice of these amounts, when every move is whole cents and its
    // cells fit densely; nothing otherwise.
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
            const double largest = std::fabs(run_.loss_floor) + std::fabs(run_.goal_line) + std::fabs(step.stake) + 1.0;
            const auto number_cents = didired::cents::exact_credit(step.number_credit,
                                                                    largest + std::fabs(step.number_credit));
            const auto six_cents = didired::cents::exact_credit(step.six_line_credit,
                                                                 largest + std::fabs(step.six_line_credit));
            if (!number_cents || !six_cents) return std::nullopt;
            number.push_back(*number_cents - stake[c]);
            six.push_back(*six_cents - stake[c]);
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
        for (std::size_t c = 0; c < l.number.size(); ++c) {
            if (c == 0) l.apart = l.number[0] - l.six[0];
            else if (l.number[c] - l.six[c] != *l.apart) l.apart.reset();
            if (!l.apart) break;
        }
        l.low = floor_div(lowest() - run_.start_cents, l.delta);
        const std::int64_t high = floor_div(run_.goal_cents - 1 - run_.start_cents, l.delta);
        if (high < 0) return std::nullopt;  // the run bets only below the goal line
        const double balances = static_cast<double>(high - l.low + 1);
        const double starts = fibonacci() ? static_cast<double>(high + 1) : 1.0;
        if (!(balances < double(std::int64_t{1} << 32)) || !(starts < double(1 << 23))) return std::nullopt;  // as cells are packed
        l.balances = static_cast<std::size_t>(balances);
        l.starts = static_cast<std::size_t>(starts);
        return l;
    }

    // The threads the Fibonacci's push takes, and what they gain over one
    // with about `live` cycle starts played at once: each start waits on
    // the one below, so only part of each thread's time is gained (measured
    // on a shared machine: 1.5 to 2.1 times on four threads, 2.3 to 3.8 on
    // eight); they are taken where four starts a thread are played.
    unsigned cycle_threads() const { return std::min(threads_, most_cycle_threads); }
    double cycle_speedup(double live) const {
        const double threads = static_cast<double>(cycle_threads());
        return live >= static_cast<double>(least_band_per_thread) * threads ? std::max(1.0, cycle_thread_gain * threads)
                                                                          : 1.0;
    }

    // The threads the climb takes, as its price chose them (cost()).
    unsigned climb_threads() const { return climb_threads_; }
    // What the climb's round gains on `threads` where its band holds these
    // cells: its parts shared among them, the round as long as the
    // thread given the most.
    static double climb_speedup(double band, unsigned threads) {
        const double parts = std::max(1.0, std::floor(band / static_cast<double>(climb_part)));
        const double given = std::min(parts, static_cast<double>(threads));
        const double even = parts / std::ceil(parts / given);
        return 1 + climb_thread_gain * (even - 1);
    }

    // Whether the Martingale's push is by bands over its lattice (their
    // memory is the runs' band, priced as such).
    bool pushes_bands() const { return lattice_ && !fibonacci(); }

    // Whether the lattice's cells are held densely (for the Fibonacci, by
    // cycle start too).
    bool dense() const {
        return lattice_ && static_cast<double>(lattice_->cells()) * bytes_per_cell <= lattice_bound;
    }

    // The least balance index that may play each step (the loop's own
    // test, in doubles, at the lattice's balances), the highest below the
    // goal line past the last.
    std::vector<std::int64_t> needs(const Lattice& l) {
        const std::int64_t high = l.low + static_cast<std::int64_t>(l.balances) - 1;
        std::vector<std::int64_t> need(l.stake.size());
        for (std::size_t c = 0; c < need.size(); ++c) {
            std::int64_t k = l.low;
            while (k <= high + 1 && !affordable(run_.start_cents + k * l.delta, steps_[c])) {
                clock_.tick();
                ++k;
            }
            need[c] = steps_[c].limit.within ? k : high + 1;
        }
        return need;
    }

    // The Martingale's hits all lead to step 0: each step's masses are one
    // band of balances, that of step 0 some rounds before; a hit adds a
    // whole band to step 0 at its move up; the band's ends whose masses are
    // negligible are trimmed.
    std::vector<Sum> push_bands(const Lattice& l, double until) {
        const std::size_t depth = l.stake.size();
        const std::int64_t width = static_cast<std::int64_t>(l.balances);
        // Indices from 0: a balance index k is at k - low.
        std::vector<std::int64_t> first(depth);  // the least index that plays the step
        {
            const std::vector<std::int64_t> need = needs(l);
            for (std::size_t c = 0; c < depth; ++c) first[c] = need[c] - l.low;
        }
        // A run at step c has missed c times since its cycle began: its mass
        // is that of step 0 c rounds before, times miss_chance^c, c stakes
        // lower. So each round's step 0 is kept (`kept` rounds of them, a
        // ring), and step c reads the one of c rounds before in place: at
        // cell i of that round's band lies the balance index i - fallen[c].
        // A miss then moves nothing; only the hits are added up, into the
        // next round's step 0.
        std::vector<std::int64_t> fallen(depth, 0);
        for (std::size_t c = 1; c < depth; ++c) fallen[c] = fallen[c - 1] + l.stake[c - 1];
        std::vector<double> reach(depth, 1.0);  // miss_chance^c
        for (std::size_t c = 1; c < depth; ++c) reach[c] = reach[c - 1] * miss_chance;
        // Each band holds the cells of the round it was step 0 of, and
        // `gather_block` more on either side; every cell outside [lo, hi]
        // holds 0: the hits are gathered a whole block of cells at a time,
        // and read 0 where a band has none (the climb reads no cell outside
        // [lo, hi], so its bands are never set back). A band reused as step
        // 0 is laid again over the cells it receives (the runs' band, not
        // the chain's balances).
        struct Band {
            std::vector<double> store;
            std::int64_t base = 0;  // the cell at store[0]
            double* at(std::int64_t cell) { return store.data() + (cell - base); }
            // Lays the band, all 0, over cells [from, to].
            void lay(std::int64_t from, std::int64_t to) {
                base = from - gather_block;
                const auto size = static_cast<std::size_t>(to - from + 1 + 2 * gather_block);
                if (store.size() < size) store.resize(size, 0.0);
            }
            // The cells that may hold mass at the band's step; empty when lo > hi.
            std::int64_t lo = std::numeric_limits<std::int64_t>::max(), hi = std::numeric_limits<std::int64_t>::min();
            // The cells written as step 0 (set back to 0 before the band is reused).
            std::int64_t written_lo = std::numeric_limits<std::int64_t>::max();
            std::int64_t written_hi = std::numeric_limits<std::int64_t>::min();
        };
        const std::size_t kept = depth + 1;
        std::vector<Band> ring(kept);
        // The band of step c in round `round`.
        auto band_of = [&](std::size_t round, std::size_t c) -> Band& { return ring[(round + kept - c) % kept]; };
        std::vector<Sum> bets(1);
        Sum ended_mass;
        {
            const std::int64_t start = -l.low;
            if (start < first[0] || start >= width) {
                bets.back().add(1.0);
                return bets;
            }
            Band& band = ring[0];
            band.lay(start, start);
            *band.at(start) = 1.0;
            band.lo = band.hi = band.written_lo = band.written_hi = start;
        }
        // Trims a band at step c of cells whose mass is negligible.
        auto trim = [&](Band& band, std::size_t c) {
            while (band.lo <= band.hi && reach[c] * *band.at(band.lo) < negligible) *band.at(band.lo++) = 0;
            while (band.lo <= band.hi && reach[c] * *band.at(band.hi) < negligible) *band.at(band.hi--) = 0;
        };
        double work = 0, held = 0;
        std::vector<Hit> hits;
        std::vector<double> landed;  // where the hits are read once: the reached masses summed where a number hit lands
        const std::optional<Climb> climb = climb_of(l);
        // Where the landing sums follow from the round before: B of the
        // round before over cells [sums_lo, sums_hi], and this round's A.
        std::vector<double> sums, next_sums;
        std::vector<ClimbRound::Taken> taken;
        const ClimbKernels& climber = climb_kernels();
        std::int64_t sums_lo = 0, sums_hi = -1, sums_base = 0;  // sums[i - sums_base] for cell i
        std::vector<ClimbRound> parts;
        std::vector<Lanes> parts_ends;
        std::vector<ClimbCut> cuts;  // the round's bands that end whole or in part after a miss
        std::vector<double> cut_sums;
        PartsRunner run_parts;  // in their order on this thread, unless a team runs them
        auto push_rounds = [&](RoundTeam* team) {
            if (team)
                run_parts = [team](std::size_t count, const std::function<void(std::size_t)>& part) {
                    team->parts(count, part);
                };
        for (std::size_t round = 1; ended_mass.value() < until; ++round) {
            check_round(round, work);
            bets.emplace_back();
            Sum& ends = bets.back();
            // This round's step 0 (the band of the deepest step of the round
            // before last, set back to 0).
            Band& out = band_of(round, 0);
            bool any = false;
            if (climb) {
                const std::size_t deepest = depth - 2;  // the deepest step that plays
                Band& zero = band_of(round - 1, 0);
                cuts.clear();
                for (std::size_t c = 0; c < depth; ++c) {
                    Band& band = band_of(round - 1, c);
                    if (band.lo > band.hi) continue;
                    any = true;
                    // A miss: the cells below what plays the next step end
                    // (all, after the deepest step that plays: summed with
                    // the pass below, which reads them).
                    const std::int64_t in_lo = c < deepest ? std::max(band.lo, first[c + 1] + fallen[c + 1]) : band.hi + 1;
                    if (band.lo < in_lo) {
                        const std::int64_t n = std::min(band.hi + 1, in_lo) - band.lo;
                        work += static_cast<double>(n);
                        const std::int64_t gain = climb->first_gain + static_cast<std::int64_t>(c) * climb->rise;
                        if (c < deepest) cuts.push_back(ClimbCut{band.at(band.lo), band.lo, band.lo + n, gain, reach[c] * miss_chance});
                    }
                }
                if (!any) break;
                // A: step 0 of the round before moved s_0, and B moved rise;
                // held with `pad` cells of 0 on either side (a six-line
                // hit reads `apart` cells on).
                const std::int64_t apart = *l.apart;
                const std::int64_t pad = apart >= 0 ? apart : -apart;
                std::int64_t lo = std::numeric_limits<std::int64_t>::max(), hi = std::numeric_limits<std::int64_t>::min();
                if (zero.lo <= zero.hi) {
                    lo = zero.lo + climb->first_gain;
                    hi = zero.hi + climb->first_gain;
                }
                if (sums_lo <= sums_hi) {
                    lo = std::min(lo, sums_lo + climb->rise);
                    hi = std::max(hi, sums_hi + climb->rise);
                }
                if (lo > hi) {  // nothing but negligible masses plays on
                    for (const ClimbCut& cut : cuts) ends.add(cut.weight * wide_sum_of(cut.from, cut.end - cut.lo));
                    break;
                }
                const std::int64_t base = lo - pad;  // the cell at next_sums[0]
                // Every cell of it is written below, each once.
                const auto cells = static_cast<std::size_t>(hi - lo + 1 + 2 * pad);
                if (next_sums.size() < cells) next_sums.resize(cells);
                auto sum = [&](std::int64_t cell) { return next_sums.data() + (cell - base); };
                work += static_cast<double>(hi - lo + 1);
                for (std::int64_t j = lo; j <= hi; j += 256) clock_.tick();
                // The hits: a number hit's mass at j is number_chance * A(j),
                // a six-line hit's six_line_chance * A(j + apart); what lands
                // outside the cells that play step 0 ends.
                const std::int64_t lands_lo = std::min(lo, lo - apart), lands_hi = std::max(hi, hi - apart);
                const std::int64_t in_lo = std::max(lands_lo, first[0]), in_hi = std::min(lands_hi, width - 1);
                // Those ends are summed over A at the ends of [lo, hi]:
                // there B is taken from A only once they are.
                std::int64_t late_lo = lo, late_hi = hi + 1;  // B is taken in the loop from [late_lo, late_hi)
                for (const std::int64_t offset : {std::int64_t{0}, apart}) {
                    late_lo = std::max(late_lo, std::min(hi + 1, in_lo + offset));
                    late_hi = std::min(late_hi, std::max(lo, in_hi + 1 + offset));
                }
                if (in_lo <= in_hi) {
                    out.lo = in_lo;
                    out.hi = in_hi;
                    out.lay(out.lo, out.hi);
                    held = static_cast<double>((sums.capacity() + next_sums.capacity()) * sizeof(double));
                    for (const Band& band : ring) held += static_cast<double>(band.store.size() * sizeof(double));
                    if (held > static_cast<double>(chain_bound))
                        refuse_memory(round, static_cast<std::size_t>(held / sizeof(double)));
                    work += static_cast<double>(in_hi - in_lo + 1);
                }
                // B: A less its deepest step, and less the cells of each
                // step that do not play the next (set to 0 below, as the
                // bands move on): what each step's band, `gain` on, takes
                // from cells [lo, end), in the order of the steps.
                taken.clear();
                for (std::size_t c = 0; c <= deepest; ++c) {
                    Band& band = band_of(round - 1, c);
                    if (band.lo > band.hi) continue;
                    const std::int64_t ends_at = c < deepest ? std::min(band.hi + 1, first[c + 1] + fallen[c + 1]) : band.hi + 1;
                    const std::int64_t gain = climb->first_gain + static_cast<std::int64_t>(c) * climb->rise;
                    const std::int64_t from_lo = std::max(band.lo, lo - gain), from_end = std::min(ends_at, hi - gain + 1);
                    if (from_lo < from_end) taken.push_back(ClimbRound::Taken{band.at(from_lo), reach[c], from_lo + gain, from_end + gain});
                }
                Band& deepest_band = band_of(round - 1, deepest);
                const bool from_sums = sums_lo <= sums_hi, from_zero = zero.lo <= zero.hi, ends_deepest = deepest_band.lo <= deepest_band.hi;
                const ClimbRound pass{
                    ClimbRound::Cells{next_sums.data(), base},
                    from_sums ? sums.data() + (sums_lo - sums_base) : nullptr,
                    from_sums ? sums_lo + climb->rise : 1,
                    from_sums ? sums_hi + climb->rise : 0,
                    from_zero ? zero.at(zero.lo) : nullptr,
                    from_zero ? zero.lo + climb->first_gain : 1,
                    from_zero ? zero.hi + climb->first_gain : 0,
                    ClimbRound::Cells{in_lo <= in_hi ? out.at(in_lo) : nullptr, in_lo},
                    in_lo,
                    in_hi,
                    apart,
                    pad,
                    lo,
                    hi,
                    late_lo,
                    late_hi,
                    taken.data(),
                    taken.size(),
                    ends_deepest ? deepest_band.at(deepest_band.lo) : nullptr,
                    ends_deepest ? deepest_band.lo : 1,
                    ends_deepest ? deepest_band.hi : 0,
                    climb->first_gain + static_cast<std::int64_t>(deepest) * climb->rise,
                };
                const double deepest_ends = climb_in_parts(climber, pass, cuts, run_parts, parts, parts_ends, cut_sums);
                for (std::size_t k = 0; k < cuts.size(); ++k) ends.add(cuts[k].weight * cut_sums[k]);
                // Where the pass's B ended (B is taken in it from late_lo on, a
                // block's worth of cells behind its A).
                const std::int64_t taken_to = std::max(late_lo, std::min(late_hi, hi + 1));
                if (ends_deepest) ends.add(reach[deepest] * miss_chance * deepest_ends);
                for (std::size_t c = deepest + 1; c < depth; ++c) {
                    Band& band = band_of(round - 1, c);
                    if (band.lo <= band.hi)
                        ends.add(reach[c] * miss_chance * sum_of(band.at(band.lo), band.hi - band.lo + 1));
                }
                for (const auto& [offset, chance] :
                     {std::pair{std::int64_t{0}, number_chance}, std::pair{apart, six_line_chance}}) {
                    if (const std::int64_t below = std::min(hi + 1, in_lo + offset); lo < below)
                        ends.add(chance * sum_of(sum(lo), below - lo));
                    if (const std::int64_t above = std::max(lo, in_hi + 1 + offset); above <= hi)
                        ends.add(chance * sum_of(sum(above), hi - above + 1));
                }
                climber.take(pass, lo, std::min(late_lo, hi + 1));
                climber.take(pass, std::max(taken_to, late_lo), hi + 1);
                // Its ends whose sums are negligible trimmed.
                std::int64_t kept_lo = lo, kept_hi = hi;
                while (kept_lo <= kept_hi && std::fabs(*sum(kept_lo)) < negligible) ++kept_lo;
                while (kept_lo <= kept_hi && std::fabs(*sum(kept_hi)) < negligible) --kept_hi;
                std::swap(sums, next_sums);
                sums_base = base;
                sums_lo = kept_lo;
                sums_hi = kept_hi;
            }
            for (std::size_t c = 0; c < depth && !climb; ++c) {
                Band& band = band_of(round - 1, c);
                if (band.lo > band.hi) continue;
                any = true;
                work += static_cast<double>(band.hi - band.lo + 1);
                for (std::int64_t i = band.lo; i <= band.hi; i += 256) clock_.tick();
                // A miss: the cells below what plays the next step end (all,
                // after the deepest step).
                if (c + 1 < depth) {
                    const double weight = reach[c] * miss_chance;
                    const std::int64_t in_lo = std::max(band.lo, first[c + 1] + fallen[c + 1]);
                    if (band.lo < in_lo) ends.add(weight * sum_of(band.at(band.lo), std::min(band.hi + 1, in_lo) - band.lo));
                } else {
                    ends.add(miss_chance * reach[c] * sum_of(band.at(band.lo), band.hi - band.lo + 1));
                }
                // The hits, to step 0 of the next round, `move` up from the
                // cell's balance; what falls outside the cells that play
                // step 0 ends.
                for (const auto& [move, chance] :
                     {std::pair{l.number[c], number_chance}, std::pair{l.six[c], six_line_chance}}) {
                    const double weight = chance * reach[c];
                    const std::int64_t shift = move - fallen[c];  // from the band's cell to step 0's
                    const std::int64_t in_lo = std::max(band.lo, first[0] - shift);
                    const std::int64_t in_hi = std::min(band.hi, width - 1 - shift);
                    if (const std::int64_t below = std::min(band.hi + 1, in_lo); band.lo < below)
                        ends.add(weight * sum_of(band.at(band.lo), below - band.lo));
                    if (const std::int64_t above = std::max(band.lo, in_hi + 1); above <= band.hi)
                        ends.add(weight * sum_of(band.at(above), band.hi - above + 1));
                    if (in_lo > in_hi) continue;
                    if (!l.apart) hits.push_back(Hit{band.at(band.lo), weight, band.lo + shift, band.hi + shift});
                    out.lo = std::min(out.lo, in_lo + shift);
                    out.hi = std::max(out.hi, in_hi + shift);
                }
                if (l.apart && c < l.number.size()) {
                    const std::int64_t shift = l.number[c] - fallen[c];
                    hits.push_back(Hit{band.at(band.lo), reach[c], band.lo + shift, band.hi + shift});
                }
            }
            if (!any) break;
            if (!climb && out.lo <= out.hi) {
                out.lay(out.lo, out.hi);
                // Where the hits of a step are read once, the cells of
                // step 0 and the six-line hit's `apart` cells further on.
                const std::int64_t apart = l.apart.value_or(0);
                const std::int64_t landed_lo = out.lo + std::min<std::int64_t>(0, apart);
                const std::int64_t landed_hi = out.hi + std::max<std::int64_t>(0, apart);
                if (l.apart && landed.size() < static_cast<std::size_t>(landed_hi - landed_lo + 1 + gather_block))
                    landed.resize(static_cast<std::size_t>(landed_hi - landed_lo + 1 + gather_block));
                held = static_cast<double>(landed.size() * sizeof(double));
                for (const Band& band : ring) held += static_cast<double>(band.store.size() * sizeof(double));
                if (held > static_cast<double>(chain_bound)) refuse_memory(round, static_cast<std::size_t>(held / sizeof(double)));
                if (!l.apart) {
                    gather(hits, out.lo, out.hi, out.at(out.lo));
                } else {
                    gather(hits, landed_lo, landed_hi, landed.data());
                    const double* number_lands = landed.data() + (out.lo - landed_lo);
                    const double* six_lands = number_lands + apart;
                    double* to = out.at(out.lo);
                    for (std::int64_t i = 0; i <= out.hi - out.lo; ++i)
                        to[i] = number_chance * number_lands[i] + six_line_chance * six_lands[i];
                }
            }
            hits.clear();
            ended_mass.add(ends.value());
            // The next round's bands: step 0 the one just added up; step c
            // + 1 this round's step c, less the cells that ended.
            out.written_lo = out.lo;
            out.written_hi = out.hi;
            trim(out, 0);
            for (std::size_t c = 0; c + 1 < depth; ++c) {
                Band& band = band_of(round - 1, c);
                if (band.lo > band.hi) continue;
                const std::int64_t plays = std::min(band.hi + 1, first[c + 1] + fallen[c + 1]);
                if (!climb && band.lo < plays) std::fill(band.at(band.lo), band.at(plays), 0.0);
                band.lo = std::max(band.lo, plays);
                // (The climb's bands are read whole to their deepest step.)
                if (!climb) trim(band, c + 1);
            }
            // The deepest step's band is read: set back to 0 (but in the
            // climb), it becomes the next round's step 0.
            Band& spent = band_of(round - 1, depth - 1);
            if (!climb && spent.written_lo <= spent.written_hi)
                std::fill(spent.at(spent.written_lo), spent.at(spent.written_hi) + 1, 0.0);
            spent.lo = spent.written_lo = std::numeric_limits<std::int64_t>::max();
            spent.hi = spent.written_hi = std::numeric_limits<std::int64_t>::min();
        }
        };
        if (const unsigned threads = climb ? climb_threads() : 1; threads > 1)
            RoundTeam::run(threads, [&](RoundTeam& team) { push_rounds(&team); });
        else
            push_rounds(nullptr);
        return bets;
    }

    // The Fibonacci's masses by cycle start J, each step's a band of
    // distances j below it (j = 0 only at step 0: the cycle's start): a miss
    // moves a band one step on and one stake deeper, a hit one step back
    // (not below the first) and its move up; the cells it lifts to J or
    // above start a cycle there, each at its own J.
    //
    // A hit never lifts mass to a lower start, so the rounds are pushed in
    // blocks, each cycle through the whole block before the next start up:
    // what the starts below send a cycle in each round of the block is all
    // there when its turn comes. A cycle's bands then stay in the cache
    // for the block instead of being read from memory every round. The
    // block's endings are read once it is done, and the push stops at the
    // first round where the chance asked for has ended (the rounds pushed
    // past it in the block are not reported).
    std::vector<Sum> push_cycles(const Lattice& l, double until) {
        const std::size_t depth = l.stake.size();
        const std::int64_t high = l.low + static_cast<std::int64_t>(l.balances) - 1;  // a balance index
        const std::vector<std::int64_t> need = needs(l);
        struct Band {
            std::vector<double> mass;  // by j from 0
            std::int64_t lo = std::numeric_limits<std::int64_t>::max(), hi = std::numeric_limits<std::int64_t>::min();
        };
        struct Cycle {
            std::vector<Band> live, next;
            bool playing = false;  // holds mass after the last round pushed
        };
        std::vector<Cycle> cycles(l.starts);
        // The cycles each round of the block starts, by round and start.
        std::vector<double> arrivals(cycle_block * l.starts, 0.0);
        std::vector<Sum> bets(1);
        double work = 0;
        std::int64_t rise = 0;  // the largest move of a hit
        for (std::size_t c = 0; c < l.number.size(); ++c) rise = std::max({rise, l.number[c], l.six[c]});
        // The deepest j that plays step c below start J (none when negative).
        auto deepest = [&](std::int64_t J, std::size_t c) { return J - need[c]; };
        // Adds weight * the cells [lo, hi] of `from` to step `to` of the same
        // cycle, moved `move` deeper (j + move); what falls outside the cells
        // that play it ends. Only moves that keep j above 0.
        auto move_band = [&](std::int64_t J, Cycle& cycle, const Band& from, std::int64_t lo, std::int64_t hi,
                             std::size_t to, std::int64_t move, double weight, Sum& ends) {
            if (lo > hi) return;
            const std::int64_t in_hi = std::min(hi, deepest(J, to) - move);
            // The cells that end, summed plainly (of like size) and added once.
            const std::int64_t from_end = std::max(lo, in_hi + 1);
            if (const double ended = sum_of(from.mass.data() + from_end, hi - from_end + 1); ended > 0)
                ends.add(weight * ended);
            if (lo > in_hi) return;
            Band& band = cycle.next[to];
            const auto top = static_cast<std::size_t>(in_hi + move);
            if (band.mass.size() <= top) band.mass.resize(top + 1, 0.0);
            double* out = band.mass.data() + (lo + move);
            const double* in = from.mass.data() + lo;
            const std::int64_t n = in_hi - lo + 1;
            for (std::int64_t i = 0; i < n; ++i) out[i] += weight * in[i];
            band.lo = std::min(band.lo, lo + move);
            band.hi = std::max(band.hi, in_hi + move);
        };
        // A cycle's start reached `mass` times after the round whose
        // endings are `ends`: an ending unless step 0 plays there.
        auto start_at = [&](std::int64_t J, Cycle& cycle, double mass, Sum& ends) {
            if (mass < negligible) return;
            if (0 > deepest(J, 0)) {
                ends.add(mass);
                return;
            }
            Band& band = cycle.next[0];
            if (band.mass.empty()) band.mass.resize(1, 0.0);
            band.mass[0] += mass;
            band.lo = std::min<std::int64_t>(band.lo, 0);
            band.hi = std::max<std::int64_t>(band.hi, 0);
        };
        // The next round's bands of a cycle, their negligible ends
        // trimmed, become its live ones.
        auto turn = [&](Cycle& cycle) {
            cycle.playing = false;
            for (Band& band : cycle.next) {
                while (band.lo <= band.hi && band.mass[static_cast<std::size_t>(band.lo)] < negligible)
                    band.mass[static_cast<std::size_t>(band.lo++)] = 0;
                while (band.lo <= band.hi && band.mass[static_cast<std::size_t>(band.hi)] < negligible)
                    band.mass[static_cast<std::size_t>(band.hi--)] = 0;
                if (band.lo <= band.hi) cycle.playing = true;
            }
            std::swap(cycle.live, cycle.next);
        };
        auto bands_of = [&](Cycle& cycle) {
            if (cycle.live.empty()) {
                cycle.live.resize(depth);
                cycle.next.resize(depth);
            }
        };
        // One round of the cycle at J, its endings to `ends`, the cycles
        // its hits start to `started` (by start).
        auto push_round = [&](std::int64_t J, Cycle& cycle, Sum& ends, double* started, SignalClock& clock,
                              double& pushed) {
            for (std::size_t c = 0; c < depth; ++c) {
                Band& band = cycle.live[c];
                if (band.lo > band.hi) continue;
                pushed += static_cast<double>(band.hi - band.lo + 1);
                for (std::int64_t i = band.lo; i <= band.hi; i += 256) clock.tick();
                if (c + 1 < depth) {
                    move_band(J, cycle, band, band.lo, band.hi, c + 1, l.stake[c], miss_chance, ends);
                } else {
                    ends.add(miss_chance * sum_of(band.mass.data() + band.lo, band.hi - band.lo + 1));
                }
                const std::size_t back = c > 0 ? c - 1 : 0;
                for (const auto& [move, chance] :
                     {std::pair{l.number[c], number_chance}, std::pair{l.six[c], six_line_chance}}) {
                    // Cells with j <= move reach J or above: each starts a cycle
                    // there (past the goal line, an ending).
                    const std::int64_t last = std::min(band.hi, move);
                    if (band.lo <= last) {
                        const std::int64_t beyond = std::min(last, J + move - high - 1);  // j up to it: past the line
                        if (const double ended = sum_of(band.mass.data() + band.lo, beyond - band.lo + 1); ended > 0)
                            ends.add(chance * ended);
                        double* at = started + (J + move);
                        for (std::int64_t j = std::max(band.lo, beyond + 1); j <= last; ++j)
                            *(at - j) += chance * band.mass[static_cast<std::size_t>(j)];
                    }
                    move_band(J, cycle, band, std::max(band.lo, move + 1), band.hi, back, -move, chance, ends);
                }
                std::fill(band.mass.begin() + band.lo, band.mass.begin() + band.hi + 1, 0.0);
                band = Band{std::move(band.mass)};
            }
        };
        bands_of(cycles[0]);
        start_at(0, cycles[0], 1.0, bets[0]);
        turn(cycles[0]);
        std::int64_t lowest_playing = cycles[0].playing ? 0 : std::numeric_limits<std::int64_t>::max();
        std::int64_t highest_playing = cycles[0].playing ? 0 : -1;
        Sum ended_mass;
        // The starts of a block are pushed by as many threads as are free,
        // in groups of neighbouring starts, each group by one of them, up
        // the starts in order: a group pushes a round, start by start up
        // its starts, once the group below has pushed it, so every start's
        // arrivals and every round's endings are added in the order of one
        // thread (a start's round reads only its own bands and what the
        // starts below sent it that round), and the answer is the same on
        // any number of them. A group waits for the one below asleep, so
        // that waiting spends no processor time (the time bound counts it
        // as work); its starts are enough for a round's turn to outlast
        // the wake-up. On one thread a group is one start, through the
        // whole block before the next: its bands stay in the cache.
        for (std::size_t first = 1; lowest_playing <= highest_playing; first += cycle_block) {
            check_round(first, work);
            const auto rounds = static_cast<std::size_t>(
                std::min(static_cast<double>(cycle_block), std::floor(most_rounds_) + 1 - static_cast<double>(first)));
            bets.resize(first + rounds);
            std::vector<char> any_playing(rounds, 0);  // after each round of the block
            // The starts a hit of the block may reach.
            const std::int64_t last = static_cast<std::int64_t>(std::min<double>(
                static_cast<double>(high), static_cast<double>(highest_playing) + static_cast<double>(rounds * rise)));
            const auto count = static_cast<std::size_t>(last - lowest_playing + 1);
            // Threads where the runs' band of starts keeps them busy.
            const auto band = static_cast<std::size_t>(highest_playing - lowest_playing + 1);
            const unsigned threads = band >= least_band_per_thread * cycle_threads() ? cycle_threads() : 1u;
            const std::size_t group =
                threads == 1 ? 1 : std::max<std::size_t>(least_cycle_group, band / (cycle_groups_per_thread * threads));
            const std::size_t groups = (count + group - 1) / group;
            RoundsPushed pushed_rounds(groups);
            // The highest start a hit of the block reached (no start above
            // the runs' band plays: it starts there).
            std::atomic<std::int64_t> reached{highest_playing};
            std::atomic<std::size_t> idle_from{groups};  // the groups from it on receive nothing in the block
            // The first group whose push failed: the groups above it wait
            // on it and are called off, those below end their turn (the
            // error told is the lowest group's, as one thread meets it).
            std::atomic<std::size_t> failed_at{groups};
            std::atomic<double> block_work{0};
            const std::int64_t lowest = lowest_playing;
            auto push_group = [&](std::size_t g) {
                const std::int64_t from = lowest + static_cast<std::int64_t>(g * group);
                const std::int64_t to = std::min<std::int64_t>(last, from + static_cast<std::int64_t>(group) - 1);
                // The thread's own clock, over all the starts it pushes (one
                // start's turn is far shorter than the clock's period).
                static thread_local SignalClock clock;
                double pushed = 0;
                try {
                    if (g >= idle_from.load(std::memory_order_acquire)) {
                        pushed_rounds.publish(g, rounds);
                        return;
                    }
                    check_round(first, work + block_work.load(std::memory_order_relaxed));
                    for (std::size_t r = 0; r < rounds; ++r) {
                        while (g > 0 && !pushed_rounds.wait_beyond(g - 1, r)) {
                            // A millisecond asleep: the signals are answered.
                            check_signals();
                        }
                        if (failed_at.load(std::memory_order_acquire) < g) throw WorkCalledOff{};
                        if (g >= idle_from.load(std::memory_order_acquire)) break;
                        Sum& ends = bets[first + r];
                        double* round_started = arrivals.data() + r * l.starts;
                        for (std::int64_t J = from; J <= to; ++J) {
                            Cycle& cycle = cycles[static_cast<std::size_t>(J)];
                            double& mass = round_started[static_cast<std::size_t>(J)];
                            if (!cycle.playing && mass == 0) continue;
                            bands_of(cycle);
                            if (cycle.playing) {
                                push_round(J, cycle, ends, round_started, clock, pushed);
                                std::int64_t seen = reached.load(std::memory_order_relaxed);
                                const std::int64_t up_to = std::min<std::int64_t>(high, J + rise);
                                while (seen < up_to && !reached.compare_exchange_weak(seen, up_to)) {
                                }
                            }
                            start_at(J, cycle, mass, ends);
                            mass = 0;
                            turn(cycle);
                            if (cycle.playing) any_playing[r] = 1;
                        }
                        pushed_rounds.publish(g, r + 1);
                    }
                } catch (...) {
                    std::size_t seen = failed_at.load();
                    while (g < seen && !failed_at.compare_exchange_weak(seen, g)) {
                    }
                    pushed_rounds.publish(g, rounds);  // the group above wakes, and is called off
                    throw;
                }
                block_work.fetch_add(pushed, std::memory_order_relaxed);
                // Every start below has pushed the whole block: past the
                // highest they reached, nothing more arrives.
                if (to + 1 > reached.load()) {
                    std::size_t seen = idle_from.load();
                    while (g + 1 < seen && !idle_from.compare_exchange_weak(seen, g + 1)) {
                    }
                }
                pushed_rounds.publish(g, rounds);
            };
            run_items(groups, threads, push_group);
            work += block_work.load();
            std::int64_t next_lowest = std::numeric_limits<std::int64_t>::max(), next_highest = -1;
            for (std::int64_t J = lowest; J <= last; ++J)
                if (cycles[static_cast<std::size_t>(J)].playing) {
                    next_lowest = std::min(next_lowest, J);
                    next_highest = std::max(next_highest, J);
                }
            lowest_playing = next_lowest;
            highest_playing = next_highest;
            for (std::size_t r = 0; r < rounds; ++r) {
                ended_mass.add(bets[first + r].value());
                if (ended_mass.value() >= until || !any_playing[r]) {
                    bets.resize(first + r + 1);
                    return bets;
                }
            }
        }
        return bets;
    }

    std::vector<Sum> push_lattice(const Lattice& l, double until) {
        const std::size_t depth = l.stake.size();
        const std::vector<std::int64_t> need = needs(l);
        const std::int64_t high = l.low + static_cast<std::int64_t>(l.balances) - 1;  // the highest below the goal line
        std::vector<double> live(l.cells(), 0.0), next(l.cells(), 0.0);
        // The cells holding mass: (cycle start j, step c, balance index k - low), packed.
        std::vector<std::uint64_t> live_cells, next_cells;
        std::vector<Sum> bets;
        Sum ended_mass;
        double work = 0;
        std::size_t round = 0;
        // Where a bet leaves the mass: an ending, with its number of bets,
        // or a state that plays on.
        auto place = [&](std::int64_t k, std::size_t c, std::int64_t j, double mass) {
            if (mass < negligible) return;
            if (k < need[c] || k > high) {
                bets.back().add(mass);
                ended_mass.add(mass);
                return;
            }
            const std::size_t offset = static_cast<std::size_t>(k - l.low);
            const std::size_t cell = (static_cast<std::size_t>(j) * depth + c) * l.balances + offset;
            if (next[cell] == 0)
                next_cells.push_back((static_cast<std::uint64_t>(j) << 40) | (static_cast<std::uint64_t>(c) << 32) |
                                     offset);
            next[cell] += mass;
        };
        bets.emplace_back();
        place(0, 0, 0, 1.0);
        while (!next_cells.empty() && ended_mass.value() < until) {
            std::swap(live, next);
            std::swap(live_cells, next_cells);
            next_cells.clear();
            ++round;
            work += static_cast<double>(live_cells.size());
            check_round(round, work);
            bets.emplace_back();  // the endings after `round` bets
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
                    if (!fibonacci())
                        place(to, 0, 0, mass * chance);
                    else if (to >= j)  // back where the cycle started, or above: a new cycle
                        place(to, 0, std::min<std::int64_t>(to, high), mass * chance);
                    else
                        place(to, back, j, mass * chance);
                }
            }
        }
        return bets;
    }

    // ---- any amounts: the states hashed ----------------------------------

    // The rounds of a push over a table of states (MassTable, DenseMasses):
    // each round's states that `moved` does not move on end there
    // (counted); `before_round(round, live, next)` checks a round before its
    // states are read.
    template <class Table, class BeforeRound, class Moved>
    std::vector<Sum> push_rounds(Table& live, Table& next, double until, BeforeRound before_round, Moved moved) {
        std::vector<Sum> bets;
        Sum ended_mass;
        double work = 0;
        for (std::size_t round = 0;; ++round) {
            std::swap(live, next);
            next.clear();
            work += static_cast<double>(live.size());
            check_round(round, work);
            before_round(round, live, next);
            bets.emplace_back();
            live.for_each([&](const State& s, double mass) {
                clock_.tick();
                if (!moved(s, mass, next)) {
                    bets.back().add(mass);
                    ended_mass.add(mass);
                    return;
                }
            });
            if (next.size() == 0 || ended_mass.value() >= until) break;
        }
        return bets;
    }

    std::vector<Sum> push_hashed(double until) {
        MassTable live, next;
        next.add(State{run_.start_cents, fibonacci() ? run_.start_cents : 0, 0}, 1.0);
        return push_rounds(
            live, next, until,
            [&](std::size_t round, const MassTable& now, const MassTable& after) {
                if (now.bytes() + after.bytes() > static_cast<double>(chain_bound)) refuse_memory(round, now.size());
            },
            [&](const State& s, double mass, MassTable& to) {
                if (!plays(s)) return false;
                spread_mass(s, mass, to);
                return true;
            });
    }

    // The Fibonacci's push at amounts of a fraction of a cent, its states
    // held densely (DenseMasses): push_hashed's rounds, with each state's
    // test and moves below the goal line read from tables by step and
    // balance, made once by the same arithmetic (next_state, plays).
    std::vector<Sum> push_dense_states(double until) {
        DenseMasses live = dense_states_table(), next = dense_states_table();
        const std::int64_t low = lowest(), goal = run_.goal_cents;
        const auto balances = static_cast<std::size_t>(goal - low);
        struct Moves {
            std::int64_t miss, number, six;  // the balances after each result, in cents
            bool plays;
        };
        std::vector<Moves> moves(steps_.size() * balances);
        for (std::size_t c = 0; c < steps_.size(); ++c)
            for (std::size_t b = 0; b < balances; ++b) {
                clock_.tick();
                // A cycle started at the goal line: every hit lands at or
                // above its start or below it as it would for any other.
                const State s{low + static_cast<std::int64_t>(b), goal, static_cast<unsigned>(c)};
                Moves& m = moves[c * balances + b];
                m.plays = plays(s);
                if (!m.plays) continue;
                m.miss = next_state(s, Outcome::miss).balance;
                m.number = next_state(s, Outcome::number_hit).balance;
                m.six = next_state(s, Outcome::six_line_hit).balance;
            }
        next.add(State{run_.start_cents, run_.start_cents, 0}, 1.0);
        return push_rounds(
            live, next, until, [](std::size_t, const DenseMasses&, const DenseMasses&) {},
            [&](const State& s, double mass, DenseMasses& to) {
                const Moves* m =
                    s.balance < goal ? &moves[s.step * balances + static_cast<std::size_t>(s.balance - low)] : nullptr;
                if (m ? !m->plays : !plays(s)) return false;
                if (!m) {
                    spread_states(s, mass, to);
                    return true;
                }
                // As next_state: a hit at or above the cycle's start begins one there.
                const unsigned back = s.step > 0 ? s.step - 1 : 0;
                if (const double x = mass * miss_chance; x >= negligible) to.add(State{m->miss, s.last, s.step + 1}, x);
                for (const auto& [at, chance] : {std::pair{m->number, number_chance}, std::pair{m->six, six_line_chance}})
                    if (const double x = mass * chance; x >= negligible)
                        to.add(at >= s.last ? State{at, at, 0} : State{at, s.last, back}, x);
                return true;
            });
    }

    void tabulate_steps() {
        const std::int64_t highest = run_.goal_cents - 1;
        for (unsigned c = 0;; ++c) {
            if (c == most_steps || (fibonacci() && c == fibonacci::table_size)) {
                PyErr_SetString(PyExc_SystemError, "distribution: a losing streak beyond the tabulated steps");
                throw frame::PyError();
            }
            Step step{};
            switch (progression_) {
                case Progression::fibonacci:
                    step.stake = fibonacci::stake(money_, static_cast<double>(fibonacci::multipliers[c]));
                    step.number_credit = fibonacci::number_credit(money_, step.stake);
                    step.six_line_credit = fibonacci::six_line_credit(money_, step.stake);
                    break;
                case Progression::martingale:
                    step.stake = c == 0 ? martingale::stake_after_hit(money_)
                                        : martingale::stake_after_miss(money_, steps_.back().stake);
                    step.number_credit = martingale::number_credit(money_, c);
                    step.six_line_credit =
                        martingale::six_line_credit(money_, martingale::six_line_share(money_, step.stake, c));
                    break;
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

    // A state's moves as next_state() makes them: whether it plays, what
    // its bet leaves of the balance (before rounding), and the balances
    // after a miss and after each hit.
    struct BetMoves {
        std::int64_t miss = 0, number = 0, six = 0;
        double spent = 0;
        bool plays = false;
        bool known = false;
    };
    BetMoves moves_of(const State& s) const {
        BetMoves m;
        m.known = true;
        m.plays = plays(s);
        if (!m.plays) return m;
        m.spent = value_of(s.balance) - steps_[s.step].stake;
        m.miss = next_state(s, Outcome::miss).balance;
        m.number = next_state(s, Outcome::number_hit).balance;
        m.six = next_state(s, Outcome::six_line_hit).balance;
        return m;
    }

    // The state after a hit that brings the balance to `to`, as next_state()
    // makes it.
    State after_hit(const State& s, std::int64_t to) const {
        if (!fibonacci()) return State{to, 0, 0};
        if (to >= s.last) return State{to, to, 0};
        return State{to, s.last, s.step > 0 ? s.step - 1 : 0};
    }

    // The table of the simulated runs' moves by step and balance below the
    // goal line, each figured as a run first reaches it; none where it
    // would hold more states than the runs have bets to reach (or than a
    // few MB), where each bet figures its own.
    const BetMoves* limit_moves(std::int64_t budget) {
        if (!limit_moves_.empty()) return limit_moves_.data();
        const double balances = static_cast<double>(run_.goal_cents - lowest());
        const double cells = balances * static_cast<double>(steps_.size());
        if (!(balances > 0) || !(cells <= std::min(most_limit_moves, static_cast<double>(budget)))) return nullptr;
        limit_moves_.resize(static_cast<std::size_t>(cells));
        return limit_moves_.data();
    }

    // Where the simulated runs for the loss limits stopped, to go on from.
    struct LimitRuns {
        LimitRuns(std::int64_t start, bool fibonacci) : s{start, fibonacci ? start : 0, 0} {}
        std::mt19937_64 generator{0x1055};
        std::uniform_int_distribution<int> result{0, wheel_size - 1};
        State s;
        double below = 0;  // the most any bet of the run took the balance below the start
        std::int64_t bets = 0;
        SimulatedLimits limits;
    };

    // The state after one spin of this result.
    State next_state(const State& s, Outcome outcome) const {
        const Step& step = steps_[s.step];
        const double debited = round2(value_of(s.balance) - step.stake);
        std::int64_t to = 0;
        switch (outcome) {
            case Outcome::miss: return State{cents_of(debited), s.last, s.step + 1};
            case Outcome::number_hit: to = cents_of(round2(debited + step.number_credit)); break;
            case Outcome::six_line_hit: to = cents_of(round2(debited + step.six_line_credit)); break;
        }
        if (!fibonacci()) return State{to, 0, 0};
        // A hit that comes back to where the cycle started ends it; any
        // other steps back one place (not below the first).
        if (to >= s.last) return State{to, to, 0};
        return State{to, s.last, s.step > 0 ? s.step - 1 : 0};
    }

    void spread_states(const State& s, double mass, DenseMasses& next) const {
        for (const auto& [outcome, chance] : {std::pair{Outcome::miss, miss_chance},
                                              std::pair{Outcome::number_hit, number_chance},
                                              std::pair{Outcome::six_line_hit, six_line_chance}})
            if (const double m = mass * chance; m >= negligible) next.add(next_state(s, outcome), m);
    }

    void spread_mass(const State& s, double mass, MassTable& next) const {
        for (const auto& [outcome, chance] : {std::pair{Outcome::miss, miss_chance},
                                              std::pair{Outcome::number_hit, number_chance},
                                              std::pair{Outcome::six_line_hit, six_line_chance}})
            if (const double m = mass * chance; m >= negligible) next.add(next_state(s, outcome), m);
    }

    // A push beyond the rounds or the work it was priced at, or past the
    // time bound, is given up with its figures.
    void check_round(std::size_t round, double work) const {
        const std::chrono::duration<double> spent = began_.spent();
        if (static_cast<double>(round) <= most_rounds_ && work <= most_work_ && spent.count() <= sweep_deadline) return;
        char figures[200];
        std::snprintf(figures, sizeof figures, "%zu bets into the run, %.3g states pushed, %.3g s (priced at %.3g s)",
                      round, work, spent.count(), priced_.seconds);
        refuse_in_solve(PyExc_ValueError,
                        "the distribution of these settings did not settle within its bounds: %s; narrow the range of "
                        "balances (goal and max_loss) or raise the base unit",
                        figures);
    }

    [[noreturn]] void refuse_memory(std::size_t round, std::size_t states) const {
        refuse_in_solve(PyExc_MemoryError,
                        "the distribution of these settings holds %zu states after %zu bets, beyond the bound of %s; "
                        "narrow the range of balances (goal and max_loss) or raise the base unit",
                        states, round, chain_bound_text);
    }

    const RunSettings& run_;
    Progression progression_;
    DoubleMoney money_;
    unsigned threads_;  // what the Fibonacci's push may use
    unsigned climb_threads_ = 1;  // what the Martingale's climb takes, as priced
    double priced_work_ = 0, most_rounds_ = 0;  // of the push for a quantile
    std::optional<double> reached_states_;      // fibonacci_reached_states(), once figured
    double most_work_ = 0;
    Cost priced_;
    std::vector<Step> steps_;
    std::optional<Lattice> lattice_;
    SolveClock began_;
    SignalClock clock_;
    std::optional<LimitRuns> limit_runs_;
    std::vector<BetMoves> limit_moves_;

    friend class BetsPush;
};

BetsPush::BetsPush(const RunSettings& run, Progression progression)
    : walk_(std::make_unique<Walk>(run, progression)) {}
BetsPush::~BetsPush() = default;

Cost BetsPush::cost(double mean, double sd, double cycle_states) { return walk_->cost(mean, sd, cycle_states); }

BetsPush::SimulatedMoments BetsPush::simulated_moments(const std::function<bool(double least_mean)>& past_bounds) {
    return walk_->simulated_moments(past_bounds);
}

SimulatedLimits BetsPush::simulated_limits(double seconds) { return walk_->simulated_limits(seconds); }

std::int64_t BetsPush::spacing() const { return walk_->lattice_ ? walk_->lattice_->delta : 1; }

std::vector<double> BetsPush::push(double until, const Cost& priced) { return walk_->push(until, priced); }

}  // namespace didired::odds
