// The Fibonacci chain of the live loop: the stake at step c is
// round(fibo[c] * (16 * base_unit), 2); a hit credits 36 * (bet_amount / 16)
// or 6 * (5 * bet_amount / 16); a hit that brings the balance back to where
// the cycle started (round(last_balance, 2)) ends the cycle, any other hit
// steps the progression back one place and holds it at step 0; a miss
// steps it on. All of it in the run's own doubles.
//
// The cycles are solved from the goal line down: a cycle starting at L
// ends at a balance of at least L, whose expectation is then known (or is
// L's own, which the solve of the cycle takes as one of its states). The
// states of one cycle, (balance, step) with the balance below L, are found
// from L's state by a breadth-first walk, hashed; then Gauss-Seidel sweeps,
// deepest step first, run until no value moves.
#include "../frame/ref.hpp"
#include "../strategy/model/round2.hpp"
#include "../strategy/model/stake_refusal.hpp"
#include "chain.hpp"

#include <algorithm>
#include <numeric>
#include <unordered_map>
#include <vector>

namespace didired::odds {
namespace {

// The live run's table holds positions 0 to 69; a miss at step 69 asks for
// position 70 and ends the run with an IndexError.
constexpr unsigned fibonacci_size = 70;

std::array<double, fibonacci_size> fibonacci_table() {
    std::array<double, fibonacci_size> fibo{};
    double before = 0, last = 1;  // all below 2**53: exact
    for (double& f : fibo) {
        f = last;
        const double next = before + last;
        before = last;
        last = next;
    }
    return fibo;
}

struct Step {
    double stake;
    double number_credit;
    double six_line_credit;
    LimitTest limit;
};

// A state of a cycle, as a hash key: the balance's cents and the step.
constexpr std::int64_t key_of(std::int64_t cents, unsigned step) { return cents * 128 + step; }

class FibonacciChain {
public:
    explicit FibonacciChain(const RunSettings& run) : run_(run) {}

    Expectation solve() {
        const std::int64_t start = run_.start_cents;
        if (start >= run_.goal_cents) return won_at(run_, start);
        tabulate_first_step();
        const Step& first = steps_[0];
        if (!playable(start, 0)) return ending(run_, start, first.stake, first.limit.above);
        if (!(first.stake > 0)) refuse_first_stake(first.stake);
        tabulate_steps();
        lowest_ = std::min(static_cast<std::int64_t>(std::floor(run_.loss_floor * 100.0)) - 2, start);
        lattice_ = lattice_of_amounts();
        require_bounded_chain();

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
            check_signals();
        }
        // Then solve them from the top.
        for (std::int64_t at = run_.goal_cents - 1; at >= start; --at) {
            if (!reachable[index_of_start(at)]) continue;
            cycle_values_[index_of_start(at)] = solve_cycle(at);
            check_signals();
        }
        return cycle_values_[0];
    }

private:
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

    std::size_t index_of_start(std::int64_t cents) const { return static_cast<std::size_t>(cents - run_.start_cents); }

    Step step_at(unsigned c) const {
        static const auto fibo = fibonacci_table();
        Step s;
        s.stake = round2(fibo[c] * (16.0 * run_.base_unit));
        s.number_credit = 36.0 * (s.stake / 16.0);
        s.six_line_credit = 6.0 * (5.0 * s.stake / 16.0);
        s.limit = limit_test(run_, s.stake);
        return s;
    }

    void tabulate_first_step() { steps_.push_back(step_at(0)); }

    // Up to the first step that no balance below the goal line may play.
    void tabulate_steps() {
        while (playable(run_.goal_cents - 1, static_cast<unsigned>(steps_.size() - 1))) {
            if (steps_.size() == fibonacci_size)
                frame::raise(PyExc_ValueError,
                             "a losing streak of this run could reach position %u of the Fibonacci table, which "
                             "ends at position %u (the live run fails there); narrow max_loss",
                             fibonacci_size, fibonacci_size - 1);
            steps_.push_back(step_at(static_cast<unsigned>(steps_.size())));
        }
    }

    // The loop test at a balance below the goal line.
    bool playable(std::int64_t cents, unsigned step) const {
        const Step& s = steps_[step];
        return value_of(cents) - s.stake >= run_.loss_floor && s.limit.within;
    }

