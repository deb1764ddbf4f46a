// The Fibonacci's spread on the chain the odds solve (fibonacci_chain.cpp
// tells its levels): the cycle starts, from the run's start up, each with
// the expected visits of its cycle's states, found by levels as the odds
// find its expectations, the other way round.
//
// Within the cycle that starts at L, a state (balance L - j * delta, step c)
// lies on level t = j - Y(c) / delta. A miss keeps the level, every hit
// raises it but the six-line hit at step 1, which lowers it by one onto
// step 0. Visits flow the same ways, so going up the levels from the
// lowest, a level's visits depend on the levels below (done) and on one
// unknown only: D, the visits that the level above drops onto its step 0.
// Each state is kept as v + q * D of its own level; once a level is done,
// the D it drops onto the level below is known in terms of its own, and
// the maps of the levels below are composed into it (a window: a map whose
// factor has fallen below 1e-30 no longer moves and is left). The top
// level has nothing above: its D is 0, and every level's follows.
// The levels far below the start are visited with chances that fall
// geometrically: the solve starts from a cut, and takes one twice as deep
// while the visits it drops past the cut are not negligible.
//
// Two such solves per cycle: the visits V (from one arrival at the start)
// and the bets placed before them, summed over the visits, A, whose
// source is what V adds one bet later (A = P'A + P'V, P'V = V - start).
// Then each exit of the cycle (a stop, a hit at or above L) has a chance
// (the visits times the spin's) and the bets before it. Going up the
// cycle starts, the arrivals (chance r, bets before a) make r / (1 - s)
// passes through the cycle, s its chance of returning to L; the run's
// E[N] is the visits summed, E[N^2] the visits plus twice the bets before
// them (N^2 is the sum over its bets of 2T + 1, T the bets before).
//
// A cycle's solve depends on its start alone (each starts from the same
// first cut), not on the arrivals: the starts are solved in blocks on the
// machine's threads, each block's cycles side by side, then taken up in
// order by this thread. Each cycle's figures are the same whatever thread
// solved it, and they are summed in the order of the starts, so the spread
// is the same to the last bit on any number of threads.
//
// Amounts without the lattice (a fraction of a cent) solve each cycle by
// sweeps over its states instead (distribution_fibonacci_sweeps.cpp), taken
// up the cycle starts the same way.
#include "../frame/ref.hpp"
#include "distribution_spread.hpp"
#include "workers.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <utility>

