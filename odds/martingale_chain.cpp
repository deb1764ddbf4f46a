// The Martingale chain, over the balances at step 0, with the strategy's
// own per-step tables (MartingaleCents) and the Martingale's own unit
// (game/martingale.hpp): the stakes, the returns and the loss-floor
// thresholds of the simulator's double arithmetic, which the live loop's
// Martingale shares expression for expression.
#include "chain.hpp"
#include "game/martingale.hpp"
#include "game/martingale_cents.hpp"
#include "sweep_pipeline.hpp"
#include "workers.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <climits>
#include <cstdlib>
#include <cstdio>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

namespace didired::odds {
namespace {

using Money = MartingaleCents;

struct Step {
    Money::Stake stake;
    double value;  // the stake as the run holds it
    LimitTest limit;
};

// The figures the cost is made of, measured on the developer's machine
// with a margin of about a half.
constexpr double seconds_per_walked_step = 11e-9;   // one step of a cycle's walk
constexpr double seconds_per_state = 22e-9;         // a balance's own share of the solve
constexpr double seconds_per_byte = 0.3e-9;         // the memory's first touch
// A chain with cycles that lose (base units of a fraction of a cent, whose
// rounding eats a cycle's gain) is solved by Gauss-Seidel sweeps from the
// goal line down. Each sweep carries the values one cycle that ends lower
// further down, so the sweeps it takes follow the number of such cycles a
// run meets on its way through the chain's range: the range over a cycle's
// mean gain, times the chance that a cycle ends lower, with a margin for
// its spread (measured on the developer's machine: within 0.75 to 1.35
// times the sweeps taken, from 38 to 1414). A solve that has not settled
// when the time bound has passed is given up with the figures
// (ValueError) rather than left to run on.
constexpr double sweep_share = 0.55;  // a sweep over values in the cache, of the first pass's time
// Sweeps pipelined on several threads (sweep_pipeline.hpp) each take this
// much longer for every other thread beside them (measured on 15 cores:
// 1.9 to 2.4 times its time alone among 8).
constexpr double pipeline_slowdown = 0.15;
// The cycles that end lower a run meets across `states` balances: one per
// balance where cycles lose on the whole.
double lower_cycles_across(double states, double chance_lower, double mean_gain) {
    return mean_gain > 0 ? states * chance_lower / mean_gain : states;
}
double sweeps_expected(double states, double chance_lower, double mean_gain) {
    if (!(mean_gain > 0)) return states;  // cycles that lose on the whole: a sweep per balance
    const double lower_cycles = lower_cycles_across(states, chance_lower, mean_gain);
    return lower_cycles + 4 * std::sqrt(lower_cycles) + 30;
}

class MartingaleChain final : public ReadySolve {
public:
    MartingaleChain(const RunSettings& run, const Money& money) : run_(run), money_(money) {}

    // The run's end when it places no bet; otherwise the steps tabulated,
    // the chain's lowest balance chosen, and nothing.
    std::optional<Expectation> prepare() {
        const Money::Balance start = money_.round2(money_.initial_balance());
        if (!money_.less(start, money_.goal_line())) return won_at(run_, start.cents);
        // The first bet: the run stops before it, or it must move the balance.
        const Money::Stake first = money_.first_stake();
        const double first_value = money_.stake_value(first);
        const LimitTest first_limit = limit_test(run_, first_value);
        if (!money_.at_least(money_.sub(start, first), money_.loss_floor()) || !first_limit.within)
            return ending(run_, start.cents, first_value, first_limit.above);
        money_.require_positive_stake(first);
        tabulate_steps(first);
        start_ = start.cents;
        // Cycles start only above the start while every cycle gains.
        measure_nets();
        gaining_ = least_net_ >= 2;
        low_ = gaining_ ? start_ : lowest_balance();
        if (!gaining_) measure_falls();
        return std::nullopt;
    }

    Cost cost() const override {
        const double states = static_cast<double>(run_.goal_cents - low_);
        Cost cost;
        cost.states = states;
        cost.bytes = states * sizeof(Expectation) + static_cast<double>(steps_.size()) * sizeof(Step);
        cost.seconds = walked_steps() * seconds_per_walked_step + states * seconds_per_state;
        if (!gaining_) cost.seconds *= sweep_share * sweeps();
        cost.seconds += cost.bytes * seconds_per_byte;
        return cost;
    }

