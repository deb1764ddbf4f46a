// The draw kernels in plain C++, for any processor.
#include "draw_kernels.hpp"
#include "game/wheel.hpp"

#include <bit>

namespace didired::simd {
namespace {

unsigned popcount(std::uint64_t x) { return static_cast<unsigned>(std::popcount(x)); }
unsigned is_set(std::uint64_t x) { return x != 0; }
// For 8 (binary 1000) this is 1000 ^ 0111 = 1111. Zero would give all ones, so `play_cycles` calls
// it only on a word that has a hit.
std::uint64_t up_to_lowest(std::uint64_t x) { return x ^ (x - 1U); }
std::uint64_t and_not(std::uint64_t a, std::uint64_t b) { return ~a & b; }
#include "scan_masks.hpp"

// `out` must not overlap `s`: the old words are read from `s` and the new ones from `out`.
void twist(const std::uint32_t* s, std::uint32_t* out) {
    constexpr int n = mt_state_words, m = 397;
    int k = 0;
    for (; k < n - m; ++k) out[k] = mix(s[k], s[k + 1], s[k + m]);
    // From k = n - m the third word wraps round into the new block: k = 227 reads out[0], made by
    // the first loop.
    for (; k < n - 1; ++k) out[k] = mix(s[k], s[k + 1], out[k + m - n]);
    // The last word's successor would be s[n], past the end, so the new out[0] takes its place.
    out[n - 1] = mix(s[n - 1], out[0], out[m - 1]);
}

// Result classes of a word's six top bits, from the wheel's own table:
// 0 miss, 1 number hit, 2 six-line hit, 3 not a result.
constexpr unsigned not_a_result = 3;
static_assert(static_cast<unsigned>(Outcome::miss) == 0 && static_cast<unsigned>(Outcome::number_hit) == 1 &&
              static_cast<unsigned>(Outcome::six_line_hit) == 2);
constexpr auto classes = [] {
    struct Table {
        std::uint8_t of[64];
    } t{};
    // Values from `wheel_size` up to 63 are rejected draws: they get class 3 and so set no bit in
    // any mask.
    for (int r = 0; r < 64; ++r)
        t.of[r] = static_cast<std::uint8_t>(r >= wheel_size ? not_a_result
                                                            : static_cast<unsigned>(outcome_of[static_cast<std::size_t>(r)]));
    return t;
}();
static_assert(wheel_size <= 64, "a result is a word's six top bits");

// Bit i of mask word j stands for word 64j + i of the block. A six-line hit sets its bit in all
// three masks, a number hit in two, a miss in `accepted` alone.
void scan(const std::uint32_t* block, int from, MaskWord* masks) {
    for (int j = 0; j < masks_per_block; ++j) {
        const std::uint64_t valid = range_mask(j, from);
        std::uint64_t accepted = 0, hits = 0, six = 0;
        // An empty range skips the reads. In the last mask word they may run past the block's end,
        // and `valid` clears those bits below.
        for (int i = 0; valid && i < 64; ++i) {
            const unsigned c = classes.of[temper(block[64 * j + i]) >> 26];
            accepted |= std::uint64_t{c != not_a_result} << i;
            hits |= std::uint64_t{c == 1 || c == 2} << i;
            six |= std::uint64_t{c == 2} << i;
        }
        masks[j] = {accepted & valid, hits & valid, six & valid};
    }
}

}  // namespace

const DrawKernels scalar_kernels{"scalar", twist, scan, play_cycles};

}  // namespace didired::simd
