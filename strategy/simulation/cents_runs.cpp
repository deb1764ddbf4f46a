#include "cents_runs.hpp"

#include "simd/draw_kernels.hpp"

#include <algorithm>
#include <memory>
#include <vector>

namespace didired {
namespace {

namespace at = simulator_lines;

// The draws of a chunk of blocks, and where each block's results begin.
class DrawChunks {
public:
    static constexpr int most_blocks = 33;  // the first, partly used, and 32 fresh ones

    explicit DrawChunks(const simd::DrawKernels& kernels)
        : kernels_(kernels),
          words_(static_cast<size_t>(most_blocks) * simd::padded_block_words, 0U),
          hits_(static_cast<size_t>(most_blocks) * simd::block_words) {}

    // Makes the draws from `state` on: its block from its index, then
    // `fresh` new blocks; the first result is number `position`.
    void make(const GeneratorState& state, std::int64_t position, int fresh) {
        std::copy(state.words.begin(), state.words.end(), block(0));
        hit_count_ = 0;
        blocks_ = 1 + fresh;
        for (int b = 0; b < blocks_; ++b) {
            if (b > 0) kernels_.twist(block(b - 1), block(b));
            from_[b] = b == 0 ? state.index : 0;
            first_[b] = position;
            position += kernels_.scan(block(b), from_[b], position, hits_.data(), hit_count_);
        }
        end_ = position;
    }

    const std::uint64_t* hits() const { return hits_.data(); }
    std::size_t hit_count() const { return hit_count_; }
    std::int64_t end() const { return end_; }

    // The generator's state once the results before `position` are drawn.
    GeneratorState state_before(std::int64_t position) const {
        GeneratorState state;
        int b = 0;
        while (b + 1 < blocks_ && first_[b + 1] < position) ++b;
        const std::uint32_t* words = block(b);
        std::copy(words, words + mt_state_words, state.words.begin());
        state.index = from_[b];
        // Step past the block's results up to the last one drawn.
        for (std::int64_t left = position - first_[b]; left > 0; ++state.index) {
            std::uint32_t y = words[state.index];
            y ^= y >> 11;
            y ^= (y << 7) & 0x9d2c5680U;
            y ^= (y << 15) & 0xefc60000U;
            y ^= y >> 18;
            if ((y >> 26) < static_cast<std::uint32_t>(wheel_size)) --left;
        }
        return state;
    }

private:
    std::uint32_t* block(int b) { return words_.data() + static_cast<size_t>(b) * simd::padded_block_words; }
    const std::uint32_t* block(int b) const {
        return words_.data() + static_cast<size_t>(b) * simd::padded_block_words;
    }

    const simd::DrawKernels& kernels_;
    std::vector<std::uint32_t> words_;
    std::vector<std::uint64_t> hits_;
    std::size_t hit_count_ = 0;
    int blocks_ = 0;
    int from_[most_blocks] = {};
    std::int64_t first_[most_blocks] = {};
    std::int64_t end_ = 0;
};

class CentsRuns {
public:
    CentsRuns(Frame& caller, const CentsMoney::CycleTables& tables, const GeneratorState& state, bool nested)
        : caller_(caller), t_(tables), chunks_(simd::kernels()), nested_(nested) {
        chunks_.make(state, 0, 0);
    }

    ~CentsRuns() {
        if (!held_) return;
        // The runs failed: the error in flight is held by its PyError, so the
        // state can still be handed back; a failure of that is reported aside.
        try {
            shared_generator::give_back(chunks_.state_before(drawn_));
        } catch (frame::PyError& error) {
            error.restore();
            PyErr_WriteUnraisable(nullptr);
        }
    }

