// Where the simulator's results come from. Both sources give exactly the
// results of calling random.randint(0, 36) on the shared generator, spin by
// spin: the batched source runs the generator here and hands its state back;
// the called source calls random.randint through the module's namespace, as
// the plain statement of the algorithm does, for whenever randint is not the
// standard one (a wrapper, a replacement, another generator) or Python code
// may run between two draws.
#pragma once

#include "../../frame/operation.hpp"
#include "game/wheel.hpp"
#include "didired_lines.hpp"
#include "mersenne_twister.hpp"

#include <chrono>
#include <optional>

namespace didired {

// Lines of the simulator's statements, for its traceback entries.
namespace simulator_lines = lines::simulator;

// Records what the random module looked like when Didired loaded; the
// batched source is used only while it still looks the same.
void remember_standard_generator(PyObject* random_module);

// The interpreter's shared generator, lent to C++ code. While C++ holds its
// state no Python code may run: whatever ran would see stale words and have
// its own draws overwritten when the state is handed back.
namespace shared_generator {

// The state of the generator behind the frame's `random`, or nothing when
// its randint is not the standard one.
std::optional<GeneratorState> take(frame::Frame& frame);

// Writes the state back into the interpreter's generator.
void give_back(const GeneratorState& state);

// Answers pending signals: the handlers run with the state given back, so
// they see exactly the draws made so far, and the state is taken again
// afterwards (a handler may have drawn or reseeded). `held` turns false once
// the state is with the interpreter again. Nothing when randint is no longer
// the standard one; then the state stays with the interpreter.
std::optional<GeneratorState> answer_signals(frame::Frame& frame, const GeneratorState& state, bool& held);

}  // namespace shared_generator

// When C++ code that holds the interpreter answers signals: by the time
// elapsed, not by a count of draws, since a draw with the caller's own
// numbers may cost a few nanoseconds or many microseconds (rounding a float
// near 1e308 takes about 23 us). The clock is read at every `every`-th
// poll, and the signals are due once `period` has passed since the last
// answer.
class SignalDeadline {
public:
    using clock = std::chrono::steady_clock;
    // Well inside the 0.2 s a Ctrl-C may take, and rare enough that handing
    // the generator's state back (about ten thousand draws) costs nothing.
    static constexpr clock::duration period = std::chrono::milliseconds(20);

    explicit SignalDeadline(int every) : every_(every), until_clock_read_(every) {}

    // Whether signals are due now; true restarts the period.
    bool due() {
        if (--until_clock_read_ > 0) [[likely]]
            return false;
        return read_clock();
    }

private:
    bool read_clock() {
        until_clock_read_ = every_;
        const auto now = clock::now();
        if (now < deadline_) return false;
        deadline_ = now + period;
        return true;
    }

    int every_;
    int until_clock_read_;
    clock::time_point deadline_ = clock::now() + period;
};

// How many draws apart the clock is read, by the arithmetic of the run: in
// doubles a spin costs a few integer operations, so the clock is read once
// in a while; with Python numbers every spin runs their operators, whose
// cost has no bound, so it is read at every spin (a small share of the
// spin's own cost).
inline constexpr int draws_per_clock_read_in_doubles = 1024;
inline constexpr int draws_per_clock_read_with_python_numbers = 1;

// random.randint(0, 36) called through the frame's namespace, classified by
// the statement's own comparisons.
Outcome call_randint(frame::Frame& frame, int& line);

// The shared generator, run here: takes its state once and gives it back
// when done (also when the run fails, so the state matches the draws made),
// and around every signal check.
class BatchedSpins {
public:
    // The source for the `random` module now bound in the frame's module, or
    // nothing when its randint is not the standard one.
    // `draws_per_clock_read` as SignalDeadline takes it.
    static std::optional<BatchedSpins> for_module_random(frame::Frame& frame, int draws_per_clock_read);

    BatchedSpins(BatchedSpins&& other) noexcept;
    ~BatchedSpins();

    Outcome next(int& line) {
        line = simulator_lines::draw;
        poll();
        if (called_) [[unlikely]]
            return call_randint(*frame_, line);
        return outcome_of[static_cast<std::size_t>(generator_->draw())];
    }

    // Answers the signals when they are due (also between runs, which may
    // cost much without drawing at all).
    void poll() {
        if (deadline_.due()) [[unlikely]]
            check_signals();
    }

    // Hands the state back; errors of the hand-back itself are raised.
    void finish();

private:
    BatchedSpins(frame::Frame& frame, const GeneratorState& state, int draws_per_clock_read);
    void check_signals();

    frame::Frame* frame_;
    std::optional<WheelGenerator> generator_;
    SignalDeadline deadline_;
    bool held_ = true;     // the state is here, not in the interpreter
    bool called_ = false;  // randint was replaced by a signal handler
};

// random.randint(0, 36) called through the module's namespace on every spin.
class CalledSpins {
public:
    explicit CalledSpins(frame::Frame& frame) : frame_(frame) {}
    Outcome next(int& line) {
        line = simulator_lines::draw;
        poll();
        return call_randint(frame_, line);
    }
    // Nothing is held here, so the signals are answered at every spin and
    // between runs: the check is one load of a flag when none is pending.
    static void poll() { frame::check(PyErr_CheckSignals()); }
    void finish() {}

private:
    frame::Frame& frame_;
};

}  // namespace didired
