#include "cents_runs.hpp"

#include "../process_state.hpp"
#include "simd/draw_kernels.hpp"
#include "simulated_run.hpp"

#include <algorithm>
#include <bit>
#include <climits>
#include <memory>
#include <vector>

namespace didired {
namespace {

namespace at = simulator_lines;

// The draws of a chunk of blocks, as masks_per_block mask words a block
// (the padding bits are no results), then the sentinel.
class DrawChunks {
public:
    static constexpr int most_blocks = 33;  // the first, partly used, and 32 fresh ones

    explicit DrawChunks(const simd::DrawKernels& kernels)
        : kernels_(kernels),
          words_(static_cast<size_t>(most_blocks) * simd::padded_block_words, 0U),
          masks_(static_cast<size_t>(most_blocks) * simd::masks_per_block + 1) {}

    // Makes the draws from `state` on: its block from its index, then
    // `fresh` new blocks. Gives the cursor at the first of them.
    simd::Cursor make(const GeneratorState& state, int fresh) {
        std::copy(state.words.begin(), state.words.end(), block(0));
        blocks_ = 1 + fresh;
        for (int b = 0; b < blocks_; ++b) {
            if (b > 0) kernels_.twist(block(b - 1), block(b));
            kernels_.scan(block(b), b == 0 ? state.index : 0, masks_.data() + b * simd::masks_per_block);
        }
        masks_[mask_words()] = {~std::uint64_t{0}, ~std::uint64_t{0}, 0};
        return {static_cast<std::size_t>(state.index / 64), ~std::uint64_t{0} << (state.index % 64)};
    }

    const simd::MaskWord* masks() const { return masks_.data(); }
    std::size_t mask_words() const { return static_cast<std::size_t>(blocks_) * simd::masks_per_block; }

    // The generator's state with the cursor's word next.
    GeneratorState state_at(const simd::Cursor& at) const {
        GeneratorState state;
        const auto b = static_cast<int>(at.word / simd::masks_per_block);
        const int bit = at.live ? std::countr_zero(at.live) : 64;
        const int index = static_cast<int>(at.word % simd::masks_per_block) * 64 + bit;
        const std::uint32_t* words = block(b);
        std::copy(words, words + mt_state_words, state.words.begin());
        state.index = std::min(index, mt_state_words);
        return state;
    }

private:
    std::uint32_t* block(int b) { return words_.data() + static_cast<size_t>(b) * simd::padded_block_words; }
    const std::uint32_t* block(int b) const {
        return words_.data() + static_cast<size_t>(b) * simd::padded_block_words;
    }

    const simd::DrawKernels& kernels_;
    std::vector<std::uint32_t> words_;
    std::vector<simd::MaskWord> masks_;
    int blocks_ = 0;
};

class CentsRuns {
public:
    CentsRuns(Frame& caller, MartingaleCents& money, const MartingaleCents::CycleTables& tables,
              const GeneratorState& state, bool nested)
        : caller_(caller),
          money_(money),
          t_(tables),
          kernels_(process_state().draw_kernels),
          chunks_(kernels_),
          nested_(nested) {
        // The tables by the count of a cycle's results (simd::CycleView).
        const std::size_t counts = std::max<std::size_t>(65, tables.last + 2U);
        through_.assign(counts, INT64_MAX);
        net_.assign(2 * counts, 0);
        for (std::size_t c = 1; c <= tables.last + 1U; ++c) {
            through_[c] = tables.need_through[c - 1];
            net_[2 * c] = tables.net[2 * (c - 1)];
            net_[2 * c + 1] = tables.net[2 * (c - 1) + 1];
        }
        view_ = {tables.need.data(), through_.data(), net_.data(), static_cast<std::int64_t>(tables.last),
                 tables.start_cents, tables.goal_cents};
        at_ = chunks_.make(state, 0);
    }

    ~CentsRuns() {
        if (!held_ || !frame::holds_interpreter()) return;
        // The runs failed: the error in flight is held by its PyError, so the
        // state can still be handed back; a failure of that is reported aside.
        try {
            shared_generator::give_back(chunks_.state_at(at_));
        } catch (frame::PyError& error) {
            error.restore();
            PyErr_WriteUnraisable(nullptr);
        }
    }

    long play(long runs) {
        simd::RunTally tally{t_.start_cents, 0, 0};
        while (!kernels_.play(chunks_.masks(), chunks_.mask_words(), view_, runs, at_, tally)) {
            if (!refill()) return tally.reached + continue_called(tally.balance, runs - tally.done);
        }
        held_ = false;
        shared_generator::give_back(chunks_.state_at(at_));
        return tally.reached;
    }

private:
    // Draws the next chunk from the cursor; false when randint is no longer
    // the standard one, or when no chunk would hold the cycle under way.
    bool refill() {
        GeneratorState state = chunks_.state_at(at_);
        // A cycle longer than the largest chunk, short of `last` results:
        // it does not happen, but if it did the calls would still be right.
        if (chunk_blocks_ == DrawChunks::most_blocks - 1 && state == chunk_start_) {
            shared_generator::give_back(state);
            held_ = false;
            return false;
        }
        if (signal_deadline_.due()) {
            auto answer = [&](Frame& frame) {
                frame.line = at::draw;
                return shared_generator::answer_signals(frame, state, held_);
            };
            std::optional<GeneratorState> taken;
            if (nested_) {
                Frame run_frame(caller_.module(), info::Didired_Simulator);
                taken = run_frame.run(answer);
            } else {
                taken = answer(caller_);
            }
            if (!taken) return false;
            held_ = true;
            state = *taken;
        }
        chunk_blocks_ = std::min(2 * chunk_blocks_, DrawChunks::most_blocks - 1);
        at_ = chunks_.make(state, chunk_blocks_);
        chunk_start_ = state;
        return true;
    }

    // The rest of the runs with random.randint called spin by spin, played by
    // the simulator's own run over the cents tables; the current one from a
    // cycle's start at `balance` (its first stake next).
    long continue_called(std::int64_t balance, long runs) {
        long reached = 0;
        for (long i = 0; i < runs; ++i) {
            auto run = [&](Frame& frame) {
                CalledSpins spins(frame);
                if (i > 0) return simulated_run_reaches_goal(money_, spins, frame.line);
                MartingaleCents::Balance at{balance};
                auto bet_amount = money_.first_stake();
                unsigned counter = 0;
                return play_rest_of_run(money_, spins, at, bet_amount, counter, false, frame.line);
            };
            bool yes;
            if (nested_) {
                Frame run_frame(caller_.module(), info::Didired_Simulator);
                yes = run_frame.run(run);
            } else {
                yes = run(caller_);
            }
            reached += yes ? 1 : 0;
        }
        return reached;
    }

    Frame& caller_;
    MartingaleCents& money_;
    const MartingaleCents::CycleTables& t_;
    std::vector<std::int64_t> through_, net_;
    simd::CycleView view_{};
    const simd::DrawKernels& kernels_;
    DrawChunks chunks_;
    bool nested_;
    bool held_ = true;
    simd::Cursor at_{};
    GeneratorState chunk_start_;
    // A chunk of at most 32 blocks takes some tens of microseconds: the
    // clock is read at every one.
    SignalDeadline signal_deadline_{1};
    int chunk_blocks_ = 1;
};

}  // namespace

long cents_runs(Frame& caller, MartingaleCents& money, const MartingaleCents::CycleTables& tables,
                const GeneratorState& state, long runs, bool nested) {
    CentsRuns play(caller, money, tables, state, nested);
    return play.play(runs);
}

}  // namespace didired
