// The planner's answers over the run's chain (chain.hpp): the distribution
// of one run, and the least loss limit that reaches a chance of the goal.
//
// - distribution (distribution.cpp): on the chain the odds solve. The
//   expected visits of its states from the start, and the bets placed
//   before them, found the way the odds find their expectations, the other
//   way round: for the Martingale up its balances at step 0
//   (distribution_martingale.cpp; where rounding lets a cycle lose, sweeps
//   up them pipelined on threads, then one pass that gathers the sums in
//   order), for the Fibonacci up its cycle starts, each cycle's visits
//   solved by levels from a cut below its start that deepens until what it
//   leaves is negligible, the starts' cycles in blocks side by side on the
//   threads (a cycle's solve depends on its start alone), taken up in order
//   (distribution_fibonacci.cpp). From them the chance
//   of each final balance and outcome, each outcome's mean net, and the
//   bets' first two moments (N^2 is the sum over the bets of 2T + 1, T the
//   bets before). The bets' quantiles by pushing the run's mass forward one
//   bet at a time over bands of balances (distribution_push.cpp), until 99 %
//   of it has ended: the Martingale's bands over the runs' own spread of
//   balances, its hits gathered a block of cells at a time, each round in
//   parts on a team of threads where that is priced faster; the Fibonacci's
//   cycle starts in blocks of rounds, a start through the block at a time
//   (a hit never lifts mass to a lower start), on threads in groups of
//   neighbouring starts side by side, each round of a group after the group
//   below (waiting for it asleep). A run that places no bet is answered before anything
//   is built. The whole call is priced before any of it starts: the
//   chain's solves from the odds' own cost, the push by a random walk's
//   band over the bets of a few hundred runs simulated with the run's own
//   arithmetic (a fixed seed: the same price at every call); beyond the
//   bounds it is refused with those figures (where the push's price at
//   the least mean the runs simulated so far leave is beyond them already,
//   the runs stop there and that is the price). Once the chain has given the
//   bets' own mean and spread, they set how far the push may run before it
//   is given up. Amounts without the Fibonacci's lattice (a fraction of a
//   cent) solve each cycle's visits by sweeps over the states its walk
//   reaches (distribution_fibonacci_sweeps.cpp), and push the bets' states,
//   held densely where they fit, for the quantiles alone.
// - loss_limit_for (loss_limit.cpp): bisection over whole cents of the
//   loss limit, each probe an exact odds solve; the chance never falls as
//   the limit rises (a run that wins under a tighter limit plays the same
//   under a looser one). Before the first probe up to a few thousand runs are
//   simulated under the whole balance's limit with the run's own
//   arithmetic (a fixed seed), each reaching the goal from the most its
//   bets take the balance below the start on: the share of them within a
//   limit is a cheap chance of it, which places the bisection's likely
//   path. The search is priced along that path for its target, each probe
//   by its own range, and each round's probes before that round. Where
//   threads are free the probes most likely next on the path are solved
//   beside the one the bisection needs, as many as the round's price says
//   go fastest (speculatively: the bisection takes the same path, and
//   reads the same answers, whatever the number of threads); a round whose
//   dearest probe holds the others up solves it first alone on every
//   thread (the Fibonacci's cycles in a pipeline), then the others side by
//   side, as best_base_unit does with its chip values.
#pragma once

#include "../frame/ref.hpp"
#include "chain.hpp"
#include "game/progression.hpp"

#include <functional>

namespace didired::odds {

// The dict of distribution(): "final_balances", "net_sd", "bets_sd",
// "bets_quantiles", "net_by_outcome".
frame::Ref distribution_of(const RunSettings& run, Progression progression);
// What distribution_of() of these settings costs, figured before it starts.
Cost distribution_cost(const RunSettings& run, Progression progression);

// The run's settings with this loss limit (a float of whole cents), the
// other arguments checked as odds() checks them.
using SettingsWithLossLimit = std::function<RunSettings(PyObject* max_loss)>;

// The least loss limit, in whole cents, at most the initial balance, whose
// chance of "Won" is at least `target` (a real number in [0, 1]): a float,
// or None where none is.
frame::Ref loss_limit_for(PyObject* target, const SettingsWithLossLimit& settings, Progression progression,
                          unsigned threads);
// The price of loss_limit_for of this target (null or None: of the dearest
// target) on `threads` threads.
Cost loss_limit_cost(PyObject* target, const SettingsWithLossLimit& settings, Progression progression,
                     unsigned threads);

extern const char* const distribution_doc;
extern const char* const loss_limit_for_doc;

}  // namespace didired::odds
