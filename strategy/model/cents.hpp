// Amounts in whole cents, for the runs that keep their balances as cents:
// the conversions, the bound within which they are exact, and the search
// for the least balance that passes a test the run makes in doubles.
#pragma once

#include <cmath>
#include <cstdint>

namespace didired::cents {

// Amounts up to 2**36 in magnitude: their sums and products by the stake
// tables stay far inside a double's 53 bits, so the run's doubles are exact
// functions of whole cents (cents_money.hpp carries the argument).
inline constexpr double exact_limit = 68719476736.0;  // 2**36

inline double value_of(std::int64_t cents) { return static_cast<double>(cents) / 100.0; }
// The whole cents of a value that round(x, 2) gave: it is n / 100 for them.
inline std::int64_t cents_of(double rounded) { return static_cast<std::int64_t>(std::nearbyint(rounded * 100.0)); }

// The least n for which holds(n) is true, holds being monotonic, near a guess.
template <class Holds>
std::int64_t least(std::int64_t guess, Holds holds) {
    std::int64_t n = guess;
    while (holds(n - 1)) --n;
    while (!holds(n)) ++n;
    return n;
}

// The least balance in cents at or above a line: value_of(n) >= line.
inline std::int64_t least_at_or_above(double line) {
    return least(static_cast<std::int64_t>(std::floor(line * 100.0)), [&](std::int64_t n) { return value_of(n) >= line; });
}

}  // namespace didired::cents
