// Runs one build of the climb's pass (climb_pass.hpp: "portable" or "avx2")
// over random rounds and writes, per round, a digest of the bits of all it
// wrote (the sums, step 0, the deepest step's ends, where its B ended) and
// of a stretch summed on its own, so that a test can compare the builds'
// figures to the last bit. The rounds are drawn from the seed alone, the
// same for every build; every array is exactly as wide as the round's
// bounds read (for the sanitizers).
#include "odds/climb_pass.hpp"
#include "climb_check_draws.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <utility>
#include <vector>

namespace {

using didired::odds::ClimbKernels;
using didired::odds::ClimbRound;
using didired::odds::Lanes;

std::uint64_t digest = 14695981039346656037ULL;

void mix(std::uint64_t bits) {
    for (int k = 0; k < 8; ++k) {
        digest ^= (bits >> (8 * k)) & 0xff;
        digest *= 1099511628211ULL;
    }
}

void mix(const double* x, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
        std::uint64_t bits;
        std::memcpy(&bits, &x[i], sizeof bits);
        mix(bits);
    }
}

void mix(const Lanes& sum) {
    mix(sum.lanes, 8);
    mix(&sum.rest, 1);
    mix(static_cast<std::uint64_t>(sum.at));
}

Lanes lanes_for(std::int64_t n) { return Lanes{{}, 0, n - n % 8, 0}; }

using climb_check::Draw;

void check_round(const ClimbKernels& build, Draw& draw) {
    ClimbRound r{};
    r.lo = draw.between(-2000, 2000);
    r.hi = r.lo + draw.between(0, draw.between(0, 1) ? 40 : 3000);
    r.apart = draw.between(-40, 40);
    r.pad = r.apart < 0 ? -r.apart : r.apart;
    std::vector<double> sums(static_cast<std::size_t>(r.hi - r.lo + 1 + 2 * r.pad), -1.0);
    r.sums = ClimbRound::Cells{sums.data(), r.lo - r.pad};
    const auto [s_lo, s_hi] = draw.stretch(r.lo - r.pad - 20, r.hi + r.pad + 20);
    std::vector<double> last = draw.masses(s_hi - s_lo + 1 > 0 ? s_hi - s_lo + 1 : 0);
    r.last_sums = last.empty() ? nullptr : last.data();
    r.s_lo = s_lo;
    r.s_hi = s_hi;
    const auto [z_lo, z_hi] = draw.stretch(r.lo - r.pad - 20, r.hi + r.pad + 20);
    std::vector<double> zero = draw.masses(z_hi - z_lo + 1 > 0 ? z_hi - z_lo + 1 : 0);
    r.zero = zero.empty() ? nullptr : zero.data();
    r.z_lo = z_lo;
    r.z_hi = z_hi;
    // Step 0 is written where both hits land within the sums.
    const auto [in_lo, in_hi] = draw.stretch(std::min(r.lo, r.lo - r.apart), std::max(r.hi, r.hi - r.apart));
    std::vector<double> out(static_cast<std::size_t>(in_hi - in_lo + 1 > 0 ? in_hi - in_lo + 1 : 0), -1.0);
    r.out = ClimbRound::Cells{out.empty() ? nullptr : out.data(), in_lo};
    r.in_lo = in_lo;
    r.in_hi = in_hi;
    const auto [late_lo, late_end] = draw.stretch(r.lo, r.hi + 1);
    r.late_lo = late_lo;
    r.late_hi = late_end;
    std::vector<std::vector<double>> bands;
    std::vector<ClimbRound::Taken> taken;
    for (std::int64_t k = draw.between(0, 4); k > 0; --k) {
        const auto [t_lo, t_end] = draw.stretch(r.lo, r.hi + 1);
        if (t_lo >= t_end) continue;
        bands.push_back(draw.masses(t_end - t_lo));
        taken.push_back(ClimbRound::Taken{bands.back().data(), draw.mass(), t_lo, t_end});
    }
    r.taken = taken.data();
    r.takers = taken.size();
    const std::int64_t d_gain = draw.between(-50, 50);
    const auto [d_lo, d_hi] = draw.stretch(r.lo - r.pad - d_gain - 600, r.hi + r.pad - d_gain + 600);
    std::vector<double> deepest = draw.masses(d_hi - d_lo + 1 > 0 ? d_hi - d_lo + 1 : 0);
    r.deepest = deepest.empty() ? nullptr : deepest.data();
    r.d_lo = d_lo;
    r.d_hi = d_hi;
    r.d_gain = d_gain;

    Lanes ends = lanes_for(d_lo <= d_hi ? d_hi - d_lo + 1 : 0);
    const std::int64_t taken_to = build.pass(r, ends);
    // B of the cells the pass left, as its caller takes it.
    build.take(r, r.lo, std::min(r.late_lo, r.hi + 1));
    build.take(r, std::max(taken_to, r.late_lo), r.hi + 1);
    mix(sums.data(), sums.size());
    mix(out.data(), out.size());
    mix(ends);
    mix(static_cast<std::uint64_t>(taken_to));
    // A stretch summed a piece at a time.
    const std::vector<double> x = draw.masses(draw.between(0, 200));
    Lanes sum = lanes_for(static_cast<std::int64_t>(x.size()));
    for (std::size_t at = 0; at < x.size();) {
        const auto piece = static_cast<std::size_t>(draw.between(0, static_cast<std::int64_t>(x.size() - at)));
        build.add(sum, x.data() + at, static_cast<std::int64_t>(piece));
        at += piece;
    }
    mix(sum);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: climb_pass_check portable|avx2 SEED ROUNDS\n");
        return 2;
    }
    const ClimbKernels* build = climb_check::build_named(argv[1]);
    if (!build) {
        std::fprintf(stderr, "climb_pass_check: the %s build does not run here\n", argv[1]);
        return 3;
    }
    Draw draw{std::mt19937_64(std::strtoull(argv[2], nullptr, 10))};
    const long rounds = std::strtol(argv[3], nullptr, 10);
    for (long k = 0; k < rounds; ++k) {
        digest = 14695981039346656037ULL;
        check_round(*build, draw);
        std::printf("%016llx\n", static_cast<unsigned long long>(digest));
    }
    return 0;
}