    [[noreturn]] void refuse_first_stake(double stake) const {
        // The stake as the interpreter holds it: an int for an int base unit.
        frame::Ref value = PyLong_Check(run_.base_unit_object) ? frame::Ref::steal(PyLong_FromDouble(stake))
                                                               : frame::floating(stake);
        refuse_stake(run_.base_unit_object, value.get());
    }

    // Balances move by stakes and credits only; when all of them are whole
    // cents, multiples of g, the balances lie g cents apart. (A credit that
    // the balance's rounding could tip breaks that; the walk notices.)
    std::int64_t lattice_of_amounts() const {
        std::int64_t g = 0;
        for (const Step& s : steps_)
            for (double amount : {s.stake, s.number_credit, s.six_line_credit}) {
                const double cents = amount * 100.0;
                if (std::fabs(cents - std::nearbyint(cents)) > 1e-6) return 1;
                g = std::gcd(g, static_cast<std::int64_t>(std::fabs(std::nearbyint(cents))));
            }
        return g > 0 ? g : 1;
    }

    // Cycle starts from the start to the goal line, each with the states
    // between the loss floor and its balance at every step: an upper bound.
    void require_bounded_chain() const {
        const double starts = static_cast<double>(run_.goal_cents - run_.start_cents);
        require_within_bound(starts, sizeof(Expectation) + 1);
        const double g = static_cast<double>(lattice_);
        const double per_cycle = (static_cast<double>(run_.goal_cents - lowest_) / g + 1) * static_cast<double>(steps_.size());
        require_within_bound(std::ceil(starts / g) * per_cycle, sizeof(Expectation));
    }

    void note_balance(std::int64_t cents) {
        if (lattice_ > 1 && (cents - run_.start_cents) % lattice_ != 0) {
            lattice_ = 1;
            require_bounded_chain();
        }
    }

    // The index in values_ of the state after a spin from a node of the
    // cycle starting at `cycle`.
    std::int32_t target(std::int64_t cycle, std::int64_t cents, unsigned step) {
        if (cents >= cycle) {  // the cycle is over
            if (cents == cycle) return 0;  // back at its start
            if (cents >= run_.goal_cents) return fixed(won_at(run_, cents));
            cycle_ends_.push_back(cents);
            return fixed(cycle_values_[index_of_start(cents)]);
        }
        note_balance(cents);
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
        for (std::size_t n = 0; n < nodes_.size(); ++n) {
            const std::int64_t cents = nodes_[n].cents;
            const unsigned step = nodes_[n].step;
            const Step& s = steps_[step];
            const double debited = round2(value_of(cents) - s.stake);
            const unsigned back = step > 0 ? step - 1 : 0;
            const std::int64_t number = cents_of(round2(debited + s.number_credit));
            const std::int64_t six_line = cents_of(round2(debited + s.six_line_credit));
            const std::int32_t to_number = target(cycle, number, back);
            const std::int32_t to_six_line = target(cycle, six_line, back);
            const std::int32_t to_miss = target(cycle, cents_of(debited), step + 1);
            Node& built = nodes_[n];
            built.to[0] = to_number;
            built.to[1] = to_six_line;
            built.to[2] = to_miss;
        }
    }

    Expectation solve_cycle(std::int64_t cycle) {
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
            if (sweep % 64 == 0) check_signals();
        }
        previous_.clear();
        previous_values_.clear();
        for (const Node& node : nodes_) {
            previous_.emplace(key_of(cycle - node.cents, node.step), static_cast<std::int32_t>(previous_values_.size()));
            previous_values_.push_back(values_[node.slot]);
        }
        return values_[0];
    }

    const RunSettings& run_;
    std::vector<Step> steps_;
    std::int64_t lowest_ = 0;   // below every balance a run can hold
    std::int64_t lattice_ = 1;  // cents between neighbouring balances
    std::vector<Expectation> cycle_values_;  // by cycle start, from the start of the run
    // The cycle being built or solved.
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

Expectation fibonacci_odds(const RunSettings& run) { return FibonacciChain(run).solve(); }

}  // namespace didired::odds
