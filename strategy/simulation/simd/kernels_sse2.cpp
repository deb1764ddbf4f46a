// The draw kernels with SSE2, which every x86-64 processor runs: four words
// regenerated and tempered at once, sixteen results classified at once.
// (No POPCNT: a run's cycles count their misses with the portable popcount.)
#include "draw_kernels.hpp"

#ifdef DIDIRED_X86_64
#include "game/wheel.hpp"

#include <emmintrin.h>

#include <bit>
#include <utility>

namespace didired::simd {
namespace {

unsigned popcount(std::uint64_t x) { return static_cast<unsigned>(std::popcount(x)); }
unsigned is_set(std::uint64_t x) { return x != 0; }
std::uint64_t up_to_lowest(std::uint64_t x) { return x ^ (x - 1U); }
std::uint64_t and_not(std::uint64_t a, std::uint64_t b) { return ~a & b; }
#include "scan_masks.hpp"

inline __m128i load(const std::uint32_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline void store(std::uint32_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }

inline __m128i mix4(__m128i a, __m128i b, __m128i c) {
    const __m128i y = _mm_or_si128(_mm_and_si128(a, _mm_set1_epi32(static_cast<int>(0x80000000U))),
                                   _mm_and_si128(b, _mm_set1_epi32(0x7fffffff)));
    const __m128i odd = _mm_sub_epi32(_mm_setzero_si128(), _mm_and_si128(y, _mm_set1_epi32(1)));
    return _mm_xor_si128(_mm_xor_si128(c, _mm_srli_epi32(y, 1)),
                         _mm_and_si128(odd, _mm_set1_epi32(static_cast<int>(0x9908b0dfU))));
}

void twist(const std::uint32_t* s, std::uint32_t* out) {
    constexpr int n = mt_state_words, m = 397;
    int k = 0;
    for (; k + 4 <= n - m; k += 4) store(out + k, mix4(load(s + k), load(s + k + 1), load(s + k + m)));
    for (; k < n - m; ++k) out[k] = mix(s[k], s[k + 1], s[k + m]);
    // From here the third word is one already made (227 back: four at a time is safe).
    for (; k + 4 <= n - 1; k += 4) store(out + k, mix4(load(s + k), load(s + k + 1), load(out + k + m - n)));
    for (; k < n - 1; ++k) out[k] = mix(s[k], s[k + 1], out[k + m - n]);
    out[n - 1] = mix(s[n - 1], out[0], out[m - 1]);
}

inline __m128i top_bits(const std::uint32_t* p) {
    __m128i y = load(p);
    y = _mm_xor_si128(y, _mm_srli_epi32(y, 11));
    y = _mm_xor_si128(y, _mm_and_si128(_mm_slli_epi32(y, 7), _mm_set1_epi32(static_cast<int>(0x9d2c5680U))));
    y = _mm_xor_si128(y, _mm_and_si128(_mm_slli_epi32(y, 15), _mm_set1_epi32(static_cast<int>(0xefc60000U))));
    // The last step, y ^= y >> 18, leaves the top six bits as they are.
    return _mm_srli_epi32(y, 26);
}

inline __m128i equals(__m128i r, int value) { return _mm_cmpeq_epi8(r, _mm_set1_epi8(static_cast<char>(value))); }
inline __m128i between(__m128i r, int low, int high) {
    return _mm_and_si128(_mm_cmpgt_epi8(r, _mm_set1_epi8(static_cast<char>(low - 1))),
                         _mm_cmplt_epi8(r, _mm_set1_epi8(static_cast<char>(high + 1))));
}

// The bytes of r that are one of the straight-up numbers, and that lie in
// one of the six-lines: the game's constants, one comparison each.
template <std::size_t... k>
inline __m128i any_number(__m128i r, std::index_sequence<k...>) {
    __m128i found = _mm_setzero_si128();
    ((found = _mm_or_si128(found, equals(r, straight_up_numbers[k]))), ...);
    return found;
}
template <std::size_t... k>
inline __m128i any_six_line(__m128i r, std::index_sequence<k...>) {
    __m128i found = _mm_setzero_si128();
    ((found = _mm_or_si128(found, between(r, six_lines[k].first, six_lines[k].last()))), ...);
    return found;
}

// The masks of sixteen words.
inline void classify16(const std::uint32_t* p, std::uint32_t& accepted, std::uint32_t& hits, std::uint32_t& six) {
    const __m128i r = _mm_packs_epi16(_mm_packs_epi32(top_bits(p), top_bits(p + 4)),
                                      _mm_packs_epi32(top_bits(p + 8), top_bits(p + 12)));
    const __m128i number = any_number(r, std::make_index_sequence<straight_up_numbers.size()>());
    const __m128i six_line = any_six_line(r, std::make_index_sequence<six_lines.size()>());
    accepted = static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmplt_epi8(r, _mm_set1_epi8(wheel_size))));
    hits = static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_or_si128(number, six_line)));
    six = static_cast<std::uint32_t>(_mm_movemask_epi8(six_line));
}

void scan(const std::uint32_t* block, int from, MaskWord* masks) {
    for (int j = 0; j < masks_per_block; ++j) {
        const std::uint64_t valid = range_mask(j, from);
        if (!valid) {
            masks[j] = {0, 0, 0};
            continue;
        }
        std::uint32_t a[4], h[4], s[4];
        for (int q = 0; q < 4; ++q) classify16(block + 64 * j + 16 * q, a[q], h[q], s[q]);
        const auto join = [](const std::uint32_t* x) {
            return std::uint64_t{x[0]} | std::uint64_t{x[1]} << 16 | std::uint64_t{x[2]} << 32 | std::uint64_t{x[3]} << 48;
        };
        masks[j] = {join(a) & valid, join(h) & valid, join(s) & valid};
    }
}

}  // namespace

const DrawKernels sse2_kernels{"sse2", twist, scan, play_cycles};

}  // namespace didired::simd
#endif
