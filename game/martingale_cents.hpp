// The Martingale's arithmetic in doubles, for arguments that are ints or
// floats of at most 2**36 in magnitude, tabulated per progression step so
// that a spin costs a few integer operations (the cents themselves, apart
// from any progression, are cents.hpp's). The tables are built by the
// Martingale's own unit (martingale.hpp) over DoubleMoney.
//
// Why it is exact. With such arguments a run never holds an amount beyond
// about 2**40, so every int the interpreter would keep is a double exactly
// and every float operation is the interpreter's own: the double statement
// of the run gives the interpreter's answer. In that statement:
// - every stored balance and stake is the output of round(x, 2), the double
//   nearest to some whole number of cents n; it is kept here as n;
// - the stake depends on nothing but the progression step (the first stake
//   after a hit, the doubling after a miss), and so do the number-hit and
//   six-line returns: all of them are computed once per step, in doubles,
//   by the statement's own operations;
// - round(balance - stake, 2) is the balance minus the stake in cents: both
//   are within a rounding of whole cents, far less than half a cent;
// - round(balance + return, 2) is the balance plus the return rounded to
//   cents, unless the return lies so near a half cent that the rounding of
//   the sum could tip it; then (and only then) the sum is done in doubles;
// - the tests balance < goal line and balance - stake >= loss floor are
//   monotonic in the balance's cents, so each is one integer comparison with
//   a threshold found once (per step, for the floor).
//
// The types below are the values of the simulator's expressions: the
// template in simulated_run.hpp and the Martingale's settlement read the
// same with them as with Python numbers, and each operation resolves at
// compile time to its table.
#pragma once

#include "../frame/ref.hpp"
#include "double_money.hpp"
#include "round2.hpp"
#include "stake_refusal.hpp"

#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

namespace didired {

class MartingaleCents {
public:
    // A return, in doubles as the statement computes it, and in cents when
    // adding it in cents is exact for every balance the run can hold.
    struct Return {
        double value = 0;
        std::int64_t cents = 0;
        bool in_cents = false;
    };

    struct Balance {
        std::int64_t cents;
    };
    struct Stake {  // the total stake at a progression step
        unsigned step;
    };
    struct StartingBalance {};
    struct GoalLine {};
    struct LossFloor {};
    struct TwiceBaseUnit {};
    struct AfterBet {  // balance - bet_amount, before rounding
        Balance balance;
        Stake stake;
    };
    struct NumberReturn {  // 36 * 2**counter * base_unit
        unsigned counter;
    };
    struct StraightUpStakes {  // 6 * 2**counter * base_unit
        unsigned counter;
    };
    struct SixLineRest {  // bet_amount - the straight-up stakes, and then rounded
        Stake stake;
        unsigned counter;
    };
    struct SixLineShare {  // 0.5 * the rounded rest: the stake on one six-line
        Stake stake;
        unsigned counter;
    };
    struct SixLineReturn {  // 6 * that share
        Stake stake;
        unsigned counter;
    };
    struct Doubled {  // 2 * bet_amount
        Stake stake;
    };
    struct NextStake {  // 2 * bet_amount + 2 * base_unit, before rounding
        Stake stake;
    };
    struct Credit {  // balance + a return, before rounding
        Balance balance;
        const Return* to_add;
    };

    // The policy for these arguments, or nothing when they need exact
    // Python numbers.
    static std::optional<MartingaleCents> for_arguments(PyObject* base_unit, PyObject* initial_balance, PyObject* goal,
                                                   PyObject* max_loss);

    StartingBalance initial_balance() const { return {}; }
    Stake first_stake() const { return {0}; }
    GoalLine goal_line() const { return {}; }
    LossFloor loss_floor() const { return {}; }
    TwiceBaseUnit twice_base_unit() const { return {}; }

    Balance round2(StartingBalance) const { return {starting_cents_}; }
    Balance round2(AfterBet a) const { return {a.balance.cents - step(a.stake.step).stake_cents}; }
    Balance round2(Credit c) const {
        if (c.to_add->in_cents) [[likely]]
            return {c.balance.cents + c.to_add->cents};
        return sum_in_doubles(c);
    }
    Stake round2(NextStake n) {
        if (n.stake.step + 1 < steps_.size()) [[likely]]
            return {n.stake.step + 1};
        return grow(n.stake.step);
    }
    SixLineRest round2(SixLineRest rest) const { return rest; }

