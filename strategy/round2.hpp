// The interpreter's round(x, 2) for doubles, bit for bit: the double nearest
// to the exact binary value rounded to the nearest hundredth, ties to even,
// non-finite values unchanged, the sign of zero kept.
#pragma once

#include <charconv>
#include <cmath>
#include <cstdint>

namespace didired {

// Beyond 2**52 / 100 the product x * 100 no longer has a fraction to round.
inline double round2_by_decimal_text(double x) {
    if (!std::isfinite(x)) return x;
    char text[400];
    auto written = std::to_chars(text, text + sizeof text, x, std::chars_format::fixed, 2);
    double result = x;
    std::from_chars(text, written.ptr, result);
    return result;
}

inline double round2(double x) {
    constexpr double fast_limit = 4503599627370496.0 / 100.0;  // 2**52 / 100
    if (!(std::fabs(x) < fast_limit)) return round2_by_decimal_text(x);
    const double p = x * 100.0;
    // floor(p), exact: |p| < 2**52 fits an int64.
    double f = static_cast<double>(static_cast<std::int64_t>(p));
    if (f > p) f -= 1.0;
    const double r = p - f;  // exact
    double n;
    if (r > 0.5) {
        n = f + 1.0;
    } else if (r < 0.5) {
        n = f;
    } else {
        // p lies on a tie; the rounding error of x * 100 decides, and only a
        // true tie goes to the even hundredth.
        const double e = std::fma(x, 100.0, -p);
        if (e > 0) n = f + 1.0;
        else if (e < 0) n = f;
        else n = (static_cast<std::int64_t>(f) % 2 == 0) ? f : f + 1.0;
    }
    const double result = n / 100.0;
    return result == 0.0 ? std::copysign(0.0, x) : result;
}

}  // namespace didired
