// The Martingale chain, over the balances at step 0, with the strategy's
// own per-step tables (CentsMoney): the stakes, the returns and the
// loss-floor thresholds of the simulator's double arithmetic, which the
// live loop's Martingale shares expression for expression.
#include "../strategy/model/cents_money.hpp"
#include "chain.hpp"

#include <algorithm>
#include <vector>

namespace didired::odds {
namespace {

using Money = CentsMoney;

struct Step {
    Money::Stake stake;
    double value;  // the stake as the run holds it
    LimitTest limit;
};

class MartingaleChain {
public:
    MartingaleChain(const RunSettings& run, Money& money) : run_(run), money_(money) {}

    Expectation solve() {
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

        // Cycles start only above the start while every cycle gains; the
        // first sweep finds out.
        low_ = start.cents;
        for (;;) {
            const double states = static_cast<double>(run_.goal_cents - low_);
            require_within_bounds(Cost{states, states * sizeof(Expectation), 0});
            values_.assign(static_cast<std::size_t>(run_.goal_cents - low_), Expectation{});
            const Sweep first_sweep = sweep();
            if (first_sweep == Sweep::below_chain) {
                if (low_ == lowest_balance()) {
                    PyErr_SetString(PyExc_SystemError, "odds: a Martingale cycle ended below the loss floor");
                    throw frame::PyError();
                }
                low_ = lowest_balance();
                continue;
            }
            if (first_sweep == Sweep::exact) break;
            converge();
            break;
        }
        return values_[static_cast<std::size_t>(start.cents - low_)];
    }

private:
    enum class Sweep { exact, looked_back, below_chain };

    // The stakes from step 0 up to the first that no balance below the goal
    // line may play.
    void tabulate_steps(Money::Stake first) {
        const Money::Balance highest{run_.goal_cents - 1};
        Money::Stake stake = first;
        for (;;) {
            const double value = money_.stake_value(stake);
            const Step step{stake, value, limit_test(run_, value)};
            steps_.push_back(step);
            if (!step.limit.within || !money_.at_least(money_.sub(highest, stake), money_.loss_floor())) return;
            auto doubled = Money::twice(stake);
            stake = money_.round2(Money::add(doubled, money_.twice_base_unit()));
        }
    }

    // Below every balance a cycle can end at: a bet never leaves less than
    // the loss floor, and hits return something.
    std::int64_t lowest_balance() const {
        return std::min(static_cast<std::int64_t>(std::floor(run_.loss_floor * 100.0)) - 2,
                        money_.round2(money_.initial_balance()).cents);
    }

    // One pass over the balances from the goal line down.
    Sweep sweep() {
        bool looked_back = false;
        for (std::int64_t b = run_.goal_cents - 1; b >= low_; --b) {
            Expectation next;
            switch (cycle_from(b, next)) {
            case Sweep::below_chain:
                return Sweep::below_chain;
            case Sweep::looked_back:
                looked_back = true;
                break;
            case Sweep::exact:
                break;
            }
            values_[static_cast<std::size_t>(b - low_)] = next;
        }
        return looked_back ? Sweep::looked_back : Sweep::exact;
    }

    // Gauss-Seidel: sweeps until no value moves.
    void converge() {
        std::vector<Expectation> before;
        for (long pass = 0;; ++pass) {
            before = values_;
            sweep();
            if (settled(before, values_)) return;
            if (pass % 16 == 0) check_signals();
        }
    }

    static bool settled(const std::vector<Expectation>& before, const std::vector<Expectation>& after) {
        for (std::size_t i = 0; i < after.size(); ++i)
            for (std::size_t k = 0; k < Expectation::size; ++k) {
                const double a = after[i].v[k];
                if (std::fabs(a - before[i].v[k]) > 1e-15 * std::max(1.0, std::fabs(a))) return false;
            }
        return true;
    }

    // The expectation of a cycle that starts at balance b, step 0: misses
    // walk down one path until a hit starts the next cycle or the loop stops.
    Sweep cycle_from(std::int64_t b, Expectation& out) {
        Sweep how = Sweep::exact;
        Expectation sum;
        double stay = 0;  // the chance of a cycle that ends where it began
        double reach = 1;  // the chance of reaching the step
        Money::Balance balance{b};
        for (unsigned c = 0;; ++c) {
            const Step& step = steps_[c];
            if (!money_.at_least(Money::sub(balance, step.stake), money_.loss_floor()) || !step.limit.within) {
                sum.add_scaled(reach, ending(run_, balance.cents, step.value, step.limit.above));
                break;
            }
            sum.v[Expectation::spins] += reach;
            sum.v[Expectation::staked] += reach * step.value;
            balance = money_.round2(Money::sub(balance, step.stake));
            const Money::Balance number = money_.round2(money_.add(balance, Money::number_hit_return(c)));
            auto share = Money::half(money_.round2(Money::sub(step.stake, Money::straight_up_stakes(c))));
            const Money::Balance six_line = money_.round2(money_.add(balance, Money::six_times(share)));
            for (const auto& [to, chance] : {std::pair{number, number_chance}, std::pair{six_line, six_line_chance}}) {
                const double weight = reach * chance;
                if (to.cents >= run_.goal_cents) {
                    sum.add_scaled(weight, won_at(run_, to.cents));
                } else if (to.cents == b) {
                    stay += weight;
                } else if (to.cents < low_) {
                    return Sweep::below_chain;
                } else {
                    if (to.cents < b) how = Sweep::looked_back;
                    sum.add_scaled(weight, values_[static_cast<std::size_t>(to.cents - low_)]);
                }
            }
            reach *= miss_chance;
        }
        if (stay > 0) sum.scale(1.0 / (1.0 - stay));
        out = sum;
        return how;
    }

    const RunSettings& run_;
    Money& money_;
    std::vector<Step> steps_;
    std::int64_t low_ = 0;  // the lowest balance of the chain
    std::vector<Expectation> values_;  // by balance, from low_
};

}  // namespace

Expectation martingale_odds(const RunSettings& run) {
    auto money = Money::for_arguments(run.base_unit_object, run.initial_balance_object, run.goal_object,
                                      run.max_loss_object);
    if (!money) {
        PyErr_SetString(PyExc_SystemError, "odds: amounts outside the tabulated arithmetic");
        throw frame::PyError();
    }
    return MartingaleChain(run, *money).solve();
}

Cost martingale_cost(const RunSettings&) { return {}; }

}  // namespace didired::odds
