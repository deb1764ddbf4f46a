// The climb's round (climb_pass.hpp) in parts of the runs' band, which
// threads may take side by side: every cell the same adds as one pass over
// the round, and the round's sums of ends taken by part, the parts those of
// the round's cells, so that every figure is the same in whatever order
// and on whatever threads the parts run.
#pragma once

#include "climb_pass.hpp"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace didired::odds {

// The cells a part takes, about (wider where a round has more than 2^19
// parts' worth).
inline constexpr std::int64_t climb_part = 2048;

// The sum's lanes for n terms, none added yet, and their figure:
// ((l0 + l1) + (l2 + l3)) + ((l4 + l5) + (l6 + l7)), plus the rest.
Lanes lanes_for(std::int64_t n);
double value_of(const Lanes& sum);

// What a band of the round sends to its ends after a miss: its cells
// [lo, end), the first at `from`, each weighed `weight`; a hit from its
// cell i lands on the round's cell i + gain.
struct ClimbCut {
    const double* from;
    std::int64_t lo, end, gain;
    double weight;
};

// Runs part(k) for k = 0 .. count - 1 in any order, on any threads, and
// returns once all have ended; empty: in their order, on this thread.
using PartsRunner = std::function<void(std::size_t count, const std::function<void(std::size_t)>& part)>;

// The round's pass in parts of about climb_part cells (a few of its
// blocks): each part is the pass over its own cells, and what a part would
// read of its neighbour's cells while that one takes B from its A in place
// is left to the end: the hits of the cells beside each boundary (those
// that read A across it), then B of the cells either side of it within
// `pad`. The sums of the round's ends (the deepest step's, returned, and
// each cut's, into `cut_sums`) are taken by part, each part's cells in
// their order and the parts' sums in theirs; a band's cell belongs to the
// part its hits land in (and so stays with its thread from round to
// round). B of the cells outside [late_lo, late_hi) is left to the caller,
// as the pass leaves it. `parts` and `lanes` are the call's own storage.
double climb_in_parts(const ClimbKernels& climber, const ClimbRound& whole, const std::vector<ClimbCut>& cuts,
                      const PartsRunner& run, std::vector<ClimbRound>& parts, std::vector<Lanes>& lanes,
                      std::vector<double>& cut_sums);

}  // namespace didired::odds
