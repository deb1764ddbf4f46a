// Where the simulator's results come from. Both sources give exactly the
// results of calling random.randint(0, 36) on the shared generator, spin by
// spin: the batched source runs the generator here and hands its state back;
// the called source calls random.randint through the module's namespace, as
// the plain statement of the algorithm does, for whenever randint is not the
// standard one (a wrapper, a replacement, another generator) or Python code
// may run between two draws.
#pragma once

#include "../../frame/operation.hpp"
#include "../model/bet_layout.hpp"
#include "didired_lines.hpp"
#include "mersenne_twister.hpp"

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
    static std::optional<BatchedSpins> for_module_random(frame::Frame& frame);

    BatchedSpins(BatchedSpins&& other) noexcept;
    ~BatchedSpins();

    Outcome next(int& line) {
        line = simulator_lines::draw;
        if (--until_signal_check_ == 0) [[unlikely]]
            check_signals();
        if (called_) [[unlikely]]
            return call_randint(*frame_, line);
        return outcome_of_[generator_->draw()];
    }

    // Hands the state back; errors of the hand-back itself are raised.
    void finish();

private:
    BatchedSpins(frame::Frame& frame, const GeneratorState& state);
    void check_signals();

    // Handing the state back costs about as much as a thousand draws.
    static constexpr int signal_check_interval = 1 << 18;
    frame::Frame* frame_;
    std::optional<WheelGenerator> generator_;
    int until_signal_check_ = signal_check_interval;
    bool held_ = true;     // the state is here, not in the interpreter
    bool called_ = false;  // randint was replaced by a signal handler
    static constexpr std::array<Outcome, wheel_size> outcome_of_ = [] {
        std::array<Outcome, wheel_size> table{};
        for (int r = 0; r < wheel_size; ++r) table[static_cast<size_t>(r)] = classify(r);
        return table;
    }();
};

// random.randint(0, 36) called through the module's namespace on every spin.
class CalledSpins {
public:
    explicit CalledSpins(frame::Frame& frame) : frame_(frame) {}
    Outcome next(int& line) {
        line = simulator_lines::draw;
        if (--until_signal_check_ == 0) {
            until_signal_check_ = 1024;
            frame::check(PyErr_CheckSignals());
        }
        return call_randint(frame_, line);
    }
    void finish() {}

private:
    frame::Frame& frame_;
    int until_signal_check_ = 1024;
};

}  // namespace didired
