// Gauss-Seidel sweeps pipelined across threads, every addition in the
// order of the sweeps one after another.
//
// A sweep updates positions 0, 1, ... in order, each from positions the
// same sweep has already updated (before it) and from positions the sweep
// before left (after it), within `lag` - 1 of its own on either side. So
// position i of sweep s may be updated as soon as sweep s - 1 has updated
// i + lag - 1: sweep s - 1 no longer reads i then (its reads reach lag - 1
// back), and every value after i that sweep s reads is already sweep
// s - 1's. Sweeps s, s + 1, ... therefore run at once on as many threads,
// each `lag` or more positions behind the one before, and each update reads
// the very values it reads when the sweeps run one after another: the
// answer is the same to the last bit on any number of threads.
//
// A sweep's threads wait for the one before without spinning (the
// standard's atomic wait), woken as it moves on a block at a time.
#pragma once

#include "chain.hpp"
#include "solve_clock.hpp"

#include <cstddef>
#include <functional>

namespace didired::odds {

// What a thread of the pipeline carries from sweep to sweep.
struct SweepStage {
    SignalClock clock;  // this thread's signals
    SolveClock began;   // the work of this thread since the sweeps began
    bool moved = false;  // whether the sweep under way changed some value; false at its start
};

// The sweeps numbered `first`, first + 1, ... over `positions` positions,
// on up to `threads` threads (this one among them), until one ends them.
// update(stage, s, begin, end) updates positions begin .. end - 1 of sweep
// s in order; ended(stage, s), called for the sweeps in their order on the
// thread that swept it, once it is swept, says whether it ends the sweeps
// (no later sweep then counts: the sweeps begun after it are left where
// they are, and the values they wrote are theirs). Sweep first - 1 must be
// complete. Answers the sweep that ended them; the first error of a thread
// is thrown once every thread has stopped.
long pipelined_sweeps(unsigned threads, std::size_t positions, std::size_t lag, long first,
                      const std::function<void(SweepStage&, long, std::size_t, std::size_t)>& update,
                      const std::function<bool(SweepStage&, long)>& ended);

// The sweeps under way at once on `threads` threads (so a sweep that ends
// the others is at most this many behind the last begun): ring buffers of
// per-sweep results need one more.
inline unsigned sweeps_in_flight(unsigned threads) { return threads; }

// The threads worth giving a pipeline: as many as the positions hold `lag`
// apart, up to `threads`.
unsigned pipeline_threads(unsigned threads, double positions, double lag);

// The time of sweeps that take `serial` seconds one after another, when
// pipelined on `on` threads, each sweep taking `slowdown` of its time
// longer for every other thread beside it (it reads the values the thread
// before wrote, from that thread's cache, and waits for them).
double pipelined_seconds(double serial, unsigned on, double slowdown);
// The threads, up to `threads`, on which such sweeps over `positions`
// positions `lag` apart go fastest by that price.
unsigned fastest_pipeline(unsigned threads, double positions, double lag, double serial, double slowdown);

}  // namespace didired::odds
