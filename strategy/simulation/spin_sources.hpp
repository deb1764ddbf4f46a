// Where the simulator's results come from. Both sources give exactly the
// results of calling random.randint(0, 36) on the shared generator, spin by
// spin: the batched source runs the generator here and hands its state back;
// the called source calls random.randint through the module's namespace, as
// the plain statement of the algorithm does, for whenever randint is not the
// standard one (a wrapper, a replacement, another generator).
#pragma once

#include "../../frame/operation.hpp"
#include "../model/bet_layout.hpp"
#include "mersenne_twister.hpp"

#include <optional>

namespace didired {

// Lines of the simulator's statements, for its traceback entries.
namespace simulator_lines {
inline constexpr int start = 383, balance = 384, first_stake = 385, loop = 387, debit = 388, draw = 389,
                     number_test = 390, number_credit = 391, number_stake = 393, six_line_test = 394,
                     six_line_share = 395, six_line_credit = 396, six_line_stake = 398, miss_stake = 401,
                     answer = 402;
}

// Records what the random module looked like when Didired loaded; the
// batched source is used only while it still looks the same.
void remember_standard_generator(PyObject* random_module);

// The shared generator, run here: reads its state once and writes it back
// when done (also when the run fails, so the state matches the draws made).
class BatchedSpins {
public:
    // The source for the `random` module now bound in the frame's module, or
    // nothing when its randint is not the standard one.
    static std::optional<BatchedSpins> for_module_random(frame::Frame& frame);

    BatchedSpins(BatchedSpins&& other) noexcept;
    ~BatchedSpins();

    Outcome next(int& line) {
        line = simulator_lines::draw;
        if (--until_signal_check_ == 0) check_signals();
        return outcome_of_[generator_->draw()];
    }

    // Hands the state back; errors of the hand-back itself are raised.
    void finish();

private:
    BatchedSpins(frame::Ref instance, std::array<std::uint32_t, WheelGenerator::state_words> words, int index);
    void check_signals();
    void hand_back();

    static constexpr int signal_check_interval = 1 << 15;
    frame::Ref instance_;
    std::optional<WheelGenerator> generator_;
    int until_signal_check_ = signal_check_interval;
    bool finished_ = false;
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
    Outcome next(int& line);
    void finish() {}

private:
    frame::Frame& frame_;
    int until_signal_check_ = 1024;
};

}  // namespace didired
