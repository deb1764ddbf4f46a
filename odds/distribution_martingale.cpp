// The Martingale's spread on the chain the odds solve (martingale_chain.cpp):
// over the balances where a cycle starts (step 0), each cycle's ends with
// their chances and the bets they took.
//
// Each balance's visits (the chance of starting a cycle there, summed over
// the run's visits) and the bets placed before those visits (summed
// likewise) are the expected visits of the chain's transient states, from
// which
// - the chance of each final balance and outcome is the visits times the
//   chance of the cycle's ending there;
// - the bets' first moment is the visits times a cycle's bets, and their
//   second the visits times a cycle's bets squared plus twice the bets
//   before times a cycle's bets (N^2 is the sum over cycles of k^2 + 2kT).
// A cycle that ends where it began (only when rounding to cents eats its
// gain) folds its returns into its visits: arrivals r with bets before a
// make r / (1 - s) visits with a / (1 - s) + r s_k / (1 - s)^2 bets before
// them, s the chance of returning and s_k that chance times the cycle's
// bets. Where every cycle gains, the visits of a balance are final once
// every balance below it has pushed its own: one push up the balances.
// Where cycles can end lower (the same rounding), the visits are settled by
// sweeps up the balances until all but a negligible mass has gone through.
#include "../frame/ref.hpp"
#include "distribution_spread.hpp"
#include "solve_clock.hpp"
#include "sweep_pipeline.hpp"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cmath>
#include <cstdio>

