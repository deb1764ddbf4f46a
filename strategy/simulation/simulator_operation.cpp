// Didired_Simulator: one simulated run, answered "yes" or "no".
#include "simulation.hpp"

namespace didired {

Ref body::Didired_Simulator(Frame& frame, PyObject* const* args) {
    const RunArguments arguments{args[0], args[1], args[2], args[3]};
    const bool reached = simulate_runs(frame, arguments, 1, false) == 1;
    // The statement's answer: its first text when the goal was reached, else its second.
    return frame::text(lines::texts::simulator::answer[reached ? 0 : 1]);
}

}  // namespace didired
