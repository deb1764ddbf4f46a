// Simulated runs over the cents tables with the shared generator run here,
// a cycle (the misses up to a hit) at a time: the draws are made a chunk of
// blocks at a time by the vectorised kernels into bit masks of the results
// and hits, and the kernels play the cycles straight over the masks (the
// next hit by its lowest bit, the misses before it by a popcount): a cycle
// costs one look-up of its length in the tables. The same runs,
// draw for draw, as simulated_run.hpp plays over MartingaleCents; when
// randint stops being the standard one mid-way, the rest is played by
// simulated_run.hpp itself, with randint called.
#pragma once

#include "game/martingale_cents.hpp"
#include "../operations.hpp"
#include "spin_sources.hpp"

namespace didired {

// Plays `runs` runs from the taken state and counts those that reached the
// goal; gives the state back exactly where the draws made leave it (also on
// error). Frames as simulate_runs (simulation.hpp).
long cents_runs(Frame& caller, MartingaleCents& money, const MartingaleCents::CycleTables& tables,
                const GeneratorState& state, long runs, bool nested);

}  // namespace didired
