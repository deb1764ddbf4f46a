// Amounts in whole cents, for the runs that keep their balances as cents,
// whatever their progression: the conversions, the bound within which they
// are exact, the search for the least balance that passes a test the run
// makes in doubles, and the test that a credit adds exactly in cents.
#pragma once

#include <cmath>
#include <cstdint>
#include <optional>

namespace didired::cents {

// Amounts up to 2**36 in magnitude: their sums and products by the stake
// tables stay far inside a double's 53 bits, so the run's doubles are exact
// functions of whole cents (martingale_cents.hpp carries the argument).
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

// The whole cents k of a credit when round(balance + credit, 2) adds exactly
// k cents to every balance a run can hold: the balance is within half an
// ulp of its cents and the sum is rounded once, so both errors, in cents,
// stay below 100 * largest * 2**-51, `largest` bounding every amount in
// play (the loss floor, the goal line, the stake, the credit, plus 1); the
// credit must lie farther than that from a half cent. Nothing otherwise.
inline std::optional<std::int64_t> exact_credit(double credit, double largest) {
    if (!std::isfinite(credit)) return std::nullopt;
    // The exact credit in cents is hi + lo; its nearest whole cents k.
    const double hi = credit * 100.0;
    const double lo = std::fma(credit, 100.0, -hi);
    const double k = std::nearbyint(hi);
    const double distance_to_half = 0.5 - std::fabs((hi - k) + lo);
    if (!(distance_to_half > 100.0 * largest * 0x1p-51)) return std::nullopt;
    return static_cast<std::int64_t>(k);
}

}  // namespace didired::cents