namespace didired::odds {
namespace {

// The mass of arrivals not yet pushed when the sweeps stop (a chain that
// gains leaves none after its first sweep).
constexpr double mass_left = 1e-15;
// What pushing a cycle's ends adds to its walk, in the odds' own figures.
constexpr double cost_factor = 2.0;
// Where cycles can lose, the sweeps (LosingSweeps, below): this share of
// the odds' own (measured: 0.53 to 0.62 of them over 6 settings of a
// fraction of a cent, 40 to 360 sweeps; they stop on the mass left, the
// odds' on the last bits), each over the arrivals tabulated once: every
// arrival this (two hits per step walked) and every balance this beside
// (measured together on the developer's machine: 1.1 to 1.5 ns an arrival
// with the balances' share).
constexpr double sweeps_share = 0.6;
constexpr double seconds_per_arrival = 1.5e-9;
constexpr double seconds_per_balance = 5e-9;
// Pipelined on several threads (sweep_pipeline.hpp), a sweep takes this
// much longer for every other thread beside it: its work a balance is a
// few tens of nanoseconds, so that the waits and the values read from the
// thread before weigh more than in the odds' sweeps (measured on 15 busy
// cores: 0.52 of one thread's time on 8, 0.8 on 4).
constexpr double pipeline_slowdown = 0.5;
// An arrival as tabulated (16 bytes), held twice while it is sorted by the
// balance it comes into, for each of a step's two hits that plays on
// elsewhere (fewer: the peaks of eight settings of a fraction of a cent
// were 0.65 to 0.71 of a price of 32 bytes a hit), and each balance's
// copies (one a sweep in flight).
constexpr double bytes_per_arrival = 21;
constexpr double bytes_per_copy = 16;
// A step walked in a sweep pushes both hits' ends, each this (measured on
// the developer's machine: 9.6 to 11.6 ns, up to 17 on a loaded one).
constexpr double seconds_per_end = 12e-9;
// The memory's first touch and the look at every balance's cells, of which
// only one in `spacing` holds mass (measured in a fresh process: 1.0 to 1.4
// ns a byte over 5 to 17 MB; 0.5 over 0.3 MB, still in the cache).
constexpr double seconds_per_byte = 1.1e-9;
// The final balances of a run: about one at every balance of the chain
// on the lattice of its moves (a cycle from there loses all) where every
// cycle gains, at this share of them where cycles can lose (measured: 0.39
// to 0.42); each about 170 bytes in the sums that gather them and in the
// dict that answers them.
constexpr double endings_where_cycles_lose = 0.45;
constexpr double bytes_per_ending = 170;
// An ending's time: gathered, sorted, and made two floats in the answer's
// dict (measured: 0.4 to 0.8 us on a loaded machine).
constexpr double seconds_per_ending = 0.5e-6;

// The losing chain's sweeps one after another, as priced.
double serial_sweeps_seconds(MartingaleCycles& cycles) {
    const double states = cycles.cost().states;
    return sweeps_share * cycles.sweeps() * (2 * cycles.walked_steps() * seconds_per_arrival + states * seconds_per_balance);
}

// A balance's arrivals r (the chance of a cycle starting there, summed over
// the run's visits) and the bets a before them, with its cycles that end
// where they began folded in: its visits and the bets before them.
struct Visits {
    double visits = 0, bets_before = 0;
    void take(double r, double a, double stay, double stay_bets) {
        const double keep = 1.0 / (1.0 - stay);
        visits = r * keep;
        bets_before = a * keep + r * stay_bets * keep * keep;
    }
    void take(double r, double a, const std::vector<CycleEnd>& ends, std::int64_t b) {
        double stay = 0, stay_bets = 0;
        for (const CycleEnd& e : ends)
            if (e.outcome == CycleEnd::plays_on && e.cents == b) {
                stay += e.chance;
                stay_bets += e.chance * e.bets;
            }
        take(r, a, stay, stay_bets);
    }
    // What the visits' cycles add to the finals, the outcomes and the bets'
    // moments.
    void gather(const RunSettings& run, const std::vector<CycleEnd>& ends, FinalBalances& finals, Spread& spread,
                Sum& bets, Sum& square) const {
        for (const CycleEnd& e : ends) {
            const double k = e.bets;
            bets.add(visits * e.chance * k);
            square.add(e.chance * k * (visits * k + 2 * bets_before));
            if (e.outcome == CycleEnd::plays_on) continue;
            const double mass = visits * e.chance;
            finals.add(e.cents, mass);
            spread.chance[e.outcome].add(mass);
            spread.net[e.outcome].add(mass * value_of(e.cents - run.start_cents));
        }
    }
};

}  // namespace

Cost martingale_spread_cost(const RunSettings& run, MartingaleCycles& cycles, std::int64_t spacing,
                            unsigned threads) {
    Cost cost = cycles.cost();
    const double states = static_cast<double>(run.goal_cents - cycles.low());
    if (cycles.gaining()) {
        // One pass up: the arrivals and the bets before them at every
        // balance of the chain, beside the odds' own figures.
        cost.seconds *= cost_factor;
        cost.bytes = std::max(cost.bytes * 2 * sizeof(double) / static_cast<double>(sizeof(Expectation)),
                              states * 2 * sizeof(double));
    } else {
        // Every cycle walked to tabulate its arrivals and again to gather
        // its ends, and the sweeps on the threads they go fastest on,
        // given up past the same deadline as the odds' sweeps.
        const double serial = serial_sweeps_seconds(cycles);
        const unsigned on = fastest_pipeline(threads, states, cycles.reach_bound() + 1, serial, pipeline_slowdown);
        cost.seconds = 2 * 2 * cycles.walked_steps() * seconds_per_end + pipelined_seconds(serial, on, pipeline_slowdown);
        cost.bytes = 2 * cycles.walked_steps() * bytes_per_arrival +
                     states * (3 * sizeof(double) + (sweeps_in_flight(on) + 1) * bytes_per_copy);
    }
    // The final balances, gathered and in the answer's dict.
    const double endings = (cycles.gaining() ? 1.0 : endings_where_cycles_lose) * states /
                           static_cast<double>(std::max<std::int64_t>(1, spacing));
    cost.bytes += endings * bytes_per_ending;
    // Only the balances the run can reach are walked where every cycle
    // gains (the odds walk every one): where every move is a multiple of
    // `spacing` cents, one in that many; every balance's cells are still
    // set out.
    if (spacing > 1 && cycles.gaining()) cost.seconds = cost.seconds / static_cast<double>(spacing);
    if (spacing > 1 || !cycles.gaining()) cost.seconds += cost.bytes * seconds_per_byte;
    cost.seconds += endings * seconds_per_ending;
    return cost;
}

namespace {

// Where every cycle gains: one push up the balances, each balance's
// arrivals final once every balance below it has pushed its own.
Spread gaining_spread(const RunSettings& run, MartingaleCycles& cycles) {
    const std::int64_t low = cycles.low();
    const auto size = static_cast<std::size_t>(run.goal_cents - low);
    std::vector<double> arrived(size, 0.0), before(size, 0.0);
    arrived[static_cast<std::size_t>(cycles.start() - low)] = 1;
    Spread spread;
    FinalBalances finals;
    Sum bets, square;
    std::vector<CycleEnd> ends;
    for (std::size_t i = 0; i < size; ++i) {
        const double r = arrived[i];
        if (r == 0) continue;
        const std::int64_t b = low + static_cast<std::int64_t>(i);
        cycles.ends_of(b, ends);
        Visits at;
        at.take(r, before[i], ends, b);
        at.gather(run, ends, finals, spread, bets, square);
        for (const CycleEnd& e : ends) {
            if (e.outcome != CycleEnd::plays_on || e.cents == b) continue;
            if (e.cents <= b) refuse_in_solve(PyExc_SystemError, "distribution: a Martingale cycle that gains ended lower");
            if (e.cents >= run.goal_cents)
                refuse_in_solve(PyExc_SystemError, "distribution: a Martingale cycle ended outside the chain");
            const auto to = static_cast<std::size_t>(e.cents - low);
            arrived[to] += at.visits * e.chance;
            before[to] += e.chance * (at.bets_before + at.visits * e.bets);
        }
    }
    finals.put_into(spread);
    spread.take_bets_moments(bets, square);
    return spread;
}

// Where cycles can lose: the expected visits and the bets before them by
// the odds' kind of Gauss-Seidel sweeps, one way (up the balances, each
// from the arrivals out of the balances below, this sweep's, and above,
// the sweep before's), pipelined on threads (sweep_pipeline.hpp); each
// sweep writes a whole copy of its own, so that the sweep that ends them
// is read whole whatever the sweeps begun after it have written. Once
// settled, one pass up the balances gathers the finals, the outcomes and
// the moments in their order: no sum depends on the threads.
class LosingSweeps {
public:
    LosingSweeps(const RunSettings& run, MartingaleCycles& cycles) : run_(run), cycles_(cycles) {}


