/*
 * Splits a round's band into parts, runs the pass over each, then finishes the cells near the
 * boundaries and adds up the sums. Each part is a copy of the round with its limits narrowed, so
 * that it writes only its own cells and its own row of `lanes`. The boundaries must wait until
 * `run` returns, since they read A that the parts on both sides wrote.
 */
#include "climb_parts.hpp"

#include "game/wheel.hpp"

#include <algorithm>

namespace didired::odds {

// `full` is fixed before a term is added, so n must be the exact count to come: of 21 terms, 16 go
// to the lanes and 5 to `rest`.
Lanes lanes_for(std::int64_t n) { return Lanes{{}, 0, n - n % 8, 0}; }

double value_of(const Lanes& sum) {
    const double* l = sum.lanes;
    // Each lane added to 0 first, as a sum of eight terms adds them.
    double x[8];
    for (int k = 0; k < 8; ++k) x[k] = 0.0 + l[k];
    return ((((x[0] + x[1]) + (x[2] + x[3])) + ((x[4] + x[5]) + (x[6] + x[7]))) + 0.0) + sum.rest;
}

double climb_in_parts(const ClimbKernels& climber, const ClimbRound& whole, const std::vector<ClimbCut>& cuts,
                      const PartsRunner& run, std::vector<ClimbRound>& parts, std::vector<Lanes>& lanes,
                      std::vector<double>& cut_sums) {
    const std::int64_t from = whole.lo - whole.pad, to = whole.hi + whole.pad + 1;
    // Fewer than 2^20 parts (RoundTeam), each wide enough that the cells
    // left to the end around its boundaries stay apart.
    const std::int64_t cells = std::max(climb_part, (to - from) >> 19);
    // The last part takes the remainder: 5000 cells with a pad of 40 make two parts, of 2048 and
    // 2952 cells.
    const std::int64_t count = 4 * whole.pad < cells ? std::max<std::int64_t>(1, (to - from) / cells) : 1;
    auto boundary = [&](std::int64_t k) { return k == count ? to : from + k * cells; };
    // Of the cells of a band whose hits land `gain` on, those of part k
    // (all below the parts' cells in the first, all above in the last).
    auto slice_lo = [&](std::int64_t k, std::int64_t lo, std::int64_t gain) {
        // With a boundary at 2048 and a gain of 10, cell 2038 is the first of part 1, as its hits
        // land on 2048.
        return k > 0 ? std::max(lo, boundary(k) - gain) : lo;
    };
    auto slice_end = [&](std::int64_t k, std::int64_t end, std::int64_t gain) {
        return k + 1 < count ? std::min(end, boundary(k + 1) - gain) : end;
    };
    const std::size_t sums = 1 + cuts.size();  // each part's: the deepest step's, then the cuts'
    parts.assign(static_cast<std::size_t>(count), whole);
    lanes.assign(static_cast<std::size_t>(count) * sums, Lanes{});
    const std::int64_t pad = whole.pad, apart = whole.apart;
    for (std::int64_t k = 0; k < count; ++k) {
        ClimbRound& part = parts[static_cast<std::size_t>(k)];
        const std::int64_t lo = boundary(k), end = boundary(k + 1);
        // The pass covers `pad` cells beyond lo and hi, so drawing both in by `pad` makes it cover
        // exactly [lo, end).
        part.lo = lo + pad;
        part.hi = end - 1 - pad;
        if (k > 0) {
            // With `apart` below 0 the first hits would read A from the part below. The upper side
            // needs no such limit: the pass stops its hits `apart` short of its end.
            part.in_lo = std::max(whole.in_lo, lo + (apart < 0 ? pad : 0));
            part.late_lo = std::max(whole.late_lo, lo + pad);
        }
        if (k + 1 < count) part.late_hi = std::min(whole.late_hi, end - pad);
        if (whole.d_lo <= whole.d_hi) {
            part.d_lo = slice_lo(k, whole.d_lo, whole.d_gain);
            part.d_hi = slice_end(k, whole.d_hi + 1, whole.d_gain) - 1;
            if (part.d_lo <= part.d_hi) part.deepest = whole.deepest + (part.d_lo - whole.d_lo);
        }
        lanes[static_cast<std::size_t>(k) * sums] = lanes_for(part.d_lo <= part.d_hi ? part.d_hi - part.d_lo + 1 : 0);
    }
    const std::function<void(std::size_t)> pass = [&](std::size_t k) {
        const auto at = static_cast<std::int64_t>(k);
        Lanes* own = lanes.data() + k * sums;
        climber.pass(parts[k], own[0]);
        for (std::size_t c = 0; c < cuts.size(); ++c) {
            const ClimbCut& cut = cuts[c];
            const std::int64_t lo = slice_lo(at, cut.lo, cut.gain), end = slice_end(at, cut.end, cut.gain);
            own[1 + c] = lanes_for(std::max<std::int64_t>(0, end - lo));
            if (lo < end) climber.add(own[1 + c], cut.from + (lo - cut.lo), end - lo);
        }
    };
    if (run && count > 1) {
        run(static_cast<std::size_t>(count), pass);
    } else {
        for (std::size_t k = 0; k < parts.size(); ++k) pass(k);
    }
    // Where a single pass over the round would stop taking B.
    const std::int64_t taken_to = std::max(whole.late_lo, std::min(whole.late_hi, whole.hi + 1));
    for (std::int64_t k = 1; k < count; ++k) {
        const std::int64_t at = boundary(k);
        // The hits that read A across the boundary, as the pass adds them.
        const std::int64_t hits_lo = std::max(whole.in_lo, apart > 0 ? at - apart : at);
        const std::int64_t hits_end = std::min(whole.in_hi + 1, apart > 0 ? at : at + pad);
        for (std::int64_t j = hits_lo; j < hits_end; ++j)
            whole.out.data[j - whole.out.base] = number_chance * whole.sums.data[j - whole.sums.base] +
                                                 six_line_chance * whole.sums.data[j + apart - whole.sums.base];
        // B replaces A in place, so it comes after this boundary's hits. The next boundary's hits
        // stay out of its reach, a part being wider than 4 * pad.
        if (const std::int64_t a = std::max(whole.late_lo, at - pad), b = std::min(taken_to, at + pad); a < b)
            climber.take(whole, a, b);
    }
    cut_sums.assign(cuts.size(), 0.0);
    double deepest = 0;
    for (std::size_t k = 0; k < parts.size(); ++k) {
        deepest += value_of(lanes[k * sums]);
        // The cells are summed unweighted: `weight` is not applied here.
        for (std::size_t c = 0; c < cuts.size(); ++c) cut_sums[c] += value_of(lanes[k * sums + 1 + c]);
    }
    return deepest;
}

}  // namespace didired::odds
