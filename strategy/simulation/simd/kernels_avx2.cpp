// The draw kernels with AVX2 (and POPCNT, BMI1): eight words regenerated and
// tempered at once, thirty-two results classified at once. This file alone
// is compiled for those instructions, and only runs where the processor and
// the system have them (processor_runs_avx2); it uses nothing inline from
// elsewhere, so that no code built for AVX2 can be shared with other paths.
#include "draw_kernels.hpp"

#ifdef DIDIRED_X86_64
#include <immintrin.h>
#ifdef _MSC_VER
#include <intrin.h>
#else
#include <cpuid.h>
#endif

namespace didired::simd {
namespace {

unsigned popcount(std::uint32_t x) { return static_cast<unsigned>(_mm_popcnt_u32(x)); }
unsigned count_zeros(std::uint32_t x) { return static_cast<unsigned>(_tzcnt_u32(x)); }
#include "scan_masks.hpp"

inline __m256i load(const std::uint32_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
inline void store(std::uint32_t* p, __m256i v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }

inline __m256i mix8(__m256i a, __m256i b, __m256i c) {
    const __m256i y = _mm256_or_si256(_mm256_and_si256(a, _mm256_set1_epi32(static_cast<int>(0x80000000U))),
                                      _mm256_and_si256(b, _mm256_set1_epi32(0x7fffffff)));
    const __m256i odd = _mm256_sub_epi32(_mm256_setzero_si256(), _mm256_and_si256(y, _mm256_set1_epi32(1)));
    return _mm256_xor_si256(_mm256_xor_si256(c, _mm256_srli_epi32(y, 1)),
                            _mm256_and_si256(odd, _mm256_set1_epi32(static_cast<int>(0x9908b0dfU))));
}

void twist(const std::uint32_t* s, std::uint32_t* out) {
    constexpr int n = block_words, m = 397;
    int k = 0;
    for (; k + 8 <= n - m; k += 8) store(out + k, mix8(load(s + k), load(s + k + 1), load(s + k + m)));
    for (; k < n - m; ++k) out[k] = mix(s[k], s[k + 1], s[k + m]);
    // From here the third word is one already made (227 back: eight at a time is safe).
    for (; k + 8 <= n - 1; k += 8) store(out + k, mix8(load(s + k), load(s + k + 1), load(out + k + m - n)));
    for (; k < n - 1; ++k) out[k] = mix(s[k], s[k + 1], out[k + m - n]);
    out[n - 1] = mix(s[n - 1], out[0], out[m - 1]);
}

inline __m256i top_bits(const std::uint32_t* p) {
    __m256i y = load(p);
    y = _mm256_xor_si256(y, _mm256_srli_epi32(y, 11));
    y = _mm256_xor_si256(y, _mm256_and_si256(_mm256_slli_epi32(y, 7), _mm256_set1_epi32(static_cast<int>(0x9d2c5680U))));
    y = _mm256_xor_si256(y, _mm256_and_si256(_mm256_slli_epi32(y, 15), _mm256_set1_epi32(static_cast<int>(0xefc60000U))));
    y = _mm256_xor_si256(y, _mm256_srli_epi32(y, 18));
    return _mm256_srli_epi32(y, 26);
}

inline __m256i equals(__m256i r, int value) { return _mm256_cmpeq_epi8(r, _mm256_set1_epi8(static_cast<char>(value))); }
inline __m256i between(__m256i r, int low, int high) {
    return _mm256_and_si256(_mm256_cmpgt_epi8(r, _mm256_set1_epi8(static_cast<char>(low - 1))),
                            _mm256_cmpgt_epi8(_mm256_set1_epi8(static_cast<char>(high + 1)), r));
}

int scan(const std::uint32_t* block, int from, std::int64_t position, std::uint64_t* out, std::size_t& count) {
    const std::int64_t first = position;
    // The packs work within 128-bit lanes: put the words back in order.
    const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
    for (int g = from / 32; g < padded_block_words / 32; ++g) {
        const std::uint32_t valid = group_mask(g, from);
        if (!valid) continue;
        const std::uint32_t* p = block + 32 * g;
        const __m256i packed = _mm256_packs_epi16(_mm256_packs_epi32(top_bits(p), top_bits(p + 8)),
                                                  _mm256_packs_epi32(top_bits(p + 16), top_bits(p + 24)));
        const __m256i r = _mm256_permutevar8x32_epi32(packed, order);
        const __m256i number = _mm256_or_si256(_mm256_or_si256(_mm256_or_si256(equals(r, 3), equals(r, 7)),
                                                               _mm256_or_si256(equals(r, 19), equals(r, 30))),
                                               _mm256_or_si256(equals(r, 34), equals(r, 36)));
        const __m256i six_line = _mm256_or_si256(between(r, 10, 15), between(r, 22, 27));
        const auto accepted =
            static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpgt_epi8(_mm256_set1_epi8(37), r)));
        const auto hits = static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_or_si256(number, six_line)));
        const auto six = static_cast<std::uint32_t>(_mm256_movemask_epi8(six_line));
        append_hits(accepted & valid, hits & valid, six & valid, position, out, count);
    }
    return static_cast<int>(position - first);
}

}  // namespace

const DrawKernels avx2_kernels{"avx2", twist, scan};

}  // namespace didired::simd
#endif