    long play(long runs) {
        const std::int64_t* const need = t_.need.data();
        const std::int64_t* const through = t_.need_through.data();
        const std::int64_t* const net = t_.net.data();
        const std::int64_t last = t_.last, start = t_.start_cents, goal = t_.goal_cents;
        long reached = 0, done = 0;
        std::int64_t balance = start, drawn = drawn_;
        std::size_t next = 0;
        while (done < runs) {
            if (next == chunks_.hit_count()) [[unlikely]] {
                drawn_ = drawn;
                if (!refill()) return reached + continue_called(balance, runs - done);
                next = 0;
            }
            const std::uint64_t hit = chunks_.hits()[next];
            const auto position = static_cast<std::int64_t>(hit >> 1);
            const std::int64_t misses = std::min(position - drawn, last);
            if (balance >= through[misses]) [[likely]] {
                balance += net[2 * misses + static_cast<std::int64_t>(hit & 1U)];
                drawn = position + 1;
                ++next;
                if (balance >= goal) [[unlikely]] {
                    ++reached;
                    ++done;
                    balance = start;
                }
            } else {
                std::int64_t steps = 0;
                while (balance >= need[steps]) ++steps;
                drawn += steps;
                ++done;
                balance = start;
            }
        }
        drawn_ = drawn;
        held_ = false;
        shared_generator::give_back(chunks_.state_before(drawn_));
        return reached;
    }

private:
    // Draws the next chunk; false when randint is no longer the standard one.
    bool refill() {
        GeneratorState state = chunks_.state_before(drawn_);
        until_signal_check_ -= chunks_.end() - drawn_before_;
        if (until_signal_check_ <= 0) {
            until_signal_check_ = signal_check_interval;
            auto answer = [&](Frame& frame) {
                frame.line = at::draw;
                return shared_generator::answer_signals(frame, state, held_);
            };
            std::optional<GeneratorState> taken;
            if (nested_) {
                Frame run_frame(caller_.module(), simulator_info);
                taken = run_frame.run(answer);
            } else {
                taken = answer(caller_);
            }
            if (!taken) return false;
            held_ = true;
            state = *taken;
        }
        chunk_blocks_ = std::min(2 * chunk_blocks_, DrawChunks::most_blocks - 1);
        chunks_.make(state, drawn_, chunk_blocks_);
        drawn_before_ = drawn_;
        return true;
    }

    // The rest of the runs with random.randint called spin by spin, the
    // current one from a cycle's start at `balance`.
    long continue_called(std::int64_t balance, long runs) {
        long reached = 0;
        for (long i = 0; i < runs; ++i) {
            auto run = [&](Frame& frame) {
                CalledSpins spins(frame);
                std::size_t step = 0;
                for (;;) {
                    frame.line = at::loop;
                    if (balance >= t_.goal_cents) return true;
                    if (balance < t_.floor[step]) return false;
                    balance -= t_.stake[step];
                    switch (spins.next(frame.line)) {
                    case Outcome::number_hit:
                        balance += t_.number_return[step];
                        step = 0;
                        break;
                    case Outcome::six_line_hit:
                        balance += t_.six_line_return[step];
                        step = 0;
                        break;
                    case Outcome::miss:
                        ++step;
                        break;
                    }
                }
            };
            bool yes;
            if (nested_) {
                Frame run_frame(caller_.module(), simulator_info);
                yes = run_frame.run(run);
            } else {
                yes = run(caller_);
            }
            reached += yes ? 1 : 0;
            balance = t_.start_cents;
        }
        return reached;
    }

    // Handing the state back and taking it again costs about as much as
    // ten thousand draws here.
    static constexpr std::int64_t signal_check_interval = std::int64_t{1} << 21;

    Frame& caller_;
    const CentsMoney::CycleTables& t_;
    DrawChunks chunks_;
    bool nested_;
    bool held_ = true;
    std::int64_t drawn_ = 0;         // results drawn by the runs so far
    std::int64_t drawn_before_ = 0;  // when the current chunk was made
    std::int64_t until_signal_check_ = signal_check_interval;
    int chunk_blocks_ = 1;
};

}  // namespace

long cents_runs(Frame& caller, const CentsMoney::CycleTables& tables, const GeneratorState& state, long runs,
                bool nested) {
    CentsRuns play(caller, tables, state, nested);
    return play.play(runs);
}

}  // namespace didired