    // The steps a pass over the chain walks: a balance walks the steps it
    // can afford, and one more.
    double walked_steps() const {
        double walked = static_cast<double>(run_.goal_cents - low_);
        for (std::size_t c = 0; c + 1 < need_.size(); ++c)
            walked += static_cast<double>(std::max<std::int64_t>(0, run_.goal_cents - std::max(need_[c], low_)));
        return walked;
    }

    // Where cycles can end lower: the cycles that end below where they
    // began per cent a run climbs, and the rate at which the chance of
    // falling a depth below where a run stands drops with the depth.
    double lower_per_cent() const { return lower_per_cent_; }
    double fall_rate() const { return fall_rate_; }
    std::int64_t lowest_fall() const { return lowest_fall_; }
    // The Gauss-Seidel sweeps expected where cycles lose.
    double sweeps() const { return sweeps_expected(states(), chance_lower_, mean_gain_); }
    // Beyond how many cents from where it began a cycle may end below the
    // goal line, up or down (measure_nets).
    double reach_bound() const { return static_cast<double>(reach_bound_); }

    // Every component is solved: the Martingale's chain is one pass.
    Expectation solve(bool) override { return solve_on(1); }
    Expectation solve_goal_on(unsigned threads) override { return solve_on(threads); }
    Cost goal_cost_on(unsigned threads) const override { return cost_on(threads); }

    // Where cycles lose, the sweeps after the first pipelined on up to
    // `threads` threads (sweep_pipeline.hpp): the first finds how far the
    // cycles reach, which is the pipeline's lag.
    Cost cost_on(unsigned threads) const override {
        Cost cost = this->cost();
        if (gaining_) return cost;
        const double serial = swept_seconds(1);
        cost.seconds += swept_seconds(pipeline_on(threads, reach_bound() + 1)) - serial;
        return cost;
    }

    Expectation solve_on(unsigned threads) {
        // The values set out a block at a time, on the clock: touching a
        // large chain's memory takes a while.
        const auto states = static_cast<std::size_t>(run_.goal_cents - low_);
        constexpr std::size_t block = 4096;
        values_.clear();
        values_.reserve(states);
        for (std::size_t done = 0; done < states; done += block) {
            values_.insert(values_.end(), std::min(block, states - done), Expectation{});
            clock_.tick();
        }
        std::int64_t reach = 0;
        if (sweep(nullptr, &reach) != Sweep::exact) {
            if (gaining_) refuse_in_solve(PyExc_SystemError, "odds: a Martingale cycle that gains ended lower");
            const unsigned on = pipeline_on(threads, static_cast<double>(reach) + 1);
            if (on > 1) return pipelined(on, static_cast<std::size_t>(reach) + 1, cost_on(threads));
            converge(cost());
        }
        return values_[static_cast<std::size_t>(start_ - low_)];
    }

    std::int64_t low() const { return low_; }
    std::int64_t start() const { return start_; }
    bool gaining() const { return gaining_; }

    // The ends of the cycle from balance b one by one, as walk_cycle walks
    // it: a stop with the run's outcome, a hit at or above the goal line
    // (won), or a hit below it, where the next cycle starts.
    void cycle_ends(std::int64_t b, std::vector<CycleEnd>& ends) {
        ends.clear();
        double reach = 1;
        Money::Balance balance{b};
        for (unsigned c = 0;; ++c) {
            clock_.tick();
            const Step& step = steps_[c];
            if (!money_.at_least(Money::sub(balance, step.stake), money_.loss_floor()) || !step.limit.within) {
                const Expectation e = ending(run_, balance.cents, step.value, step.limit.above);
                std::size_t outcome = Expectation::won;
                while (outcome < Expectation::tied && e.v[outcome] != 1) ++outcome;
                ends.push_back(CycleEnd{balance.cents, reach, c, outcome});
                return;
            }
            balance = money_.round2(Money::sub(balance, step.stake));
            const auto [number, six_line] = hits(balance, step, c);
            for (const auto& [to, chance] : {std::pair{number, number_chance}, std::pair{six_line, six_line_chance}})
                ends.push_back(CycleEnd{to.cents, reach * chance, c + 1,
                                        to.cents >= run_.goal_cents ? std::size_t{Expectation::won}
                                                                    : CycleEnd::plays_on});
            reach *= miss_chance;
        }
    }

private:
    enum class Sweep { exact, looked_back };

