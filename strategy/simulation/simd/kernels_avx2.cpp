// The draw kernels with AVX2 (and POPCNT, BMI1): eight words regenerated and
// tempered at once, thirty-two results classified at once by two byte-table
// look-ups. This file alone is compiled for those instructions, and only
// runs where the processor and the system have them (processor_runs_avx2);
// it uses nothing inline from elsewhere, so that no code built for AVX2 can
// be shared with other paths.
#include "draw_kernels.hpp"
#include "game/wheel.hpp"

#ifdef DIDIRED_X86_64
#include <immintrin.h>

namespace didired::simd {
namespace {

unsigned popcount(std::uint64_t x) { return static_cast<unsigned>(_mm_popcnt_u64(x)); }
unsigned is_set(std::uint64_t x) { return popcount(x); }
std::uint64_t up_to_lowest(std::uint64_t x) { return _blsmsk_u64(x); }
std::uint64_t and_not(std::uint64_t a, std::uint64_t b) { return _andn_u64(a, b); }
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
    constexpr int n = mt_state_words, m = 397;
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
    // The last step, y ^= y >> 18, leaves the top six bits as they are.
    return _mm256_srli_epi32(y, 26);
}

// The results r (0 to 63) of 32 words, in order, one byte each.
inline __m256i results32(const std::uint32_t* p) {
    const __m256i packed = _mm256_packs_epi16(_mm256_packs_epi32(top_bits(p), top_bits(p + 8)),
                                              _mm256_packs_epi32(top_bits(p + 16), top_bits(p + 24)));
    // The packs work within 128-bit lanes: put the words back in order.
    return _mm256_permutevar8x32_epi32(packed, _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7));
}

// The class of r by its low and high four bits: bit h of by_low[r & 15] (h
// = r >> 4) says r is a hit, bit 4 + h that it is a six-line hit; by_high
// picks those two bits. Both computed here from the wheel's own table, at
// compile time (no code of the game's runs on this path).
static_assert(wheel_size <= 64, "a result is a word's six top bits: four rows of sixteen");
struct ByteTable {
    alignas(16) unsigned char of[16];
};
constexpr ByteTable by_low_table = [] {
    ByteTable t{};
    for (int r = 0; r < wheel_size; ++r) {
        const Outcome o = outcome_of[static_cast<std::size_t>(r)];
        const int h = r >> 4;
        if (o != Outcome::miss) t.of[r & 15] = static_cast<unsigned char>(t.of[r & 15] | (1U << h));
        if (o == Outcome::six_line_hit) t.of[r & 15] = static_cast<unsigned char>(t.of[r & 15] | (1U << (4 + h)));
    }
    return t;
}();
constexpr ByteTable by_high_table = [] {
    ByteTable t{};
    for (int h = 0; h < 4; ++h) t.of[h] = static_cast<unsigned char>((1U << h) | (1U << (4 + h)));
    return t;
}();

inline __m256i both_lanes(const ByteTable& t) {
    const __m128i lane = _mm_load_si128(reinterpret_cast<const __m128i*>(t.of));
    return _mm256_broadcastsi128_si256(lane);
}

inline void classify32(const std::uint32_t* p, std::uint32_t& accepted, std::uint32_t& hits, std::uint32_t& six) {
    const __m256i by_low = both_lanes(by_low_table);
    const __m256i by_high = both_lanes(by_high_table);
    const __m256i r = results32(p);
    const __m256i high = _mm256_and_si256(_mm256_srli_epi16(r, 4), _mm256_set1_epi8(15));
    const __m256i c = _mm256_and_si256(_mm256_shuffle_epi8(by_low, r), _mm256_shuffle_epi8(by_high, high));
    const __m256i zero = _mm256_setzero_si256();
    accepted = static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpgt_epi8(_mm256_set1_epi8(wheel_size), r)));
    hits = ~static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(c, zero)));
    six = ~static_cast<std::uint32_t>(
        _mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_and_si256(c, _mm256_set1_epi8(static_cast<char>(0xf0))), zero)));
}

void scan(const std::uint32_t* block, int from, MaskWord* masks) {
    for (int j = 0; j < masks_per_block; ++j) {
        const std::uint64_t valid = range_mask(j, from);
        if (!valid) {
            masks[j] = {0, 0, 0};
            continue;
        }
        std::uint32_t a0, h0, s0, a1, h1, s1;
        classify32(block + 64 * j, a0, h0, s0);
        classify32(block + 64 * j + 32, a1, h1, s1);
        masks[j] = {(a0 | std::uint64_t{a1} << 32) & valid, (h0 | std::uint64_t{h1} << 32) & valid,
                    (s0 | std::uint64_t{s1} << 32) & valid};
    }
}

}  // namespace

const DrawKernels avx2_kernels{"avx2", twist, scan, play_cycles};

}  // namespace didired::simd
#endif
