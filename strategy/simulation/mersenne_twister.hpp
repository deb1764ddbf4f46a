// MT19937 exactly as the interpreter's random module runs it, and the
// rejection sampling of randint(0, 36): one 32-bit word shifted down to 6
// bits, drawn again while it is 37 or more.
//
// Words are made a block of 624 at a time; each block is filtered at once
// into its accepted results, so that a draw costs a load, not a branch that
// the processor cannot predict. The position after each accepted word is
// kept, so the state can be handed back exactly where the interpreter's own
// draws would have left it.
#pragma once

#include "game/wheel.hpp"
#include "generator_state.hpp"

#include <array>
#include <cstdint>

namespace didired {

class WheelGenerator {
public:
    // Starts from the interpreter's state: 624 words and the index of the next word.
    explicit WheelGenerator(const GeneratorState& state) : state_(state.words) { scan_block_from(state.index); }

    // The next result of randint(0, 36).
    int draw() {
        while (next_ == accepted_count_) {
            twist();
            scan_block_from(0);
        }
        return results_[next_++];
    }

    GeneratorState state() const { return {state_, index()}; }
    // The index the interpreter would hold after the draws made so far.
    int index() const { return next_ > 0 ? positions_[next_ - 1] : scan_start_; }

private:
    void twist() {
        constexpr int n = mt_state_words, m = 397;
        constexpr std::uint32_t matrix_a = 0x9908b0dfU, upper = 0x80000000U, lower = 0x7fffffffU;
        auto mix = [&](std::uint32_t a, std::uint32_t b, std::uint32_t c) {
            std::uint32_t y = (a & upper) | (b & lower);
            return c ^ (y >> 1) ^ ((y & 1U) ? matrix_a : 0U);
        };
        int k = 0;
        for (; k < n - m; ++k) state_[k] = mix(state_[k], state_[k + 1], state_[k + m]);
        for (; k < n - 1; ++k) state_[k] = mix(state_[k], state_[k + 1], state_[k + m - n]);
        state_[n - 1] = mix(state_[n - 1], state_[0], state_[m - 1]);
    }

    static std::uint32_t temper(std::uint32_t y) {
        y ^= y >> 11;
        y ^= (y << 7) & 0x9d2c5680U;
        y ^= (y << 15) & 0xefc60000U;
        y ^= y >> 18;
        return y;
    }

    void scan_block_from(int start) {
        scan_start_ = start;
        accepted_count_ = 0;
        next_ = 0;
        for (int i = start; i < mt_state_words; ++i) {
            const std::uint32_t r = temper(state_[i]) >> 26;
            results_[accepted_count_] = static_cast<std::uint8_t>(r);
            positions_[accepted_count_] = static_cast<std::uint16_t>(i + 1);
            accepted_count_ += (r < static_cast<std::uint32_t>(wheel_size)) ? 1 : 0;
        }
    }

    std::array<std::uint32_t, mt_state_words> state_;
    std::array<std::uint8_t, mt_state_words> results_{};
    std::array<std::uint16_t, mt_state_words> positions_{};
    int accepted_count_ = 0;
    int next_ = 0;
    int scan_start_ = 0;
};

}  // namespace didired
