// Runs the climb's round in parts (climb_parts.hpp) over random rounds as
// the push lays them out, wider than many parts, and writes per round
// whether every cell it wrote has the bits of one pass over the whole
// round (the pass and its caller's B outside [late_lo, late_hi)), with the
// parts taken in their order, in the reverse order, and each on a thread of
// its own at once, and whether the three give the same sums of ends to the
// last bit: "same" or what differs.
#include "odds/climb_parts.hpp"
#include "climb_check_draws.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

using didired::odds::ClimbCut;
using didired::odds::ClimbKernels;
using didired::odds::ClimbRound;
using didired::odds::Lanes;

using climb_check::Draw;

// A round's arrays and its layout, as the push makes them.
struct Round {
    ClimbRound r{};
    std::vector<double> last, zero, out, sums;
    std::vector<std::vector<double>> bands;
    std::vector<ClimbRound::Taken> taken;
    std::vector<double> deepest;
    std::vector<ClimbCut> cuts;
};

Round draw_round(Draw& draw) {
    Round w;
    ClimbRound& r = w.r;
    r.lo = draw.between(-3000, 3000);
    r.hi = r.lo + draw.between(0, draw.between(0, 3) == 0 ? 3000 : 20000);
    r.apart = draw.between(-40, 40);
    r.pad = r.apart < 0 ? -r.apart : r.apart;
    const std::int64_t rise = draw.between(0, 5), first_gain = r.pad + draw.between(1, 20);
    // B of the round before, moved `rise`, and step 0, moved s_0, over the
    // round's cells; the round's cells those they reach.
    w.last = draw.masses(r.hi - r.lo + 1 - rise);
    r.s_lo = r.lo;
    r.s_hi = r.lo + static_cast<std::int64_t>(w.last.size()) - 1;
    r.last_sums = w.last.empty() ? nullptr : w.last.data();
    const std::int64_t z_lo = draw.between(r.lo, r.hi), z_hi = r.hi;
    w.zero = draw.masses(z_hi - z_lo + 1);
    r.zero = w.zero.data();
    r.z_lo = z_lo;
    r.z_hi = z_hi;
    w.sums.assign(static_cast<std::size_t>(r.hi - r.lo + 1 + 2 * r.pad), -1.0);
    r.sums = ClimbRound::Cells{w.sums.data(), r.lo - r.pad};
    // Step 0 where the hits land within the cells that play it, as the
    // push bounds them (the loss floor and the goal line drawn).
    const std::int64_t lands_lo = std::min(r.lo, r.lo - r.apart), lands_hi = std::max(r.hi, r.hi - r.apart);
    const std::int64_t floor = draw.between(0, 2) == 0 ? draw.between(lands_lo, r.hi) : lands_lo;
    const std::int64_t top = draw.between(0, 2) == 0 ? draw.between(r.lo, lands_hi) : lands_hi;
    r.in_lo = std::max(lands_lo, floor);
    r.in_hi = std::min(lands_hi, top);
    w.out.assign(static_cast<std::size_t>(std::max<std::int64_t>(0, r.in_hi - r.in_lo + 1)), -1.0);
    r.out = ClimbRound::Cells{w.out.empty() ? nullptr : w.out.data(), r.in_lo};
    r.late_lo = r.lo;
    r.late_hi = r.hi + 1;
    for (const std::int64_t offset : {std::int64_t{0}, r.apart}) {
        r.late_lo = std::max(r.late_lo, std::min(r.hi + 1, r.in_lo + offset));
        r.late_hi = std::min(r.late_hi, std::max(r.lo, r.in_hi + 1 + offset));
    }
    // The steps' bands that take from B, each `gain` on, and the cuts.
    const std::int64_t steps = draw.between(1, 6);
    for (std::int64_t c = 0; c < steps; ++c) {
        const std::int64_t gain = first_gain + c * rise;
        const std::int64_t b_lo = draw.between(r.lo - gain - 50, r.hi - gain), b_hi = draw.between(b_lo, r.hi - gain + 50);
        w.bands.push_back(draw.masses(b_hi - b_lo + 1));
    }
    for (std::int64_t c = 0; c < steps; ++c) {
        const std::int64_t gain = first_gain + c * rise;
        const std::vector<double>& band = w.bands[static_cast<std::size_t>(c)];
        const std::int64_t b_lo = r.lo - gain - 50 + draw.between(0, 50), size = static_cast<std::int64_t>(band.size());
        const std::int64_t from_lo = std::max(b_lo, r.lo - gain), from_end = std::min(b_lo + size, r.hi - gain + 1);
        if (from_lo < from_end)
            w.taken.push_back(ClimbRound::Taken{band.data() + (from_lo - b_lo), draw.mass(), from_lo + gain, from_end + gain});
        if (draw.between(0, 1)) {
            const std::int64_t n = draw.between(0, size);
            w.cuts.push_back(ClimbCut{band.data(), b_lo, b_lo + n, gain, draw.mass()});
        }
    }
    r.taken = w.taken.data();
    r.takers = w.taken.size();
    r.d_gain = first_gain + steps * rise;
    const std::int64_t d_lo = draw.between(r.lo - r.pad - r.d_gain - 600, r.hi - r.d_gain);
    w.deepest = draw.masses(draw.between(0, 3) == 0 ? 0 : draw.between(1, r.hi - r.lo + 1200));
    r.deepest = w.deepest.empty() ? nullptr : w.deepest.data();
    r.d_lo = w.deepest.empty() ? 1 : d_lo;
    r.d_hi = w.deepest.empty() ? 0 : d_lo + static_cast<std::int64_t>(w.deepest.size()) - 1;
    return w;
}

