// The progressions the strategy plays: one type and one list of names for
// the whole project, in the order the live run's statement tests them. Each
// progression is one unit of its own (martingale.hpp, fibonacci.hpp): its
// stake after a miss and after a hit, and its settlement of a spin.
//
// Callers keep the comparison their statement makes over this one list:
// the live run compares the option with each name as Python's == does, in
// this order; didired_odds takes exact names.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "didired_lines.hpp"  // the statement's texts

namespace didired {

enum class Progression : std::uint8_t { martingale, fibonacci };

struct ProgressionName {
    Progression progression;
    const char* name;  // ASCII
};
inline constexpr std::array<ProgressionName, 2> progressions = {{
    // The names the statement's run compares its option with.
    {Progression::martingale, lines::texts::run::martingale_test[0].data()},
    {Progression::fibonacci, lines::texts::run::fibonacci_test[0].data()},
}};

constexpr const char* name_of(Progression p) {
    for (const ProgressionName& known : progressions)
        if (known.progression == p) return known.name;
    return nullptr;
}

// The progression of exactly this name, or nothing.
constexpr std::optional<Progression> progression_named(std::string_view name) {
    for (const ProgressionName& known : progressions)
        if (std::string_view(known.name) == name) return known.progression;
    return std::nullopt;
}

namespace detail {
// "A" or "B"; "A", "B" or "C": the names quoted, for messages.
template <std::size_t size>
struct ChoiceText {
    char text[size]{};
};
constexpr std::size_t choice_length() {
    std::size_t length = 0;
    for (std::size_t k = 0; k < progressions.size(); ++k) {
        length += std::string_view(progressions[k].name).size() + 2;
        if (k + 2 == progressions.size()) length += 4;  // " or "
        else if (k + 2 < progressions.size()) length += 2;  // ", "
    }
    return length;
}
constexpr auto choice_text() {
    ChoiceText<choice_length() + 1> made;
    std::size_t at = 0;
    auto put = [&](std::string_view part) {
        for (char c : part) made.text[at++] = c;
    };
    for (std::size_t k = 0; k < progressions.size(); ++k) {
        put("\"");
        put(progressions[k].name);
        put("\"");
        if (k + 2 == progressions.size()) put(" or ");
        else if (k + 2 < progressions.size()) put(", ");
    }
    return made;
}
inline constexpr auto progression_choice = choice_text();
}  // namespace detail

// "\"Martingale\" or \"Fibonacci\"", for the messages that refuse another name.
inline constexpr const char* progression_choice = detail::progression_choice.text;

}  // namespace didired