    static AfterBet sub(Balance b, Stake s) { return {b, s}; }
    static SixLineRest sub(Stake s, StraightUpStakes u) { return {s, u.counter}; }
    Credit add(Balance b, NumberReturn r) {
        if (r.counter < steps_.size()) [[likely]]
            return {b, &steps_[r.counter].number_return};
        return {b, &(scratch_ = tabulated(number_return_value(r.counter), 0.0))};
    }
    Credit add(Balance b, SixLineReturn r) {
        if (r.stake.step == r.counter) [[likely]]  // the step and the counter move together in a run
            return {b, &steps_[r.counter].six_line_return};
        const double stake = steps_[r.stake.step].stake;
        return {b, &(scratch_ = tabulated(six_line_return_value(stake, r.counter), stake))};
    }
    static NextStake add(Doubled d, TwiceBaseUnit) { return {d.stake}; }
    static SixLineShare half(SixLineRest rest) { return {rest.stake, rest.counter}; }
    static SixLineReturn six_times(SixLineShare share) { return {share.stake, share.counter}; }
    static Doubled twice(Stake s) { return {s}; }
    static NumberReturn number_hit_return(unsigned counter) { return {counter}; }
    static StraightUpStakes straight_up_stakes(unsigned counter) { return {counter}; }

    bool less(Balance b, GoalLine) const { return b.cents < goal_cents_; }
    bool at_least(Balance b, GoalLine) const { return b.cents >= goal_cents_; }
    bool at_least(AfterBet a, LossFloor) const { return a.balance.cents >= step(a.stake.step).floor_cents; }

    void require_positive_stake(Stake s) const;

    // The stake at a step as the run holds it, for callers that read the
    // tables (the exact odds) rather than play a run.
    double stake_value(Stake s) const { return steps_[s.step].stake; }

    // A run in cycles: the misses up to a hit, all at progression steps 0
    // to k, then the hit at step k. A cycle begun at balance B (in cents,
    // below the goal line) plays through when B >= need_through[k]: every
    // step's loss-floor test holds, and the balance only falls within a
    // cycle, so the goal test holds too; it then moves B by the hit's net.
    // Otherwise the run stops, with no, before the first step j at which
    // B < need[j]. No run plays step `last` (its floor is at or above the
    // goal line): need[last] is the largest value.
    struct CycleTables {
        std::int64_t start_cents, goal_cents;
        unsigned last;
        std::vector<std::int64_t> need, need_through;  // per step, 0 to last
        std::vector<std::int64_t> net;                 // [2k] number hit, [2k + 1] six-line hit at step k
    };
    // The tables, or nothing when some step falls outside them (a return
    // that is not exact in cents, a stake of nothing, too many steps).
    // A copy of the Martingale's rule, by cycles: made from the steps the
    // rule tabulated; tests/simulation compares the runs with the statement's.
    std::optional<CycleTables> cycle_tables();

private:
    // What a progression step needs.
    struct Step {
        double stake = 0;
        std::int64_t stake_cents = 0;
        std::int64_t floor_cents = 0;  // the least balance, in cents, from which this stake may be played
        Return number_return, six_line_return;  // for counter == step, the only case a run meets
    };

    MartingaleCents(PyObject* base_unit_object, bool integer_base_unit, double base_unit, double initial_balance,
               double goal, double max_loss);

    const Step& step(unsigned index) const { return steps_[index]; }
    Stake grow(unsigned from);
    void add_step(double stake);
    Balance sum_in_doubles(Credit c) const;
    double number_return_value(unsigned counter) const;
    double six_line_return_value(double stake, unsigned counter) const;
    Return tabulated(double value, double stake) const;

    PyObject* base_unit_object_;  // borrowed from the call, for the message of a zero stake
    bool integer_base_unit_;
    DoubleMoney doubles_;  // the statement's expressions on the run's doubles
    double goal_line_, loss_floor_;
    std::int64_t starting_cents_, goal_cents_;
    std::vector<Step> steps_;
    Return scratch_;  // a return outside the tables
};

}  // namespace didired
