// Didired_Percentage: the share of 10000 simulated runs that reach the goal.
#include "game/round2.hpp"
#include "simulation.hpp"

namespace didired {

using frame::literals::operator""_name;

namespace {

// Serves as both the number of runs and the divisor of the share, so one run more or less moves
// the answer by 0.01.
constexpr long repetition = 10000;

namespace line = lines::percentage;

}  // namespace

Ref body::Didired_Percentage(Frame& frame, PyObject* const* args) {
    frame.line = line::notice_test;
    if (!frame::truth(args[5])) {
        frame.line = line::notice;
        Ref print = frame.global("print"_name);
        frame::call(print.get(), frame::text(lines::texts::percentage::notice[0]).get());
    }

    frame.line = line::runs;
    long result = 0;
    Ref simulator = frame.global("Didired_Simulator"_name);
    // The global is looked up on every call, so rebinding the name takes effect; the batched runs
    // are used only while it still names this module's own operation.
    if (is_own_operation(simulator.get(), frame.module(), bound_entry_of<info::Didired_Simulator, body::Didired_Simulator>())) {
        result = simulate_runs(frame, RunArguments{args[0], args[1], args[2], args[3]}, repetition, true);
    } else {
        // A replacement in the namespace is called as the statement would call it.
        Ref yes = frame::text(lines::texts::percentage::runs[0]);
        for (long i = 0; i < repetition; ++i) {
            Ref outcome = frame::call(simulator.get(), args[0], args[1], args[2], args[3]);
            // Only an outcome equal to this text counts as a success; whatever else the
            // replacement returns counts as a miss.
            if (frame::compare(outcome.get(), yes.get(), Py_EQ)) ++result;
        }
    }

    frame.line = line::answer;
    // Multiplying first keeps the count in whole numbers until one division: 4873 successes give
    // 487300 / 10000 = 48.73.
    return frame::floating(round2(static_cast<double>(result * 100) / static_cast<double>(repetition)));
}

}  // namespace didired