    double states() const { return static_cast<double>(run_.goal_cents - low_); }

    // The stakes from step 0 up to the first that no balance below the goal
    // line may play, and the least balance from which a cycle plays each.
    void tabulate_steps(Money::Stake first) {
        const Money::Balance highest{run_.goal_cents - 1};
        Money::Stake stake = first;
        std::int64_t staked = 0;  // by the steps before, in cents
        for (;;) {
            const double value = money_.stake_value(stake);
            const Step step{stake, value, limit_test(run_, value)};
            steps_.push_back(step);
            const bool affordable = money_.at_least(money_.sub(highest, stake), money_.loss_floor());
            // The least balance b with b - staked - stake at or above the floor.
            const std::int64_t guess = static_cast<std::int64_t>(std::floor((run_.loss_floor + value) * 100.0)) + staked;
            need_.push_back(step.limit.within && affordable
                                ? didired::cents::least(guess, [&](std::int64_t b) {
                                      return money_.at_least(money_.sub(Money::Balance{b - staked}, stake),
                                                             money_.loss_floor());
                                  })
                                : run_.goal_cents);
            if (!step.limit.within || !affordable) return;
            staked += cents_of(value);
            stake = martingale::stake_after_miss(money_, stake);
        }
    }

    // The least move of a cycle that ends in a hit, at one balance (a
    // return that is not whole cents moves by one cent more or less from
    // balance to balance).
    // With it, of the cycles from that balance: the chance of one that
    // ends where it began or lower, and their mean move (cents).
    void measure_nets() {
        const Money::Balance at{run_.goal_cents - 1};
        Money::Balance balance = at;
        least_net_ = INT64_MAX;
        chance_lower_ = mean_gain_ = 0;
        double reach = 1;
        for (unsigned c = 0; c + 1 < steps_.size(); ++c) {
            const Step& step = steps_[c];
            balance = money_.round2(Money::sub(balance, step.stake));
            const auto [number, six_line] = hits(balance, step, c);
            for (const auto& [to, chance] : {std::pair{number, number_chance}, std::pair{six_line, six_line_chance}}) {
                const std::int64_t net = to.cents - at.cents;
                least_net_ = std::min(least_net_, net);
                // A cent more or less for each step's rounding elsewhere; a
                // rise read only where some balance that plays the step
                // stays below the goal line.
                const std::int64_t spread = c + 1;
                if (need_[c] < run_.goal_cents && (net < 0 || need_[c] + net - spread < run_.goal_cents))
                    reach_bound_ = std::max(reach_bound_, std::abs(net) + spread);
                if (net <= 0) chance_lower_ += reach * chance;
                mean_gain_ += reach * chance * static_cast<double>(net);
            }
            reach *= miss_chance;
        }
    }

