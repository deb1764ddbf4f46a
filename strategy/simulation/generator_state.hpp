// The state of the interpreter's MT19937 generator as the random module
// holds it: its 624 words and the index of the next word to temper (624:
// the block is used up). mt_state_words is the one name of 624.
#pragma once

#include <array>
#include <cstdint>

namespace didired {

inline constexpr int mt_state_words = 624;

struct GeneratorState {
    std::array<std::uint32_t, mt_state_words> words{};
    int index = mt_state_words;
    bool operator==(const GeneratorState&) const = default;
};

}  // namespace didired
