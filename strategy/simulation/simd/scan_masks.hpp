// What every kernel set does the same way: the scalar pieces of the twist,
// the bits of a scanned range, and the play of cycles over the masks.
// Included by each kernel file into its own unnamed namespace, so that each
// compiles it for its own instruction set (nothing here may come from a
// shared inline or template: the linker could pick the AVX2 copy for all).
//
// The kernel file's own, on 64-bit words: `popcount`; `is_set` (1 for a word
// with one bit, 0 for none); `up_to_lowest` (the bits up to the lowest set
// one, with it); `and_not(a, b)` (b without the bits of a).

// The bits of mask word j (words 64j to 64j + 63) that lie in [from, 624).
inline std::uint64_t range_mask(int j, int from) {
    const int low = from > 64 * j ? from - 64 * j : 0;
    const int high = mt_state_words - 64 * j < 64 ? mt_state_words - 64 * j : 64;
    if (low >= high) return 0;
    const std::uint64_t below_high = high == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << high) - 1U;
    return below_high & ~((std::uint64_t{1} << low) - 1U);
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

// Moves the cursor past `steps` results, all of them before the sentinel.
// `consumed`: the bits of the cursor's word already drawn (low bits).
inline void skip_results(std::int64_t steps, const MaskWord*& at, std::uint64_t& consumed) {
    while (steps > 0) {
        std::uint64_t a = at->accepted & ~consumed;
        const auto here = static_cast<std::int64_t>(popcount(a));
        if (here < steps) {
            steps -= here;
            ++at;
            consumed = 0;
            continue;
        }
        for (; steps > 1; --steps) a &= a - 1;
        consumed = a ^ (a - 1);
        steps = 0;
    }
}

// A copy of the Martingale's rule (game/martingale.hpp) over the cycle
// tables, tested against the statement by tests/simulation on every path.
// A cycle: the misses from the cursor up to the next hit. It plays through
// when the balance is at least through[misses + 1] (misses from `last` on
// stop every run: those entries are above any balance), moving the balance
// by the hit's net; else the run stops before the first step it cannot play.
// The common cycle, within one mask word, costs about twenty instructions;
// its branches mispredict only at a run's end and where a word's hits run out.
bool play_cycles(const MaskWord* masks, std::size_t words, const CycleView& t, long runs, Cursor& cursor,
                 RunTally& tally) {
    const std::int64_t* const need = t.need;
    const std::int64_t* const through = t.through;
    const std::int64_t* const net = t.net;
    const std::int64_t last = t.last, start = t.start, goal = t.goal;
    const MaskWord* const end = masks + words;
    const MaskWord* at = masks + cursor.word;
    std::uint64_t consumed = ~cursor.live;
    // What is left of the cursor's word: results, six-line hits, hits.
    std::uint64_t pending = at->accepted & ~consumed, sixes = at->six & ~consumed, hits = at->hits & ~consumed;
    std::int64_t balance = tally.balance;
    long reached = tally.reached, done = tally.done;
    bool finished = true;
    // (Played cycles go straight on: the count of runs only moves at a run's end.)
    for (bool more = done < runs; more;) {
        bool stops = true;
        if (hits != 0) [[likely]] {
            const std::uint64_t upto = up_to_lowest(hits);  // the bits up to the hit, with it
            const std::uint64_t results = pending & upto, six = sixes & upto;
            const auto count = static_cast<std::int64_t>(popcount(results));
            if (balance >= through[count]) [[likely]] {
                balance += net[2 * count + static_cast<std::int64_t>(is_set(six))];
                consumed = upto;
                pending ^= results;
                sixes ^= six;
                hits &= hits - 1U;
                if (balance < goal) [[likely]]
                    continue;
                stops = false;
            }
        } else {
            // A cycle past the end of the word.
            std::int64_t misses = static_cast<std::int64_t>(popcount(pending));
            const MaskWord* w = at + 1;
            while (w->hits == 0) {
                misses += static_cast<std::int64_t>(popcount(w->accepted));
                ++w;
            }
            if (w == end && misses < last) [[unlikely]] {
                finished = false;
                break;
            }
            const std::uint64_t upto = up_to_lowest(w->hits);
            misses += static_cast<std::int64_t>(popcount(w->accepted & upto)) - 1;
            const std::int64_t count = (misses < last ? misses : last) + 1;
            if (balance >= through[count]) [[likely]] {
                balance += net[2 * count + static_cast<std::int64_t>(is_set(w->six & upto))];
                at = w;
                consumed = upto;
                pending = and_not(upto, w->accepted);
                sixes = and_not(upto, w->six);
                hits = w->hits & (w->hits - 1U);
                if (balance < goal) [[likely]]
                    continue;
                stops = false;
            }
        }
        // The run ends: at the goal, or within the cycle, before the first
        // step it cannot play.
        if (stops) {
            std::int64_t steps = 0;
            while (balance >= need[steps]) ++steps;
            skip_results(steps, at, consumed);
            pending = at->accepted & ~consumed;
            sixes = at->six & ~consumed;
            hits = at->hits & ~consumed;
        } else {
            ++reached;
        }
        ++done;
        balance = start;
        more = done < runs;
    }
    cursor = {static_cast<std::size_t>(at - masks), ~consumed};
    tally = {balance, reached, done};
    return finished;
}