    Spread spread(unsigned threads, double deadline) {
        const SolveClock began;
        tabulate();
        const double tabulated = began.spent().count();
        const std::size_t lag = reach_ + 1;
        const unsigned on = fastest_pipeline(threads, static_cast<double>(size_), static_cast<double>(lag),
                                             serial_sweeps_seconds(cycles_), pipeline_slowdown);
        const std::size_t ring = sweeps_in_flight(on) + 1;
        copies_.assign(ring, std::vector<Settled>(size_));
        left_.assign(ring, 0.0);
        const long last = pipelined_sweeps(
            on, size_, lag, 1,
            [&](SweepStage& stage, long s, std::size_t begin, std::size_t end) { sweep_part(stage, s, begin, end); },
            [&](SweepStage& stage, long s) {
                const double left = left_[static_cast<std::size_t>(s) % ring];
                if (left < mass_left) return true;
                give_up_past_deadline(s, tabulated + stage.began.spent().count(), left, deadline);
                return false;
            });
        const std::vector<Settled>& settled = copies_[static_cast<std::size_t>(last) % ring];
        arrivals_ = {};
        first_ = {};
        return gathered(settled);
    }

private:
    // A cycle that plays on into a balance, from the balance `from`.
    struct Arrival {
        double chance;
        std::uint32_t from;
        unsigned bets;
    };
    // Of each balance: the visits and the bets before them.
    struct Settled {
        double visits = 0, bets_before = 0;
    };

    // Every balance's cycle walked once: the arrivals into each balance by
    // the balances they come from (in the order of those and of their
    // ends), its cycles that end where they began, and the chance of its
    // cycles that end lower.
    void tabulate() {
        low_ = cycles_.low();
        size_ = static_cast<std::size_t>(run_.goal_cents - low_);
        start_ = static_cast<std::size_t>(cycles_.start() - low_);
        // Far beyond any chain within the bounds; an arrival names its
        // balance in 32 bits.
        if (size_ > UINT32_MAX) refuse_in_solve(PyExc_SystemError, "distribution: a Martingale chain beyond its table");
        stay_.assign(size_, 0.0);
        stay_bets_.assign(size_, 0.0);
        down_.assign(size_, 0.0);
        std::vector<std::size_t> count(size_ + 1, 0);
        struct Out {
            std::uint32_t to;
            unsigned bets;
            double chance;
        };
        std::vector<Out> out;
        std::vector<std::size_t> out_first(size_ + 1, 0);
        std::vector<CycleEnd> ends;
        for (std::size_t i = 0; i < size_; ++i) {
            const std::int64_t b = low_ + static_cast<std::int64_t>(i);
            cycles_.ends_of(b, ends);
            for (const CycleEnd& e : ends) {
                if (e.outcome != CycleEnd::plays_on) continue;
                if (e.cents == b) {
                    stay_[i] += e.chance;
                    stay_bets_[i] += e.chance * e.bets;
                    continue;
                }
                if (e.cents < low_ || e.cents >= run_.goal_cents) {
                    refuse_in_solve(PyExc_SystemError, "distribution: a Martingale cycle ended outside the chain");
                }
                const auto to = static_cast<std::size_t>(e.cents - low_);
                if (to < i) down_[i] += e.chance;
                reach_ = std::max(reach_, to < i ? i - to : to - i);
                out.push_back(Out{static_cast<std::uint32_t>(to), e.bets, e.chance});
                ++count[to + 1];
            }
            out_first[i + 1] = out.size();
        }
        for (std::size_t i = 0; i < size_; ++i) count[i + 1] += count[i];
        first_ = count;
        arrivals_.resize(out.size());
        for (std::size_t i = 0; i < size_; ++i) {
            for (std::size_t k = out_first[i]; k < out_first[i + 1]; ++k)
                arrivals_[count[out[k].to]++] = Arrival{out[k].chance, static_cast<std::uint32_t>(i), out[k].bets};
            if (i % 4096 == 0) clock_.tick();
        }
    }

