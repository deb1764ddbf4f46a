// The time a solve has spent, as the time bound counts it: processor time,
// not the clock on the wall.
//
// The bound says how long a solve may take on the machine its prices are
// for; on a machine loaded by other processes a solve waits for a processor,
// and on the wall clock it would be given up for time it never worked. The
// processor time of the threads doing the work does not grow with other
// processes' load, and on an idle machine it is the wall time:
// - one thread working: its own processor time (the thread's clock, not the
//   process's, which also counts the interpreter's other threads);
// - the items of run_items (workers.hpp) side by side: the processor time
//   of the thread that worked longest, this one or a worker, which is the
//   wall time of the round on an idle machine with a core per thread. (The
//   sum of the threads' times divided by their number would count a round
//   whose one long item kept the others idle as shorter than it took.)
// So a thread's work is its own processor time plus, for each round of
// run_items it called, what the longest worker worked beyond it.
//
// Signals stay on the wall clock (SignalClock, chain.hpp): Ctrl-C is
// answered within milliseconds of real time, however loaded the machine.
#pragma once

#include <chrono>

namespace didired::odds {

// This thread's work so far, in seconds: its processor time and what its
// rounds of run_items were credited (credit_round).
double work_seconds();

// Credits this thread with the part of a round of run_items that a worker
// worked beyond it: the round took `longest_worker` seconds of a worker's
// work, `own` of this thread's.
void credit_round(double longest_worker, double own);

// The work spent since it was made (or restarted), read in the thread that
// made it.
class SolveClock {
public:
    SolveClock() : began_(work_seconds()) {}
    std::chrono::duration<double> spent() const { return std::chrono::duration<double>(work_seconds() - began_); }

private:
    double began_;
};

}  // namespace didired::odds