// B of the cells the pass leaves to its caller.
std::int64_t take_the_rest(const ClimbKernels& build, const ClimbRound& r, std::int64_t taken_to) {
    build.take(r, r.lo, std::min(r.late_lo, r.hi + 1));
    build.take(r, std::max(taken_to, r.late_lo), r.hi + 1);
    return taken_to;
}

bool same_bits(const std::vector<double>& a, const std::vector<double>& b) {
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0);
}

std::string check_round(const ClimbKernels& build, Draw& draw) {
    Round w = draw_round(draw);
    const ClimbRound& r = w.r;
    // One pass over the whole round.
    Lanes ends = didired::odds::lanes_for(r.d_lo <= r.d_hi ? r.d_hi - r.d_lo + 1 : 0);
    const std::int64_t whole_to = take_the_rest(build, r, build.pass(r, ends));
    const std::vector<double> sums = w.sums, out = w.out;
    const std::int64_t taken_to = std::max(r.late_lo, std::min(r.late_hi, r.hi + 1));
    if (taken_to != whole_to) return "where B ended";

    const didired::odds::PartsRunner in_order;
    const didired::odds::PartsRunner reversed = [](std::size_t count, const std::function<void(std::size_t)>& part) {
        for (std::size_t k = count; k-- > 0;) part(k);
    };
    const didired::odds::PartsRunner on_threads = [](std::size_t count, const std::function<void(std::size_t)>& part) {
        std::vector<std::thread> threads;
        for (std::size_t k = 0; k < count; ++k) threads.emplace_back(part, k);
        for (std::thread& t : threads) t.join();
    };
    std::vector<double> first_sums;
    double first_deepest = 0;
    std::string differs;
    int run_number = 0;
    for (const didired::odds::PartsRunner* run : {&in_order, &reversed, &on_threads}) {
        std::fill(w.sums.begin(), w.sums.end(), -1.0);
        std::fill(w.out.begin(), w.out.end(), -1.0);
        std::vector<ClimbRound> parts;
        std::vector<Lanes> lanes;
        std::vector<double> cut_sums;
        const double deepest = didired::odds::climb_in_parts(build, r, w.cuts, *run, parts, lanes, cut_sums);
        take_the_rest(build, r, taken_to);
        const std::string name = run_number == 0 ? "in order" : run_number == 1 ? "reversed" : "on threads";
        if (!same_bits(w.sums, sums)) differs += " sums " + name;
        if (!same_bits(w.out, out)) differs += " step 0 " + name;
        if (run_number == 0 && parts.size() == 1 && !(deepest == didired::odds::value_of(ends)))
            differs += " one part's deepest ends";
        if (run_number == 0) {
            first_sums = cut_sums;
            first_deepest = deepest;
        } else if (!same_bits(cut_sums, first_sums) || std::memcmp(&deepest, &first_deepest, sizeof deepest) != 0) {
            differs += " ends " + name;
        }
        ++run_number;
    }
    return differs.empty() ? "same" : differs.substr(1);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: climb_parts_check portable|avx2 SEED ROUNDS\n");
        return 2;
    }
    const ClimbKernels* build = climb_check::build_named(argv[1]);
    if (!build) {
        std::fprintf(stderr, "climb_parts_check: the %s build does not run here\n", argv[1]);
        return 3;
    }
    Draw draw{std::mt19937_64(std::strtoull(argv[2], nullptr, 10))};
    const long rounds = std::strtol(argv[3], nullptr, 10);
    for (long k = 0; k < rounds; ++k) std::printf("%s\n", check_round(*build, draw).c_str());
    return 0;
}