    // Positions begin .. end - 1 of sweep s, from this sweep's copy below
    // and the sweep before's above; the mass this sweep moved at a balance
    // that its cycles carry lower is left for the next sweep.
    void sweep_part(SweepStage& stage, long s, std::size_t begin, std::size_t end) {
        const std::size_t ring = copies_.size();
        std::vector<Settled>& now = copies_[static_cast<std::size_t>(s) % ring];
        const std::vector<Settled>& was = copies_[static_cast<std::size_t>(s - 1) % ring];
        double& left = left_[static_cast<std::size_t>(s) % ring];
        if (begin == 0) left = 0;
        for (std::size_t i = begin; i < end; ++i) {
            stage.clock.tick();
            double r = i == start_ ? 1.0 : 0.0, a = 0;
            for (std::size_t k = first_[i]; k < first_[i + 1]; ++k) {
                const Arrival& x = arrivals_[k];
                const Settled& from = x.from < i ? now[x.from] : was[x.from];
                r += from.visits * x.chance;
                a += x.chance * (from.bets_before + from.visits * x.bets);
            }
            Visits at;
            at.take(r, a, stay_[i], stay_bets_[i]);
            left += std::fabs(at.visits - was[i].visits) * down_[i];
            now[i] = Settled{at.visits, at.bets_before};
        }
    }

    // The finals, the outcomes and the moments, up the balances.
    Spread gathered(const std::vector<Settled>& settled) {
        Spread spread;
        FinalBalances finals;
        Sum bets, square;
        std::vector<CycleEnd> ends;
        for (std::size_t i = 0; i < size_; ++i) {
            if (settled[i].visits == 0) continue;
            const std::int64_t b = low_ + static_cast<std::int64_t>(i);
            cycles_.ends_of(b, ends);
            Visits at{settled[i].visits, settled[i].bets_before};
            at.gather(run_, ends, finals, spread, bets, square);
        }
        finals.put_into(spread);
        spread.take_bets_moments(bets, square);
        return spread;
    }

    void give_up_past_deadline(long sweeps, double spent, double left, double deadline) const {
        if (spent <= deadline) return;
        char figures[160];
        std::snprintf(figures, sizeof figures, "%ld sweeps over %zu balances in %.3g s, %.3g of the chance left",
                      sweeps, size_, spent, left);
        refuse_in_solve(PyExc_ValueError,
                        "the distribution of these settings did not settle within the bound of %s: %s; its cycles "
                        "can lose (a base unit of a fraction of a cent); raise the base unit or narrow the range "
                        "of balances",
                        time_bound_text, figures);
    }

    const RunSettings& run_;
    MartingaleCycles& cycles_;
    std::int64_t low_ = 0;
    std::size_t size_ = 0, start_ = 0, reach_ = 0;
    std::vector<double> stay_, stay_bets_, down_;
    std::vector<std::size_t> first_;   // by balance: its first arrival; one more at the end
    std::vector<Arrival> arrivals_;
    std::vector<std::vector<Settled>> copies_;  // by sweep, in a ring
    std::vector<double> left_;                 // by sweep, in the same ring
    SignalClock clock_;
};

}  // namespace

Spread martingale_spread(const RunSettings& run, MartingaleCycles& cycles, unsigned threads, double deadline) {
    if (cycles.gaining()) return gaining_spread(run, cycles);
    return LosingSweeps(run, cycles).spread(threads, deadline);
}

}  // namespace didired::odds