    // Of the cycles from the highest balance, those that end in a hit after
    // a step some balance of the chain can play: the chance of ending
    // lower per cent of their mean gain, and the rate theta of the walk's
    // falls, P(fall >= x) ~ exp(-theta x): the root of
    // E[exp(-theta net)] = 1 over the cycles that play on (Lundberg's).
    void measure_falls() {
        const Money::Balance at{run_.goal_cents - 1};
        Money::Balance balance = at;
        std::vector<std::pair<double, double>> nets;  // (net in cents, chance)
        std::vector<unsigned> step_of;
        double reach = 1;
        for (unsigned c = 0; c + 1 < steps_.size() && need_[c] < run_.goal_cents; ++c) {
            const Step& step = steps_[c];
            balance = money_.round2(Money::sub(balance, step.stake));
            const auto [number, six_line] = hits(balance, step, c);
            for (const auto& [to, chance] : {std::pair{number, number_chance}, std::pair{six_line, six_line_chance}}) {
                nets.emplace_back(static_cast<double>(to.cents - at.cents), reach * chance);
                step_of.push_back(c);
            }
            reach *= miss_chance;
        }
        // A return that is not whole cents nets a cent less at some other
        // balance: where none ends lower here, those that gain less than two
        // cents are taken for a cent lower.
        if (std::none_of(nets.begin(), nets.end(), [](const auto& n) { return n.first < 0; }))
            for (auto& [net, chance] : nets)
                if (net < 2) net -= 1;
        double lower = 0, gain = 0;
        lowest_fall_ = run_.goal_cents;
        for (std::size_t k = 0; k < nets.size(); ++k) {
            const auto& [net, chance] = nets[k];
            if (net < 0) {
                lower += chance;
                lowest_fall_ = std::min(lowest_fall_, need_[step_of[k]] + static_cast<std::int64_t>(net));
            }
            gain += chance * net;
        }
        lower_per_cent_ = gain > 0 ? lower / gain : 1;
        fall_rate_ = 0;
        if (lower == 0) {
            fall_rate_ = std::numeric_limits<double>::infinity();
            return;
        }
        if (!(gain > 0)) return;
        // f(theta) = E[exp(-theta net)] is convex, at most 1 at 0, falling
        // there: below 1 up to the root, above it beyond.
        const auto above_one = [&](double theta) {
            double f = 0;
            for (const auto& [net, chance] : nets) {
                const double power = -theta * net;
                if (power > 700) return true;
                f += chance * std::exp(power);
            }
            return f > 1;
        };
        double low = 0, high = 1e-3;
        while (!above_one(high)) {
            low = high;
            high *= 2;
        }
        for (int k = 0; k < 60; ++k) {
            const double mid = (low + high) / 2;
            (above_one(mid) ? high : low) = mid;
        }
        fall_rate_ = low;
    }

    // The balances after a number hit and a six-line hit at step c, from the
    // balance after its bet.
    std::array<Money::Balance, 2> hits(Money::Balance balance, const Step& step, unsigned c) {
        const Money::Balance number = money_.round2(money_.add(balance, martingale::number_credit(money_, c)));
        auto share = martingale::six_line_share(money_, step.stake, c);
        const Money::Balance six_line = money_.round2(money_.add(balance, martingale::six_line_credit(money_, share)));
        return {number, six_line};
    }

    // Below every balance a cycle can end at: a bet never leaves less than
    // the loss floor, and hits return something.
    std::int64_t lowest_balance() const {
        return std::min(static_cast<std::int64_t>(std::floor(run_.loss_floor * 100.0)) - 2, start_);
    }

    // One pass over the balances from the goal line down. When every cycle
    // gains, each balance reads only balances above it, already solved: the
    // pass is exact. `moved` tells whether some value changed by more than
    // a few units in its last place.
    // With `reach`, the farthest (cents) a cycle ends from where it began.
    Sweep sweep(bool* moved = nullptr, std::int64_t* reach = nullptr) {
        return sweep_part(0, static_cast<std::size_t>(run_.goal_cents - low_), moved, clock_, reach);
    }

    // The part of a pass from position `begin` (the goal line's balance
    // below it, 0) to `end`, counted down the balances.
    Sweep sweep_part(std::size_t begin, std::size_t end, bool* moved, SignalClock& clock,
                     std::int64_t* reach = nullptr) {
        Sweep how = Sweep::exact;
        for (std::int64_t b = run_.goal_cents - 1 - static_cast<std::int64_t>(begin),
                          last = run_.goal_cents - static_cast<std::int64_t>(end);
             b >= last; --b) {
            clock.tick();
            Expectation next;
            if (cycle_from(b, next, reach) == Sweep::looked_back) how = Sweep::looked_back;
            Expectation& value = values_[static_cast<std::size_t>(b - low_)];
            if (moved && !*moved)
                for (std::size_t k = 0; k < Expectation::size; ++k)
                    *moved |= std::fabs(next.v[k] - value.v[k]) > 1e-15 * std::max(1.0, std::fabs(next.v[k]));
            value = next;
        }
        return how;
    }

