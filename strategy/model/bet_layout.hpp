// The composite bet: six straight-up numbers and six-lines 4 and 8, and how
// every result of a single-zero wheel is classified against it.
#pragma once

#include <array>
#include <cstdint>

namespace didired {

inline constexpr std::array<int, 6> straight_up_numbers = {3, 7, 19, 30, 34, 36};
inline constexpr std::array<int, 12> six_line_numbers = {10, 11, 12, 13, 14, 15, 22, 23, 24, 25, 26, 27};
inline constexpr int first_six_line = 4;   // numbers 10 to 15
inline constexpr int second_six_line = 8;  // numbers 22 to 27
inline constexpr int wheel_size = 37;      // results 0 to 36

enum class Outcome : std::uint8_t { miss, number_hit, six_line_hit };

constexpr Outcome classify(int result) {
    for (int n : straight_up_numbers)
        if (n == result) return Outcome::number_hit;
    for (int n : six_line_numbers)
        if (n == result) return Outcome::six_line_hit;
    return Outcome::miss;
}

}  // namespace didired
