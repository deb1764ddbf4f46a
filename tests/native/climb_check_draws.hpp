// What the native checkers of the climb share: random draws of a round's
// figures from a seed, and the build of the climb's pass a checker is
// asked to run.
#pragma once

#include "odds/climb_pass.hpp"
#include "processor/avx2.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <utility>
#include <vector>

namespace climb_check {

struct Draw {
    std::mt19937_64 bits;
    std::int64_t between(std::int64_t lo, std::int64_t hi) {
        return std::uniform_int_distribution<std::int64_t>(lo, hi)(bits);
    }
    // Masses over many scales, so that the adds round.
    double mass() {
        return std::ldexp(std::uniform_real_distribution<double>(0.5, 1.0)(bits), -static_cast<int>(between(0, 60)));
    }
    std::vector<double> masses(std::int64_t n) {
        std::vector<double> x(static_cast<std::size_t>(std::max<std::int64_t>(0, n)));
        for (double& v : x) v = mass();
        return x;
    }
    // A stretch of cells within [lo, hi], or none (lo > hi of it).
    std::pair<std::int64_t, std::int64_t> stretch(std::int64_t lo, std::int64_t hi) {
        if (between(0, 5) == 0) return {1, 0};
        const std::int64_t a = between(lo, hi), b = between(lo, hi);
        return {std::min(a, b), std::max(a, b)};
    }
};

// The build named "portable" or "avx2", or none where it does not run here.
inline const didired::odds::ClimbKernels* build_named(const char* name) {
    if (std::strcmp(name, "portable") == 0) return &didired::odds::portable_climb;
#ifdef DIDIRED_X86_64
    if (std::strcmp(name, "avx2") == 0 && didired::simd::processor_runs_avx2()) return &didired::odds::avx2_climb;
#endif
    return nullptr;
}

}  // namespace climb_check
