// The interpreter's round(x, 2) for doubles, bit for bit: the double nearest
// to the exact binary value rounded to the nearest hundredth, ties to even,
// non-finite values unchanged, the sign of zero kept.
#pragma once

#include <charconv>
#include <cmath>
#include <cstdint>

namespace didired {

// From 2**51 / 100 on, where round2 below stops using its fast path (the
// shifter needs |x * 100| below 2**51), and for non-finite x: the decimal
// text rounded to two places, read back.
inline double round2_by_decimal_text(double x) {
    if (!std::isfinite(x)) return x;
    char text[400];
    auto written = std::to_chars(text, text + sizeof text, x, std::chars_format::fixed, 2);
    double result = x;
    std::from_chars(text, written.ptr, result);
    return result;
}

inline double round2(double x) {
    // Up to here x * 100 holds a fraction and fits the rounding trick below.
    constexpr double fast_limit = 2251799813685248.0 / 100.0;  // 2**51 / 100
    if (!(std::fabs(x) < fast_limit)) return round2_by_decimal_text(x);
    const double p = x * 100.0;
    // The integer nearest to p, ties to even: adding and taking away 1.5 * 2**52
    // leaves no bits for a fraction.
    constexpr double shifter = 6755399441055744.0;
    double n = (p + shifter) - shifter;
    const double fraction = p - n;  // exact
    if (fraction == 0.5 || fraction == -0.5) [[unlikely]] {
        // p lies on a tie; the rounding error of x * 100 decides, and only a
        // true tie goes to the even hundredth, which n already is.
        const double error = std::fma(x, 100.0, -p);
        if (error > 0) n = p + 0.5;
        else if (error < 0) n = p - 0.5;
    }
    // The quotient has the sign of x, also when it is zero.
    return std::copysign(n / 100.0, x);
}

}  // namespace didired
