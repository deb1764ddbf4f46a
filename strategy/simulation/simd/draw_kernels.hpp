// The inner loops of the batched draws, one set per instruction set: the
// MT19937 block regeneration, and the scan of a block's words into the hits
// among the accepted results of randint(0, 36). Every set gives the same
// words and the same hits; the fastest the processor runs is chosen when
// the module loads (DIDIRED_SIMD=avx2|sse2|scalar forces one, for tests and
// benchmarks).
#pragma once

#include <cstddef>
#include <cstdint>

namespace didired::simd {

inline constexpr int block_words = 624;
// A block's words, padded so that the scan may read whole groups of 32.
inline constexpr int padded_block_words = 640;

struct DrawKernels {
    const char* name;
    // The next block of 624 words from the last one (out of place).
    void (*twist)(const std::uint32_t* block, std::uint32_t* next);
    // Scans words [from, 624) of a padded block. Each accepted word is one
    // result; each result that is a hit appends (position << 1 | six-line
    // hit) to `hits`, positions counted on from `first_position`. Returns
    // the number of results.
    int (*scan)(const std::uint32_t* block, int from, std::int64_t first_position, std::uint64_t* hits,
                std::size_t& hit_count);
};

extern const DrawKernels scalar_kernels;
#if defined(__x86_64__) || defined(_M_X64)
#define DIDIRED_X86_64 1
extern const DrawKernels sse2_kernels;
extern const DrawKernels avx2_kernels;
bool processor_runs_avx2();
#endif

// The set chosen at load.
const DrawKernels& kernels();

}  // namespace didired::simd
