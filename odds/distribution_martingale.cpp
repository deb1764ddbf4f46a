// The Martingale's spread on the chain the odds solve (martingale_chain.cpp):
// over the balances where a cycle starts (step 0), each cycle's ends with
// their chances and the bets they took.
//
// Going up the balances from the run's start, each balance's arrivals (the
// chance of starting a cycle there, summed over the run's visits, and the
// bets placed before those visits, summed likewise) are final once every
// balance below it has pushed its own: every cycle that plays on ends
// higher than it began. They are the expected visits of the chain's
// transient states, from which
// - the chance of each final balance and outcome is the visits times the
//   chance of the cycle's ending there;
// - the bets' first moment is the visits times a cycle's bets, and their
//   second the visits times a cycle's bets squared plus twice the bets
//   before times a cycle's bets (N^2 is the sum over cycles of k^2 + 2kT).
// A cycle that ends where it began (only when rounding to cents eats its
// gain) folds its returns into its visits: arrivals r with bets before a
// make r / (1 - s) visits with a / (1 - s) + r s_k / (1 - s)^2 bets before
// them, s the chance of returning and s_k that chance times the cycle's
// bets. A cycle that ends lower (the same rounding) is pushed on in a
// further sweep, until all but a negligible mass has been pushed through.
#include "../frame/ref.hpp"
#include "distribution_spread.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

