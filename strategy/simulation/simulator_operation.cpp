// Didired_Simulator: one simulated run, answered "yes" or "no".
#include "simulation.hpp"

namespace didired {

Ref body::Didired_Simulator(Frame& frame, PyObject* const* args) {
    const RunArguments arguments{args[0], args[1], args[2], args[3]};
    const bool reached = simulate_runs(frame, arguments, 1, false) == 1;
    return frame::text(reached ? "yes" : "no");
}

}  // namespace didired
