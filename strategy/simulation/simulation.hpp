// Simulated runs with one set of arguments: the arithmetic (doubles when
// exact, else the caller's own numbers) and the source of spins (batched
// when random.randint is the standard one, else called) chosen once for all.
#pragma once

#include "../operations.hpp"

namespace didired {

struct RunArguments {
    PyObject* base_unit;
    PyObject* initial_balance;
    PyObject* goal;
    PyObject* max_loss;
};

// Plays `runs` runs and counts those that reached the goal. `caller` is the
// frame of Didired_Simulator itself when runs is 1 and `nested` is false;
// otherwise each run gets a Didired_Simulator frame of its own inside it.
long simulate_runs(Frame& caller, const RunArguments& arguments, long runs, bool nested);

}  // namespace didired