    // The time of the sweeps after the first (where cycles lose) on `on`
    // threads, as the cost prices them.
    double swept_seconds(unsigned on) const {
        const double sweep = (walked_steps() * seconds_per_walked_step + states() * seconds_per_state) * sweep_share;
        return pipelined_seconds(sweep * (sweeps() - 1), on, pipeline_slowdown);
    }
    // The threads the sweeps after the first go fastest on by that price:
    // up to `threads`, as many as fit the chain `lag` balances apart.
    unsigned pipeline_on(unsigned threads, double lag) const {
        return fastest_pipeline(threads, states(), lag, swept_seconds(1), pipeline_slowdown);
    }

    // converge() with the sweeps pipelined on `threads` threads, each
    // `lag` balances behind the one before (the reach of the cycles and
    // one): the same sweeps, each balance from the same values, so the
    // same answer to the last bit. Each sweep keeps its value at the start,
    // which the sweeps begun after the last may overwrite.
    Expectation pipelined(unsigned threads, std::size_t lag, const Cost& cost) {
        const std::size_t ring = sweeps_in_flight(threads) + 1;
        std::vector<Expectation> at_start(ring);
        const auto positions = static_cast<std::size_t>(run_.goal_cents - low_);
        const auto start = static_cast<std::size_t>(run_.goal_cents - 1 - start_);
        const long last = pipelined_sweeps(
            threads, positions, lag, 2,
            [&](SweepStage& stage, long s, std::size_t begin, std::size_t end) {
                sweep_part(begin, end, &stage.moved, stage.clock);
                if (begin <= start && start < end)
                    at_start[static_cast<std::size_t>(s) % ring] = values_[static_cast<std::size_t>(start_ - low_)];
            },
            [&](SweepStage& stage, long s) {
                if (!stage.moved) return true;
                give_up_past_deadline(s, stage.began, cost);
                return false;
            });
        return at_start[static_cast<std::size_t>(last) % ring];
    }

    // Gauss-Seidel: sweeps until no value moves, within the time bound.
    void converge(const Cost& cost) {
        const SolveClock began;
        for (long pass = 2;; ++pass) {
            bool moved = false;
            sweep(&moved);
            if (!moved) return;
            give_up_past_deadline(pass, began, cost);
        }
    }

    // A solve that has not settled after `passes` sweeps when the time
    // bound has passed is given up with the figures.
    static void give_up_past_deadline(long passes, const SolveClock& began, const Cost& cost) {
        const std::chrono::duration<double> spent = began.spent();
        if (spent.count() <= sweep_deadline) return;
        char figures[160];
        std::snprintf(figures, sizeof figures, "%ld sweeps over about %.3g states in %.3g s (priced at %.3g s)",
                      passes, cost.states, spent.count(), cost.seconds);
        refuse_in_solve(PyExc_ValueError,
                        "the chain of these settings did not settle within the bound of %s: %s; its cycles "
                        "can lose (a base unit of a fraction of a cent); raise the base unit or narrow the "
                        "range of balances",
                        time_bound_text, figures);
    }

    // A cycle that starts at balance b, step 0: misses walk down one path
    // until a hit starts the next cycle or the loop stops. What the cycle
    // adds and where it ends on or above the goal line go into `sum`; each
    // other balance where it can end, with its chance, to `to_balance`.
    template <class ToBalance>
    void walk_cycle(std::int64_t b, ToBalance&& to_balance, Expectation& sum) {
        double reach = 1;  // the chance of reaching the step
        Money::Balance balance{b};
        for (unsigned c = 0;; ++c) {
            const Step& step = steps_[c];
            if (!money_.at_least(Money::sub(balance, step.stake), money_.loss_floor()) || !step.limit.within) {
                sum.add_scaled(reach, ending(run_, balance.cents, step.value, step.limit.above));
                return;
            }
            sum.v[Expectation::spins] += reach;
            sum.v[Expectation::staked] += reach * step.value;
            balance = money_.round2(Money::sub(balance, step.stake));
            const auto [number, six_line] = hits(balance, step, c);
            for (const auto& [to, chance] : {std::pair{number, number_chance}, std::pair{six_line, six_line_chance}}) {
                if (to.cents >= run_.goal_cents)
                    sum.add_scaled(reach * chance, won_at(run_, to.cents));
                else
                    to_balance(to.cents, reach * chance);
            }
            reach *= miss_chance;
        }
    }

