// The climb's pass over one round's cells (the Martingale's distribution
// push, Walk::push_bands) and the sums it makes, built once portable and
// once for AVX2 (climb_pass_portable.cpp, climb_pass_avx2.cpp, both from
// climb_pass_body.hpp) and chosen once per process by the processor (the
// same adds, cell by cell, on either: the same figures to the last bit).
//
// What is declared here is data and the functions' table alone: nothing
// inline, so that no code built for AVX2 can stand in for the portable
// code of another file.
#pragma once

#include "processor/avx2.hpp"

#include <cstddef>
#include <cstdint>

namespace didired::odds {

// A sum of terms given a stretch at a time in their order, in eight
// running sums (the adds of a long stretch do not wait on one another):
// for n terms, full = n - n % 8 of them go to the lanes, lane i % 8 taking
// term i, the rest to `rest`; its figure is then ((l0 + l1) + (l2 + l3)) +
// ((l4 + l5) + (l6 + l7)) + rest, the same at every call.
struct Lanes {
    double lanes[8];
    double rest;
    std::int64_t full, at;
};

// The pass's arrays, by cell: balance indices; each array is read at a
// cell through its own base.
struct ClimbRound {
    struct Cells {
        double* data;
        std::int64_t base;  // the cell at data[0]
    };
    // What a step's band takes from B: its cells from `from` on, weighted,
    // at cells [lo, end) of the sums.
    struct Taken {
        const double* from;
        double weight;
        std::int64_t lo, end;
    };
    Cells sums;                   // A, then B, at cells [lo - pad, hi + pad]
    const double* last_sums;      // B of the round before, at cells [s_lo, s_hi] once moved `rise`
    std::int64_t s_lo, s_hi;
    const double* zero;           // step 0 of the round before, at cells [z_lo, z_hi] once moved s_0
    std::int64_t z_lo, z_hi;
    Cells out;                    // this round's step 0, at cells [in_lo, in_hi]
    std::int64_t in_lo, in_hi;
    std::int64_t apart, pad;      // a six-line hit lands `apart` cells from a number hit
    std::int64_t lo, hi;
    std::int64_t late_lo, late_hi;  // B is taken in the pass from cells [late_lo, late_hi)
    const Taken* taken;             // in the order of the steps
    std::size_t takers;
    // The deepest step's band at the cells it is taken from, moved `gain`:
    // all its cells [d_lo, d_hi] end after a miss.
    const double* deepest;
    std::int64_t d_lo, d_hi, d_gain;
};

struct ClimbKernels {
    const char* name;
    // The time of a cell against the AVX2 build's (the price's figure).
    double seconds_per_cell_factor;
    // Adds x[0 .. count - 1] to the sum, after the terms it holds.
    void (*add)(Lanes& sum, const double* x, std::int64_t count);
    // B taken from cells [from, to), each cell's steps in their order.
    void (*take)(const ClimbRound& round, std::int64_t from, std::int64_t to);
    // One pass over the cells, a block at a time while it is in the cache:
    // A, then the hits of the cells whose A is all there, then B of the
    // cells no hit reads any more, and the deepest step's ends (to
    // `deepest_ends`); each cell's adds in the order of a pass per part. B
    // of the cells outside [late_lo, late_hi) is left to the caller;
    // returns where the pass's B ended.
    std::int64_t (*pass)(const ClimbRound& round, Lanes& deepest_ends);
};

extern const ClimbKernels portable_climb;
#ifdef DIDIRED_X86_64
extern const ClimbKernels avx2_climb;
#endif

// The AVX2 build where the processor runs it, else the portable one, or
// the one DIDIRED_SIMD names ("scalar" or "sse2": the portable build;
// "avx2"), a developer's override said on stderr. Chosen at the first call
// (the module's load), once per process.
const ClimbKernels& climb_kernels();

}  // namespace didired::odds
