// The climb's pass and its sums (climb_pass.hpp), once for every build:
// included, inside an unnamed namespace, by the file of each instruction
// set after climb_pass.hpp and game/wheel.hpp, and calling nothing inline
// from elsewhere (not even the standard library's), so that each build's
// code is its own.

constexpr std::int64_t least(std::int64_t a, std::int64_t b) { return b < a ? b : a; }
constexpr std::int64_t most(std::int64_t a, std::int64_t b) { return a < b ? b : a; }
constexpr std::int64_t within(std::int64_t x, std::int64_t lo, std::int64_t hi) { return x < lo ? lo : hi < x ? hi : x; }

double* cell_of(const ClimbRound::Cells& cells, std::int64_t cell) { return cells.data + (cell - cells.base); }

// The cells the pass takes at a time (a few of its arrays' worth stay in
// the first cache).
constexpr std::int64_t climb_block = 512;

void add(Lanes& sum, const double* x, std::int64_t count) {
    double lanes[8];  // in registers: x may be anything to the compiler
    for (int k = 0; k < 8; ++k) lanes[k] = sum.lanes[k];
    std::int64_t i = 0, at = sum.at;
    const std::int64_t full = sum.full;
    for (; i < count && at % 8 != 0 && at < full; ++i, ++at) lanes[at % 8] += x[i];
    const std::int64_t groups = most(0, least(count - i, full - at) / 8);
    for (std::int64_t g = 0; g < groups; ++g, i += 8)
        for (int k = 0; k < 8; ++k) lanes[k] += x[i + k];
    at += 8 * groups;
    for (; i < count && at < full; ++i, ++at) lanes[at % 8] += x[i];
    double rest = sum.rest;
    for (; i < count; ++i, ++at) rest += x[i];
    sum.rest = rest;
    sum.at = at;
    for (int k = 0; k < 8; ++k) sum.lanes[k] = lanes[k];
}

void take(const ClimbRound& r, std::int64_t from, std::int64_t to) {
    for (std::size_t s = 0; s < r.takers; ++s) {
        const ClimbRound::Taken& t = r.taken[s];
        const std::int64_t a = most(from, t.lo), b = least(to, t.end);
        if (a >= b) continue;
        double* at = cell_of(r.sums, a);
        const double* by = t.from + (a - t.lo);
        for (std::int64_t i = 0; i < b - a; ++i) at[i] -= t.weight * by[i];
    }
}

// The deepest step's cells [from, to) of those it holds, to its ends.
void end_deepest(const ClimbRound& r, std::int64_t from, std::int64_t to, Lanes& ends) {
    from = most(from, r.d_lo);
    to = least(to, r.d_hi + 1);
    if (from < to) add(ends, r.deepest + (from - r.d_lo), to - from);
}

void set_zero(double* from, double* to) {
    for (; from < to; ++from) *from = 0.0;
}

std::int64_t pass(const ClimbRound& r, Lanes& deepest_ends) {
    const std::int64_t ahead = most(r.apart, 0);
    std::int64_t hits_from = r.in_lo, taken_from = r.late_lo;
    if (r.d_lo <= r.d_hi) end_deepest(r, r.d_lo, r.lo - r.pad - r.d_gain, deepest_ends);
    for (std::int64_t b = r.lo - r.pad; b <= r.hi + r.pad; b += climb_block) {
        const std::int64_t e = least(b + climb_block, r.hi + r.pad + 1);
        // A: B of the round before times miss_chance, plus step 0 of the
        // round before (0 where neither lands).
        const std::int64_t moved_lo = within(r.s_lo, b, e), moved_end = within(r.s_hi + 1, moved_lo, e);
        const std::int64_t zero_lo = within(r.z_lo, b, e), zero_end = within(r.z_hi + 1, zero_lo, e);
        set_zero(cell_of(r.sums, b), cell_of(r.sums, moved_lo));
        set_zero(cell_of(r.sums, moved_end), cell_of(r.sums, e));
        // Where both land, in one loop (step 0 added to the product, as a
        // pass per part adds it).
        const std::int64_t both_lo = most(moved_lo, zero_lo), both_end = least(moved_end, zero_end);
        const bool both = both_lo < both_end;
        auto take_sums = [&](std::int64_t from_cell, std::int64_t to_cell) {
            double* at = cell_of(r.sums, from_cell);
            const double* from = r.last_sums + (from_cell - r.s_lo);
            for (std::int64_t i = 0; i < to_cell - from_cell; ++i) at[i] = miss_chance * from[i];
        };
        auto add_zero = [&](std::int64_t from_cell, std::int64_t to_cell) {
            double* at = cell_of(r.sums, from_cell);
            const double* from = r.zero + (from_cell - r.z_lo);
            for (std::int64_t i = 0; i < to_cell - from_cell; ++i) at[i] = from[i] + at[i];
        };
        if (!both) {
            if (moved_lo < moved_end) take_sums(moved_lo, moved_end);
            if (zero_lo < zero_end) add_zero(zero_lo, zero_end);
        } else {
            take_sums(moved_lo, both_lo);
            take_sums(both_end, moved_end);
            add_zero(zero_lo, both_lo);
            add_zero(both_end, zero_end);
            double* at = cell_of(r.sums, both_lo);
            const double* moved = r.last_sums + (both_lo - r.s_lo);
            const double* from = r.zero + (both_lo - r.z_lo);
            for (std::int64_t i = 0; i < both_end - both_lo; ++i) at[i] = from[i] + miss_chance * moved[i];
        }
        if (const std::int64_t to = least(r.in_hi + 1, e - ahead); hits_from < to) {
            double* at = cell_of(r.out, hits_from);
            const double* number_lands = cell_of(r.sums, hits_from);
            const double* six_lands = cell_of(r.sums, hits_from + r.apart);
            for (std::int64_t i = 0; i < to - hits_from; ++i)
                at[i] = number_chance * number_lands[i] + six_line_chance * six_lands[i];
            hits_from = to;
        }
        if (const std::int64_t to = least(r.late_hi, e - r.pad); taken_from < to) {
            take(r, taken_from, to);
            taken_from = to;
        }
        if (r.d_lo <= r.d_hi) end_deepest(r, b - r.d_gain, e - r.d_gain, deepest_ends);
    }
    if (r.d_lo <= r.d_hi) end_deepest(r, r.hi + r.pad + 1 - r.d_gain, r.d_hi + 1, deepest_ends);
    return taken_from;
}
