// What every scan does with the masks of a group of 32 words: bit i of
// `accepted` for a word that is a result, of `hits` for a result that is a
// hit, of `six` for a six-line hit. Included by each kernel file into its own
// unnamed namespace, so that each compiles it for its own instruction set.
//
// `popcount` and `count_zeros` are the kernel file's own.
inline void append_hits(std::uint32_t accepted, std::uint32_t hits, std::uint32_t six, std::int64_t& position,
                        std::uint64_t* out, std::size_t& count) {
    // Locals: the stores through `out` could otherwise alias both counters.
    const std::int64_t at = position;
    std::size_t n = count;
    while (hits) {
        const unsigned i = count_zeros(hits);
        const auto p = static_cast<std::uint64_t>(at + popcount(accepted & ((1U << i) - 1U)));
        out[n++] = (p << 1) | ((six >> i) & 1U);
        hits &= hits - 1;
    }
    count = n;
    position = at + popcount(accepted);
}

// The bits of group g (words 32g to 32g + 31) that lie in [from, 624).
inline std::uint32_t group_mask(int g, int from) {
    const int low = from > 32 * g ? from - 32 * g : 0;
    const int high = block_words - 32 * g < 32 ? block_words - 32 * g : 32;
    if (low >= high) return 0;
    const std::uint32_t below_high = high == 32 ? ~0U : (1U << high) - 1U;
    return below_high & ~((1U << low) - 1U);
}

inline std::uint32_t mix(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    const std::uint32_t y = (a & 0x80000000U) | (b & 0x7fffffffU);
    return c ^ (y >> 1) ^ ((0U - (y & 1U)) & 0x9908b0dfU);
}

inline std::uint32_t temper(std::uint32_t y) {
    y ^= y >> 11;
    y ^= (y << 7) & 0x9d2c5680U;
    y ^= (y << 15) & 0xefc60000U;
    y ^= y >> 18;
    return y;
}