namespace didired::odds {
namespace {

// The mass of arrivals not yet pushed when the sweeps stop (a chain that
// gains leaves none after its first sweep).
constexpr double mass_left = 1e-15;
// What pushing a cycle's ends adds to its walk, in the odds' own figures.
constexpr double cost_factor = 2.0;
// Where cycles can lose, the sweeps (below). A sweep pushes on the mass
// that a cycle ending lower sent the way the sweep before did not go, so
// the sweeps follow the cycles that end lower a run meets, counting the
// unlikely runs down to a chance of 1e-15: those of its climb to the goal
// line and of its fall below the start as deep as a fall of that chance
// (the walk's falls thin out as exp(-theta x), Lundberg's bound), with a
// margin for their spread. A sweep walks the balances that hold mass: those
// of the climb and of the falls as deep as a double's least mass, 1e-308,
// reaches (about nine tenths of them hold some). Fitted to the sweeps and
// the balances walked of 60 settings of a fraction of a cent (1 to 705
// sweeps; the sweeps within 0.66 to 1.27 times the figure).
constexpr double sweeps_per_lower = 3.0;
constexpr double sweeps_per_root_lower = 10;
constexpr double sweeps_beside = 14;
constexpr double log_mass_left = 34.5;  // -ln(1e-15)
constexpr double log_least_mass = 709;  // -ln of the least double
constexpr double swept_share = 0.9;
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

// Where cycles can end lower: the steps the sweeps walk, and the balances
// that ever hold mass (the climb and the falls below the start).
struct Sweeps {
    double steps;
    double balances;
};
Sweeps sweeps_of(const RunSettings& run, const MartingaleCycles& cycles) {
    const double states = static_cast<double>(run.goal_cents - cycles.low());
    const double climb = static_cast<double>(run.goal_cents - cycles.start());
    const double steps_per_balance = cycles.walked_steps() / states;
    const double theta = cycles.fall_rate();
    // No cycle of the chain ends lower: one sweep up, over the climb.
    if (std::isinf(theta)) return {climb * steps_per_balance, climb};
    const double reach =
        static_cast<double>(cycles.start() - std::max(cycles.low(), std::min(cycles.start(), cycles.lowest_fall())));
    const double fall = theta > 0 ? std::min(reach, log_mass_left / theta) : reach;
    const double deepest = theta > 0 ? std::min(reach, log_least_mass / theta) : reach;
    const double lower = (climb + fall) * cycles.lower_per_cent();
    const double sweeps = sweeps_per_lower * lower + sweeps_per_root_lower * std::sqrt(lower) + sweeps_beside;
    const double held = std::min(states, climb + deepest);
    return {sweeps * swept_share * held * steps_per_balance, held};
}

}  // namespace

Cost martingale_spread_cost(const RunSettings& run, MartingaleCycles& cycles, std::int64_t spacing) {
    Cost cost = cycles.cost();
    // One pass up where every cycle gains; otherwise sweeps up and down
    // until all but 1e-15 of the visits have settled, given up past the
    // same deadline as the odds' sweeps (sweeps_of, above).
    double held = cost.states;  // the balances that ever hold mass
    if (cycles.gaining()) {
        cost.seconds *= cost_factor;
    } else {
        const Sweeps sweeps = sweeps_of(run, cycles);
        cost.seconds = sweeps.steps * 2 * seconds_per_end;
        held = sweeps.balances;
    }
    // The arrivals and the bets before them at every balance of the chain,
    // beside the odds' own figures.
    cost.bytes = std::max(cost.bytes * 2 * sizeof(double) / static_cast<double>(sizeof(Expectation)),
                          static_cast<double>(run.goal_cents - cycles.low()) * 2 * sizeof(double));
    // The final balances, gathered and in the answer's dict.
    const double endings = (cycles.gaining() ? 1.0 : endings_where_cycles_lose) * held /
                           static_cast<double>(std::max<std::int64_t>(1, spacing));
    cost.bytes += endings * bytes_per_ending;
    // Only the balances the run can reach are walked (the odds walk every
    // one): where every move is a multiple of `spacing` cents, one in that
    // many; every balance's cells are still set out.
    if (spacing > 1) cost.seconds = cost.seconds / static_cast<double>(spacing) + cost.bytes * seconds_per_byte;
    else if (!cycles.gaining()) cost.seconds += cost.bytes * seconds_per_byte;
    cost.seconds += endings * seconds_per_ending;
    return cost;
}

Spread martingale_spread(const RunSettings& run, MartingaleCycles& cycles, double deadline) {
    const SolveClock began;
    const std::int64_t low = cycles.low();
    const auto size = static_cast<std::size_t>(run.goal_cents - low);
    std::vector<double> arrived(size, 0.0), before(size, 0.0);
    arrived[static_cast<std::size_t>(cycles.start() - low)] = 1;
    Spread spread;
    FinalBalances finals;
    Sum bets, square;
    std::vector<CycleEnd> ends;
    for (long sweep = 1;; ++sweep) {
        double left = 0;
        // Up the balances, then down, and so on: a chain whose cycles lose
        // more often than they gain is settled by the sweeps down.
        const bool up = sweep % 2 == 1;
        for (std::size_t n = 0; n < size; ++n) {
            const std::size_t i = up ? n : size - 1 - n;
            const double r = arrived[i];
            if (r == 0) continue;
            const double a = before[i];
            arrived[i] = before[i] = 0;
            const std::int64_t b = low + static_cast<std::int64_t>(i);
            cycles.ends_of(b, ends);
            double stay = 0, stay_bets = 0;
            for (const CycleEnd& e : ends)
                if (e.outcome == CycleEnd::plays_on && e.cents == b) {
                    stay += e.chance;
                    stay_bets += e.chance * e.bets;
                }
            const double keep = 1.0 / (1.0 - stay);
            const double visits = r * keep;
            const double bets_before = a * keep + r * stay_bets * keep * keep;
            for (const CycleEnd& e : ends) {
                const double k = e.bets;
                bets.add(visits * e.chance * k);
                square.add(e.chance * k * (visits * k + 2 * bets_before));
                const double mass = visits * e.chance;
                if (e.outcome != CycleEnd::plays_on) {
                    finals.add(e.cents, mass);
                    spread.chance[e.outcome].add(mass);
                    spread.net[e.outcome].add(mass * value_of(e.cents - run.start_cents));
                    continue;
                }
                if (e.cents == b) continue;
                if (e.cents < low || e.cents >= run.goal_cents) {
                    refuse_in_solve(PyExc_SystemError, "distribution: a Martingale cycle ended outside the chain");
                }
                const auto to = static_cast<std::size_t>(e.cents - low);
                if (up ? to < i : to > i) left += mass;
                arrived[to] += mass;
                before[to] += e.chance * (bets_before + visits * k);
            }
        }
        if (left < mass_left) break;
        if (cycles.gaining()) {
            refuse_in_solve(PyExc_SystemError, "distribution: a Martingale cycle that gains ended lower");
        }
        const std::chrono::duration<double> spent = began.spent();
        if (spent.count() > deadline) {
            char figures[160];
            std::snprintf(figures, sizeof figures, "%ld sweeps over %zu balances in %.3g s, %.3g of the chance left",
                          sweep, size, spent.count(), left);
            refuse_in_solve(PyExc_ValueError,
                            "the distribution of these settings did not settle within the bound of %s: %s; its cycles "
                            "can lose (a base unit of a fraction of a cent); raise the base unit or narrow the range "
                            "of balances",
                            time_bound_text, figures);
        }
    }
    finals.put_into(spread);
    spread.take_bets_moments(bets, square);
    return spread;
}

}  // namespace didired::odds
