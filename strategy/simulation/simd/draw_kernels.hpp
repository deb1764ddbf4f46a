// The inner loops of the batched draws, one set per instruction set: the
// MT19937 block regeneration, the scan of a block's words into bit masks of
// the results of randint(0, 36) and their classes, and the play of a run's
// cycles straight over those masks. Every set gives the same words, masks
// and runs; the fastest the processor runs is chosen when the module loads
// (DIDIRED_SIMD=avx2|sse2|scalar forces one, for tests and benchmarks).
#pragma once

#include "../generator_state.hpp"
#include "processor/avx2.hpp"

#include <cstddef>
#include <cstdint>

namespace didired::simd {

// A block's mt_state_words words, padded so that the scan may read whole groups of 64.
inline constexpr int padded_block_words = 640;
inline constexpr int masks_per_block = padded_block_words / 64;

// Sixty-four words of a block, one bit each: the word is a result
// (accepted), a result that is a hit (number or six-line), a six-line hit.
// Bits of words outside the scanned range are clear: they are no results.
struct MaskWord {
    std::uint64_t accepted, hits, six;
};

// The cycle tables (MartingaleCents::CycleTables) as the play loop reads them,
// by the count of results of a cycle (its misses and the hit): through[c],
// the least balance that plays a cycle up to a hit at step c - 1, and net[2c]
// (number hit) and net[2c + 1] (six-line hit) at that step. Both have at
// least 65 counts (a cycle within one mask word needs no bound check), those
// from last + 1 on above any balance.
struct CycleView {
    const std::int64_t* need;  // per step: the least balance that plays it (need[last] above any)
    const std::int64_t* through;
    const std::int64_t* net;
    std::int64_t last, start, goal;
};

// Where the next result is looked for: bits of masks[word] at or above the
// lowest bit of `live` (live is always of that form, or 0 when the word is
// used up).
struct Cursor {
    std::size_t word;
    std::uint64_t live;
};

struct RunTally {
    std::int64_t balance;  // of the run under way, at the start of a cycle
    long reached, done;
};

struct DrawKernels {
    const char* name;
    // The next block of 624 words from the last one (out of place).
    void (*twist)(const std::uint32_t* block, std::uint32_t* next);
    // The masks_per_block mask words of words [from, 624) of a padded block.
    void (*scan)(const std::uint32_t* block, int from, MaskWord* masks);
    // Plays cycles over masks [0, words), masks[words] being a sentinel of
    // all hits, until `runs` runs are done (true), or a cycle would need
    // results past the last word (false: the cursor and tally are left at
    // that cycle's start).
    bool (*play)(const MaskWord* masks, std::size_t words, const CycleView& tables, long runs, Cursor& at,
                 RunTally& tally);
};

extern const DrawKernels scalar_kernels;
#ifdef DIDIRED_X86_64
extern const DrawKernels sse2_kernels;
extern const DrawKernels avx2_kernels;
#endif

// The fastest set the processor runs, or the one DIDIRED_SIMD names (a
// developer's override, said on stderr). Didired chooses once, at load.
const DrawKernels& choose_kernels();

}  // namespace didired::simd