    // The expectation of a cycle that starts at balance b, from the values
    // above it.
    Sweep cycle_from(std::int64_t b, Expectation& out, std::int64_t* reach = nullptr) {
        Sweep how = Sweep::exact;
        Expectation sum;
        double stay = 0;  // the chance of a cycle that ends where it began
        walk_cycle(b, [&](std::int64_t to, double weight) {
            if (to == b) {
                stay += weight;
                return;
            }
            if (to < low_) refuse_in_solve(PyExc_SystemError, "odds: a Martingale cycle ended below the chain");
            if (reach) *reach = std::max(*reach, to < b ? b - to : to - b);
            if (to < b) how = Sweep::looked_back;
            sum.add_scaled(weight, values_[static_cast<std::size_t>(to - low_)]);
        }, sum);
        if (stay > 0) sum.scale(1.0 / (1.0 - stay));
        out = sum;
        return how;
    }

    const RunSettings run_;
    Money money_;
    std::vector<Step> steps_;
    std::vector<std::int64_t> need_;  // per step: the least balance whose cycle plays it
    std::int64_t start_ = 0;
    bool gaining_ = true;
    std::int64_t low_ = 0;  // the lowest balance of the chain
    std::int64_t least_net_ = 0;  // the least move of a cycle that ends in a hit
    std::int64_t reach_bound_ = 0;  // the farthest a cycle that plays on moves (cents), up or down, or beyond
    double chance_lower_ = 0, mean_gain_ = 0;  // of a cycle from the highest balance
    double lower_per_cent_ = 0, fall_rate_ = std::numeric_limits<double>::infinity();  // measure_falls
    std::int64_t lowest_fall_ = 0;
    std::vector<Expectation> values_;  // by balance, from low_
    SignalClock clock_;
};

}  // namespace

namespace {

std::optional<Money> money_of(const RunSettings& run) {
    auto money = Money::for_arguments(run.base_unit_object, run.initial_balance_object, run.goal_object,
                                      run.max_loss_object);
    if (!money) {
        PyErr_SetString(PyExc_SystemError, "odds: amounts outside the tabulated arithmetic");
        throw frame::PyError();
    }
    return money;
}

}  // namespace

Ready martingale_ready(const RunSettings& run) {
    auto money = money_of(run);
    auto chain = std::make_unique<MartingaleChain>(run, *money);
    if (auto done = chain->prepare()) return {done, nullptr};
    return {std::nullopt, std::move(chain)};
}

std::optional<Expectation> martingale_without_bets(const RunSettings& run) {
    auto money = money_of(run);
    MartingaleChain chain(run, *money);
    return chain.prepare();
}

namespace {

class Cycles final : public MartingaleCycles {
public:
    explicit Cycles(const RunSettings& run) : chain_(run, *money_of(run)) {}
    bool bets() { return !chain_.prepare(); }
    std::int64_t low() const override { return chain_.low(); }
    std::int64_t start() const override { return chain_.start(); }
    bool gaining() const override { return chain_.gaining(); }
    Cost cost() override { return chain_.cost(); }
    double walked_steps() const override { return chain_.walked_steps(); }
    double lower_per_cent() const override { return chain_.lower_per_cent(); }
    double fall_rate() const override { return chain_.fall_rate(); }
    std::int64_t lowest_fall() const override { return chain_.lowest_fall(); }
    double sweeps() const override { return chain_.sweeps(); }
    double reach_bound() const override { return chain_.reach_bound(); }
    void ends_of(std::int64_t b, std::vector<CycleEnd>& ends) override { chain_.cycle_ends(b, ends); }

private:
    MartingaleChain chain_;
};

}  // namespace

std::unique_ptr<MartingaleCycles> martingale_cycles(const RunSettings& run) {
    auto cycles = std::make_unique<Cycles>(run);
    if (!cycles->bets()) return nullptr;
    return cycles;
}

}  // namespace didired::odds
