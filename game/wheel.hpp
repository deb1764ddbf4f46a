// The single-zero wheel: its results 0 to 36, the class of each against the
// bet layout (a miss, a number hit, a six-line hit), and the chance of each
// class at a fair wheel.
#pragma once

#include "bet_layout.hpp"

#include <array>
#include <cstdint>

namespace didired {

inline constexpr int wheel_size = 37;  // results 0 to 36

enum class Outcome : std::uint8_t { miss, number_hit, six_line_hit };

// The class of a result, as the statement tests it: the numbers first.
constexpr Outcome classify(int result) {
    for (int n : straight_up_numbers)
        if (n == result) return Outcome::number_hit;
    for (const SixLine& line : six_lines)
        if (line.holds(result)) return Outcome::six_line_hit;
    return Outcome::miss;
}

// The class of every result.
inline constexpr auto outcome_of = [] {
    std::array<Outcome, wheel_size> table{};
    for (int r = 0; r < wheel_size; ++r) table[static_cast<std::size_t>(r)] = classify(r);
    return table;
}();

// How many results fall in a class.
constexpr int results_of(Outcome outcome) {
    int count = 0;
    for (Outcome o : outcome_of) count += o == outcome ? 1 : 0;
    return count;
}

// The chances of the classes at a fair wheel.
inline constexpr double number_chance = static_cast<double>(results_of(Outcome::number_hit)) / wheel_size;
inline constexpr double six_line_chance = static_cast<double>(results_of(Outcome::six_line_hit)) / wheel_size;
inline constexpr double miss_chance = static_cast<double>(results_of(Outcome::miss)) / wheel_size;

static_assert(results_of(Outcome::number_hit) == static_cast<int>(straight_up_numbers.size()),
              "the straight-up numbers are results of the wheel, each once");
static_assert(results_of(Outcome::six_line_hit) == static_cast<int>(six_line_numbers.size()),
              "the six-lines' numbers are results of the wheel, apart from the numbers");

}  // namespace didired
