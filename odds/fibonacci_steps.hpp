// The Fibonacci's steps at any amounts, as the run plays them on its
// doubles (game/fibonacci.hpp over DoubleMoney): a step's stake and
// credits, whether a balance may play it, and where each result of a spin
// lands. The odds' walks of a cycle and the distribution's solves of one
// read them here, so the two follow the same states.
#pragma once

#include "chain.hpp"
#include "game/double_money.hpp"
#include "game/fibonacci.hpp"
#include "game/round2.hpp"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace didired::odds {

struct FibonacciStep {
    double stake;
    double number_credit;    // before rounding
    double six_line_credit;  // before rounding
    LimitTest limit;
};

// Step c of the Fibonacci table, by its own unit on the run's doubles.
inline FibonacciStep fibonacci_step(const RunSettings& run, unsigned c) {
    DoubleMoney money(run.base_unit);
    FibonacciStep s;
    s.stake = fibonacci::stake(money, static_cast<double>(fibonacci::multipliers[c]));
    s.number_credit = fibonacci::number_credit(money, s.stake);
    s.six_line_credit = fibonacci::six_line_credit(money, s.stake);
    s.limit = limit_test(run, s.stake);
    return s;
}

// The loop's test at a balance below the goal line.
inline bool fibonacci_playable(const RunSettings& run, std::int64_t cents, const FibonacciStep& s) {
    return value_of(cents) - s.stake >= run.loss_floor && s.limit.within;
}

// The balances, in cents, after a spin of each result: the stake debited
// and rounded, then the hit's credit added and rounded again.
struct FibonacciLandings {
    std::int64_t number_hit, six_line_hit, miss;
};
inline FibonacciLandings fibonacci_landings(std::int64_t cents, const FibonacciStep& s) {
    const double debited = round2(value_of(cents) - s.stake);
    return {cents_of(round2(debited + s.number_credit)), cents_of(round2(debited + s.six_line_credit)),
            cents_of(debited)};
}

// A cycle's walk: each of `nodes` in the order found (nodes with a
// balance `cents` and a `step`) given the states its spin's results lead
// to, `to[0]` the number hit's, `to[1]` the six-line hit's and `to[2]` the
// miss's, as `reach(cents, step)` names them (adding the states not found
// before to `nodes`, so the walk goes on until every state is linked).
template <class Node, class Reach>
void link_cycle(std::vector<Node>& nodes, const std::vector<FibonacciStep>& steps, SignalClock& clock, Reach reach) {
    for (std::size_t n = 0; n < nodes.size(); ++n) {
        clock.tick();
        const unsigned step = nodes[n].step;
        const FibonacciLandings lands = fibonacci_landings(nodes[n].cents, steps[step]);
        const unsigned back = step > 0 ? step - 1 : 0;
        const auto number = reach(lands.number_hit, back);
        const auto six_line = reach(lands.six_line_hit, back);
        const auto miss = reach(lands.miss, step + 1);
        Node& linked = nodes[n];  // after the reaches, which may have grown `nodes`
        linked.to[0] = number;
        linked.to[1] = six_line;
        linked.to[2] = miss;
    }
}

}  // namespace didired::odds
