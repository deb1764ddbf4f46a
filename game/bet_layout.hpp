// The composite bet the strategy places on every spin: six straight-up
// numbers and two six-lines, in 16 units: 1 on each number, 5 on each
// six-line. What each part returns when it wins, stake included.
#pragma once

#include <array>
#include <cstddef>

namespace didired {

inline constexpr std::array<int, 6> straight_up_numbers = {3, 7, 19, 30, 34, 36};

// A six-line: its number on the layout and its six numbers, first to first + 5.
struct SixLine {
    int id;
    int first;
    constexpr int last() const { return first + 5; }
    constexpr bool holds(int result) const { return result >= first && result <= last(); }
};
inline constexpr std::array<SixLine, 2> six_lines = {{{4, 10}, {8, 22}}};
inline constexpr int numbers_per_six_line = 6;
inline constexpr int first_six_line = six_lines[0].id;   // numbers 10 to 15
inline constexpr int second_six_line = six_lines[1].id;  // numbers 22 to 27

// The numbers of both six-lines, in the order the statement lists them.
inline constexpr auto six_line_numbers = [] {
    std::array<int, six_lines.size() * numbers_per_six_line> numbers{};
    std::size_t k = 0;
    for (const SixLine& line : six_lines)
        for (int n = line.first; n <= line.last(); ++n) numbers[k++] = n;
    return numbers;
}();

// The full bet in units of a sixteenth of its stake.
inline constexpr int units_per_number = 1;
inline constexpr int units_per_six_line = 5;
inline constexpr int full_bet_units = static_cast<int>(straight_up_numbers.size()) * units_per_number +
                                      static_cast<int>(six_lines.size()) * units_per_six_line;
static_assert(full_bet_units == 16, "the statement's bet is 16 units: round(16 * base_unit, 2)");

// What a winning stake returns, itself included: 35 to 1 on a number, 5 to
// 1 on a six-line.
inline constexpr int number_return = 36;
inline constexpr int six_line_return = 6;

}  // namespace didired