namespace didired::odds {
namespace {

// The visits a cycle's solve may drop past its cut.
constexpr double visits_left = 1e-18;
// The deepest level below the start a cycle's solve first reaches.
constexpr std::int64_t first_cut = 32;
// A composed map whose factor is below this no longer moves.
constexpr double negligible_factor = 1e-30;
// The figures the cost is made of, measured on the developer's machine
// with a margin of about a half: a state held by a cycle's solves (both of
// them, its exits, its levels' maps), and its memory.
constexpr double seconds_per_held_state = 110e-9;
constexpr double bytes_per_held_state = 5 * sizeof(double);
// Beyond this many cycle starts the price is not summed start by start but
// taken as the odds' solve by levels (to the floor: dearer), times this.
constexpr std::int64_t most_starts_summed = 1 << 22;
constexpr double cost_factor = 1.5;
constexpr double visited_share = 0.75;
// The cycle starts solved side by side before this thread takes them up,
// per thread: enough that a block's last cycle holds few threads idle,
// few enough that the block's exits stay small beside the cycles' states.
constexpr std::size_t block_starts_per_thread = 8;
// An exit held from a block's solve until this thread takes it up, per
// state of the widest cycle (its stops at the floor and its hits above its
// start are far fewer than its states).
constexpr double exits_per_held_state = 0.5;
// What a thread's solve holds beyond the first cut's states: its cut
// deepened, and the thread's own stack and allocator's arena (fitted to
// peaks of 0.8 to 1.2 times these on 4 and 15 threads, shallow and deep
// cycles).
constexpr double deepened_cut = 2.5;
constexpr double bytes_per_thread = 384 << 10;
// The least of the cycles' work (alone) that a thread is taken for.
constexpr double least_seconds_per_thread = 2e-3;

std::int64_t floor_div(std::int64_t a, std::int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

class Levels final : public FibonacciLevels {
public:
    Levels(const RunSettings& settings, std::optional<FibonacciLattice> layout)
        : run(settings), lattice(std::move(layout)), threads(solve_threads()) {
        // Without the lattice the cycles are solved by sweeps; their steps
        // are tabulated here, with the interpreter (the table limit's test).
        if (!lattice) swept.emplace(run);
    }
    const RunSettings& run;
    std::optional<FibonacciLattice> lattice;
    std::optional<SweptSpread> swept;
    unsigned threads;  // what the cycles' solves may use
    // What they take, as their price says (fibonacci_spread_cost).
    unsigned spread_threads = 1;
};

using Exit = CycleExit;

class CycleSolve {
public:
    CycleSolve(const RunSettings& run, const FibonacciLattice& l, SignalClock& clock)
        : run_(run), l_(l), clock_(clock), v_(l.depth), q_(l.depth), visits_(l.depth) {}

    // The cycle from L: its exits, its visits and bets-before summed, and
    // its states visited with a chance of 1e-30 or more. It depends on L
    // alone: the cut starts from the first cut at every start.
    void solve(std::int64_t L, std::vector<Exit>& exits, double& visits, double& before, double& states) {
        L_ = L;
        cut_ = 0;
        below_.assign(l_.depth, 0);
        t_max_ = 0;
        for (unsigned c = 0; c < l_.depth; ++c) {
            below_[c] = std::max<std::int64_t>(0, floor_div(L - l_.floor[c], l_.delta));
            t_max_ = std::max(t_max_, below_[c] - l_.rise[c]);
        }
        t_min_ = l_.depth > 1 ? 1 - l_.rise[l_.depth - 1] : 0;
        cut_ = std::min(t_max_, std::max(cut_, first_cut));
        for (;;) {
            const double lost = solve_levels(Source::start);
            if (lost <= visits_left || cut_ >= t_max_) break;
            cut_ = std::min(t_max_, 2 * cut_ + 1);
        }
        // V kept; then A, with V as its source.
        for (unsigned c = 0; c < l_.depth; ++c) visits_[c].assign(v_[c].begin(), v_[c].end());
        solve_levels(Source::visits);
        exits.clear();
        visits = before = states = 0;
        for (unsigned c = 0; c < l_.depth; ++c)
            for (std::int64_t j = first_j(c); j <= last_j(c); ++j) {
                const double v = visits_[c][static_cast<std::size_t>(j)];
                const double a = v_[c][static_cast<std::size_t>(j)];
                visits += v;
                before += a;
                if (v >= 1e-30) ++states;
                exits_of(j, c, v, a + v, exits);
            }
    }

private:
    enum class Source { start, visits };

    std::int64_t first_j(unsigned c) const { return c == 0 ? 0 : 1; }
    // The deepest state of step c the solve holds: to the loss floor or the cut.
    std::int64_t last_j(unsigned c) const { return std::min(below_[c], cut_ + l_.rise[c]); }
    bool held(std::int64_t j, unsigned c) const { return j >= first_j(c) && j <= last_j(c); }
    std::int64_t level(std::int64_t j, unsigned c) const { return j - l_.rise[c]; }

    // X = P'X + source over the levels from the cut up; X (in v_) final.
    // Answers the visits dropped past the cut.
    double solve_levels(Source source) {
        for (unsigned c = 0; c < l_.depth; ++c) {
            const auto size = static_cast<std::size_t>(std::max<std::int64_t>(last_j(c) + 1, 0));
            v_[c].assign(size, 0.0);
            q_[c].assign(size, 0.0);
        }
        const auto levels = static_cast<std::size_t>(cut_ - t_min_ + 2);
        wa_.assign(levels, 0.0);
        wb_.assign(levels, 0.0);
        auto w = [&](std::int64_t t) -> std::size_t { return static_cast<std::size_t>(t - t_min_); };
        wb_[w(cut_ + 1)] = 1;
        std::int64_t window = cut_ + 1;  // the deepest level whose map still moves
        double lost = 0;
        std::vector<Pending>& pending = pending_;
        pending.assign(l_.depth, Pending{0, 0, 0});
        for (std::int64_t t = cut_; t >= t_min_; --t) {
            for (unsigned c = 0; c < l_.depth; ++c) {
                Pending& p = pending[c];
                p = Pending{0, 0, 0};
                const std::int64_t j = t + l_.rise[c];
                if (!held(j, c)) continue;
                clock_.tick();
                switch (source) {
                    case Source::start: p.a = j == 0 && c == 0 ? 1.0 : 0.0; break;
                    case Source::visits:
                        p.a = visits_[c][static_cast<std::size_t>(j)] - (j == 0 && c == 0 ? 1.0 : 0.0);
                        break;
                }
                // A miss from the step before, at the same level.
                if (c > 0 && held(j - l_.stake[c - 1] / l_.delta, c - 1)) {
                    const Pending& from = pending[c - 1];
                    p.a += miss_chance * from.a;
                    p.b += miss_chance * from.b;
                    p.g += miss_chance * from.g;
                }
                // The hits that land here (none land on the start: they leave the cycle).
                if (j == 0) continue;
                for (unsigned from = c == 0 ? 0 : c + 1; from <= c + 1 && from < l_.depth; ++from)
                    for (const auto& [move, chance] :
                         {std::pair{l_.number[from], number_chance}, std::pair{l_.six[from], six_line_chance}}) {
                        const std::int64_t jp = j + move / l_.delta;
                        if (jp < first_j(from) || jp > below_[from]) continue;
                        const std::int64_t tp = level(jp, from);
                        if (tp > cut_) continue;  // below the cut
                        if (tp == t - 1 && from == 1) {
                            p.g += 1;  // the drop from the level above: D(t), its chance included
                            continue;
                        }
                        if (tp <= t) {
                            refuse_in_solve(PyExc_SystemError, "distribution: a Fibonacci state out of its level's order");
                        }
                        const auto at = static_cast<std::size_t>(jp);
                        const double v = v_[from][at], q = q_[from][at];
                        p.a += chance * (v + q * wa_[w(tp)]);
                        p.b += chance * q * wb_[w(tp)];
                    }
            }
            // What this level drops onto the one below, D(t + 1) = A + B * D(t).
            double A = 0, B = 0;
            if (l_.depth > 1 && held(t + l_.rise[1], 1)) {
                const std::int64_t j1 = t + l_.rise[1];
                const std::int64_t to = j1 - l_.six[1] / l_.delta;
                if (level(to, 0) == t + 1 && to <= below_[0]) {
                    const Pending& p = pending[1];
                    const double keep = 1.0 / (1.0 - six_line_chance * p.b);
                    A = six_line_chance * p.a * keep;
                    B = six_line_chance * p.g * keep;
                }
            }
            if (t == cut_) lost = A;  // with D(cut) of the solve's first pass; checked again once D is known
            for (unsigned c = 0; c < l_.depth; ++c) {
                const std::int64_t j = t + l_.rise[c];
                if (!held(j, c)) continue;
                const Pending& p = pending[c];
                const auto at = static_cast<std::size_t>(j);
                v_[c][at] = p.a + p.b * A;
                q_[c][at] = p.b * B + p.g;
            }
            for (std::int64_t k = t + 1; k <= window; ++k) {
                wa_[w(k)] += wb_[w(k)] * A;
                wb_[w(k)] *= B;
            }
            wa_[w(t + 1)] = A;
            wb_[w(t + 1)] = B;
            wa_[w(t)] = 0;
            wb_[w(t)] = 1;
            while (window > t && std::fabs(wb_[w(window)]) < negligible_factor) {
                wb_[w(window)] = 0;
                --window;
            }
        }
        // D(t_min) = 0: every level's D is its map's constant.
        for (unsigned c = 0; c < l_.depth; ++c)
            for (std::int64_t j = first_j(c); j <= last_j(c); ++j) {
                const auto at = static_cast<std::size_t>(j);
                const std::int64_t t = level(j, c);
                v_[c][at] += q_[c][at] * (t == t_min_ ? 0.0 : wa_[w(t)]);
            }
        // The visits dropped past the cut: from step 1 of the cut's level.
        const std::int64_t j1 = cut_ + (l_.depth > 1 ? l_.rise[1] : 0);
        if (l_.depth > 1 && held(j1, 1)) lost = six_line_chance * v_[1][static_cast<std::size_t>(j1)];
        else lost = 0;
        return lost;
    }

    // The exits of state (j, c), visited `v` times with `a` bets before
    // the next spin's result, summed.
    void exits_of(std::int64_t j, unsigned c, double v, double a, std::vector<Exit>& exits) const {
        if (v == 0 && a == 0) return;
        const std::int64_t d = l_.delta;
        const std::int64_t x = L_ - j * d;
        const std::int64_t missed = j + l_.stake[c] / d;
        if (c + 1 == l_.depth || missed > below_[c + 1]) stop(x - l_.stake[c], c + 1, miss_chance, v, a, exits);
        const unsigned back = c > 0 ? c - 1 : 0;
        for (const auto& [move, chance] : {std::pair{l_.number[c], number_chance}, std::pair{l_.six[c], six_line_chance}}) {
            const std::int64_t to = x + move;
            if (to >= L_) {
                const std::size_t outcome = to >= run_.goal_cents ? std::size_t{Expectation::won} : CycleEnd::plays_on;
                exits.push_back(Exit{to, outcome, chance * v, chance * a});
                continue;
            }
            if ((L_ - to) / d > below_[back]) stop(to, back, chance, v, a, exits);
        }
    }

    void stop(std::int64_t cents, unsigned step, double chance, double v, double a, std::vector<Exit>& exits) const {
        const Expectation e = ending(run_, cents, l_.stake_value[step], l_.limit[step].above);
        std::size_t outcome = Expectation::won;
        while (outcome < Expectation::tied && e.v[outcome] != 1) ++outcome;
        exits.push_back(Exit{cents, outcome, chance * v, chance * a});
    }

    const RunSettings& run_;
    const FibonacciLattice& l_;
    SignalClock& clock_;
    std::int64_t L_ = 0, t_min_ = 0, t_max_ = 0, cut_ = 0;
    std::vector<std::int64_t> below_;
    std::vector<std::vector<double>> v_, q_, visits_;  // by step and j
    std::vector<double> wa_, wb_;                      // by level: D = wa + wb * D(of the level being solved)
    struct Pending {
        double a, b, g;  // a + b * D(the level below's) + g * D(this level's)
    };
    std::vector<Pending> pending_;
};

// A cycle's solve with its own clock, one for each thread.
struct HeldCycleSolve {
    HeldCycleSolve(const RunSettings& run, const FibonacciLattice& l) : cycle(run, l, clock) {}
    SignalClock clock;
    CycleSolve cycle;
};

// The spread over the cycle starts, from the run's start up.
Spread spread_by_levels(const RunSettings& run, const FibonacciLattice& l, unsigned threads, const Cost& priced) {
    threads = std::max(1u, threads);
    HeldPerItem<HeldCycleSolve> solves(threads, [&] { return std::make_unique<HeldCycleSolve>(run, l); });
    return spread_over_cycles(
        run, l.delta, threads,
        [&](std::int64_t L, SolvedCycle& into) {
            solves.with([&](HeldCycleSolve& held) {
                held.cycle.solve(L, into.exits, into.visits, into.before, into.states);
            });
        },
        priced);
}

// The states the cycles' solves hold from the first cut up: summed over
// the cycle starts, and at the widest.
std::pair<double, double> held_states(const RunSettings& run, const FibonacciLattice& l, std::int64_t starts) {
    double states = 0, widest = 0;
    for (std::int64_t k = 0; k < starts; ++k) {
        const std::int64_t L = run.start_cents + k * l.delta;
        double held = 0;
        for (unsigned c = 0; c < l.depth; ++c) {
            const std::int64_t below = std::max<std::int64_t>(0, floor_div(L - l.floor[c], l.delta));
            held += static_cast<double>(std::max<std::int64_t>(0, std::min(below, first_cut + l.rise[c]) + 1 - (c ? 1 : 0)));
        }
        states += held;
        widest = std::max(widest, held);
    }
    return {states, widest};
}

// How the spread is solved, and its price.
struct SpreadPlan {
    Cost cost;
    unsigned threads = 1;  // the cycles' solves side by side
};

SpreadPlan spread_plan(const Levels& of) {
    // On the lattice (amounts without one are swept: SweptSpread::plan).
    SpreadPlan plan;
    plan.cost = fibonacci_ready(of.run).cost();
    // The states each cycle's solves hold, from the first cut up, summed
    // over the cycle starts (far fewer than the odds' levels to the floor).
    const FibonacciLattice& l = *of.lattice;
    const std::int64_t starts = (of.run.goal_cents - 1 - of.run.start_cents) / l.delta + 1;
    if (starts > most_starts_summed) {
        plan.cost.seconds *= cost_factor;
        plan.threads = of.threads;
        return plan;
    }
    const auto [states, widest] = held_states(of.run, l, starts);
    // The starts in blocks on the threads, as many as have a share of the
    // work worth their start: each thread's solve, a block's exits, the
    // arrivals; the time an even share of the cycles, each slowed by the
    // others beside it, and the threads' starts at every block.
    const double alone = states * seconds_per_held_state;
    const double worth = std::floor(alone / least_seconds_per_thread);
    plan.threads = static_cast<unsigned>(
        std::max(1.0, std::min({static_cast<double>(std::max(1u, of.threads)), static_cast<double>(starts), worth})));
    const auto threads = static_cast<double>(plan.threads);
    const double block = std::min(static_cast<double>(starts), static_cast<double>(block_starts_per_thread) * threads);
    const double blocks = std::ceil(static_cast<double>(starts) / block);
    Cost& cost = plan.cost;
    cost.states = widest;
    // The time touches the states' memory once, not the threads' own
    // reserve (a solve of a few hundred states was priced at 0.2 ms for
    // that alone, and took 0.1 ms in all).
    const double touched = widest * bytes_per_held_state * deepened_cut * threads +
                           block * widest * exits_per_held_state * sizeof(Exit) +
                           static_cast<double>(starts) * 2 * sizeof(double);
    cost.bytes = touched + bytes_per_thread * threads;
    cost.seconds = (alone + touched * 0.5e-9) / threads * (1 + side_by_side_slowdown * (threads - 1)) +
                   blocks * (threads - 1) * seconds_per_thread_start;
    return plan;
}

}  // namespace

Spread spread_over_cycles(const RunSettings& run, std::int64_t d, unsigned threads,
                          const std::function<void(std::int64_t, SolvedCycle&)>& solve, const Cost& priced) {
    const SolveClock began;
    const auto starts = static_cast<std::size_t>((run.goal_cents - 1 - run.start_cents) / d + 1);
    threads = std::max(1u, threads);
    const std::size_t block = std::min(starts, block_starts_per_thread * threads);
    std::vector<SolvedCycle> solved_block(block);
    std::vector<double> arrived(starts, 0.0), before(starts, 0.0);
    arrived[0] = 1;
    Spread spread;
    FinalBalances finals;
    Sum bets, square;
    std::size_t solved = 0;
    double states = 0;
    for (std::size_t first = 0; first < starts; first += block) {
        const std::size_t count = std::min(block, starts - first);
        run_items(count, threads, [&](std::size_t i) {
            solve(run.start_cents + static_cast<std::int64_t>(first + i) * d, solved_block[i]);
        });
        for (std::size_t k = first; k < first + count; ++k) {
            const double r = arrived[k];
            if (r == 0) continue;
            const std::int64_t L = run.start_cents + static_cast<std::int64_t>(k) * d;
            const SolvedCycle& cycle = solved_block[k - first];
            ++solved;
            states += cycle.states;
            double stay = 0, stay_bets = 0;
            for (const CycleExit& e : cycle.exits)
                if (e.cents == L) {
                    stay += e.chance;
                    stay_bets += e.bets;
                }
            const double keep = 1.0 / (1.0 - stay);
            const double passes = r * keep;
            const double passes_before = before[k] * keep + r * stay_bets * keep * keep;
            bets.add(passes * cycle.visits);
            square.add(passes * cycle.visits + 2 * (passes * cycle.before + passes_before * cycle.visits));
            for (const CycleExit& e : cycle.exits) {
                if (e.cents == L) continue;
                const double mass = passes * e.chance;
                const double mass_before = passes * e.bets + passes_before * e.chance;
                if (e.outcome != CycleEnd::plays_on) {
                    finals.add(e.cents, mass);
                    spread.chance[e.outcome].add(mass);
                    spread.net[e.outcome].add(mass * value_of(e.cents - run.start_cents));
                    continue;
                }
                const auto to = static_cast<std::size_t>((e.cents - run.start_cents) / d);
                if ((e.cents - run.start_cents) % d != 0 || to <= k || to >= starts) {
                    refuse_in_solve(PyExc_SystemError, "distribution: a Fibonacci cycle ended off its lattice");
                }
                arrived[to] += mass;
                before[to] += mass_before;
            }
        }
        const std::chrono::duration<double> spent = began.spent();
        if (spent.count() > sweep_deadline) {
            char figures[160];
            std::snprintf(figures, sizeof figures, "%zu of %zu cycle starts in %.3g s (priced at %.3g s)",
                          first + count, starts, spent.count(), priced.seconds);
            refuse_in_solve(PyExc_ValueError,
                            "the distribution of these settings did not settle within the bound of %s: %s; narrow the "
                            "range of balances (goal and max_loss) or raise the base unit",
                            time_bound_text, figures);
        }
    }
    finals.put_into(spread);
    spread.take_bets_moments(bets, square);
    spread.cycle_states = solved > 0 ? states / static_cast<double>(solved) : 0;
    return spread;
}

std::unique_ptr<FibonacciLevels> fibonacci_levels(const RunSettings& run) {
    if (fibonacci_without_bets(run)) return nullptr;
    return std::make_unique<Levels>(run, fibonacci_lattice(run));
}

Cost fibonacci_spread_cost(FibonacciLevels& levels) {
    Levels& of = static_cast<Levels&>(levels);
    if (of.swept) {
        const SweptSpreadPlan swept = of.swept->plan(of.threads);
        of.spread_threads = swept.threads;
        return swept.cost;
    }
    const SpreadPlan plan = spread_plan(of);
    of.spread_threads = plan.threads;
    return plan.cost;
}

double fibonacci_cycle_states(FibonacciLevels& levels) {
    const Levels& of = static_cast<Levels&>(levels);
    if (!of.lattice) return 0;
    const std::int64_t starts = (of.run.goal_cents - 1 - of.run.start_cents) / of.lattice->delta + 1;
    // Beyond the starts summed, the widest start's (the first cut's states
    // are the most any start holds there).
    const std::int64_t summed = std::min(starts, most_starts_summed);
    const double states = held_states(of.run, *of.lattice, summed).first;
    // About three quarters of the states held are visited above 1e-30
    // (measured: 0.62 to 0.79 on cycles of 25 to 7,000 states).
    return visited_share * states / static_cast<double>(summed);
}

Spread fibonacci_spread(const RunSettings& run, FibonacciLevels& levels, const Cost& priced) {
    Levels& of = static_cast<Levels&>(levels);
    return of.lattice ? spread_by_levels(run, *of.lattice, of.spread_threads, priced) : of.swept->spread(of.spread_threads, priced);
}

}  // namespace didired::odds
