// The planner's answers over the run's chain (chain.hpp): the distribution
// of one run, and the least loss limit that reaches a chance of the goal.
//
// - distribution (distribution.cpp): the run's probability mass pushed
//   forward one bet at a time over its states (balance in cents, step,
//   where the Fibonacci cycle started), with the run's own doubles, until
//   the mass still playing is below 1e-15: the chance of each final
//   balance, of each number of bets, and each outcome's mean net. Before
//   the walk the chain's cost is figured and bounded as for the odds (with
//   the same refusals); the walk itself holds at most `chain_bound` bytes
//   (MemoryError) and is given up past the time bound (ValueError), both
//   with its figures. Its work is the states times the bets of the longest
//   runs: settings whose odds take a second (a Fibonacci of many cycle
//   starts) can walk beyond the time bound.
// - loss_limit_for (loss_limit.cpp): bisection over whole cents of the
//   loss limit, each probe an exact odds solve; the chance never falls as
//   the limit rises (a run that wins under a tighter limit plays the same
//   under a looser one). The probes' total is priced before the first, as
//   that many solves of the widest range.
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
frame::Ref loss_limit_for(PyObject* target, const SettingsWithLossLimit& settings, Progression progression);

extern const char* const distribution_doc;
extern const char* const loss_limit_for_doc;

}  // namespace didired::odds
