#include "sweep_pipeline.hpp"

#include "workers.hpp"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <cstdint>
#include <memory>

namespace didired::odds {
namespace {

// Positions a thread updates before it tells the next sweep's thread: a
// few microseconds of work, so that the waits are short and the telling
// cheap beside it.
constexpr std::size_t block = 64;

// How far the sweep in a slot has gone: its number times (positions + 1)
// plus the positions it has updated, so that it only grows from sweep to
// sweep of the slot; the most there is once the sweeps have stopped.
using Reached = std::atomic<std::uint64_t>;
constexpr std::uint64_t stopped = UINT64_MAX;

// Beyond this many threads the pipelined sweeps go no faster on an idle
// machine (0.24 to 0.28 of one thread's time on 8 and on 15), and on a busy
// one each thread more is one more where the others may find themselves
// waiting for a thread the system has set aside (on 15 threads, with as
// many busy processes beside, 1.3 to 1.7 times the time on 8).
constexpr unsigned pipeline_most = 8;

}  // namespace

double pipelined_seconds(double serial, unsigned on, double slowdown) {
    if (on <= 1) return serial;
    return serial / on * (1 + slowdown * (on - 1)) + on * seconds_per_thread_start;
}

unsigned fastest_pipeline(unsigned threads, double positions, double lag, double serial, double slowdown) {
    const unsigned fit = pipeline_threads(std::min(threads, pipeline_most), positions, lag);
    unsigned best = 1;
    for (unsigned on = 2; on <= fit; ++on)
        if (pipelined_seconds(serial, on, slowdown) < pipelined_seconds(serial, best, slowdown)) best = on;
    return best;
}

unsigned pipeline_threads(unsigned threads, double positions, double lag) {
    if (!(lag >= 1)) lag = 1;
    const double fit = std::floor(positions / lag);
    return static_cast<unsigned>(std::max(1.0, std::min(static_cast<double>(threads), fit)));
}

long pipelined_sweeps(unsigned threads, std::size_t positions, std::size_t lag, long first,
                      const std::function<void(SweepStage&, long, std::size_t, std::size_t)>& update,
                      const std::function<bool(SweepStage&, long)>& ended) {
    threads = std::max(1u, threads);
    // A slot per sweep under way, and one for the sweep before them all.
    const std::size_t ring = sweeps_in_flight(threads) + 1;
    const std::uint64_t span = static_cast<std::uint64_t>(positions) + 1;
    const auto slot = [&](long s) { return static_cast<std::size_t>(s) % ring; };
    std::unique_ptr<Reached[]> reached(new Reached[ring]);
    for (std::size_t k = 0; k < ring; ++k) reached[k].store(0);
    reached[slot(first - 1)].store(static_cast<std::uint64_t>(first - 1) * span + positions);
    std::atomic<long> next{first};          // the next sweep to begin
    std::atomic<long> ended_at{LONG_MAX};   // the sweep that ended them
    std::atomic<bool> failed{false};

    // A thread takes the next sweep as it ends its last: each sweep it
    // takes follows one already taken, so the sweeps go on however many
    // threads the system starts.
    auto sweeps = [&](std::size_t) {
        SweepStage stage;
        for (;;) {
            const long s = next.fetch_add(1);
            if (s > ended_at.load() || failed.load()) return;
            Reached& mine = reached[slot(s)];
            Reached& before = reached[slot(s - 1)];
            const std::uint64_t base = static_cast<std::uint64_t>(s) * span;
            const std::uint64_t before_base = base - span;
            // However this thread leaves the sweep before it is swept, the
            // next sweep's thread is woken to see that.
            struct Tell {
                Reached& mine;
                std::atomic<bool>& failed;
                bool swept = false;
                ~Tell() {
                    if (swept) return;
                    failed.store(true);
                    mine.store(stopped);
                    mine.notify_all();
                }
            } tell{mine, failed};
            stage.moved = false;
            mine.store(base);
            for (std::size_t begin = 0; begin < positions; begin += block) {
                const std::size_t end = std::min(positions, begin + block);
                const std::uint64_t needed = before_base + std::min<std::uint64_t>(positions, end - 1 + lag);
                // Woken as the sweep before moves on, or stops.
                std::uint64_t seen = before.load(std::memory_order_acquire);
                while (seen < needed && !failed.load() && s <= ended_at.load()) {
                    before.wait(seen, std::memory_order_acquire);
                    seen = before.load(std::memory_order_acquire);
                }
                if (failed.load() || s > ended_at.load()) {
                    // Nothing of this sweep is read: the next one stops too.
                    tell.swept = true;
                    mine.store(stopped);
                    mine.notify_all();
                    return;
                }
                update(stage, s, begin, end);
                // The last block is told once the sweep's end is known, so
                // that no later sweep ends before it is known.
                if (end == positions) {
                    if (ended(stage, s)) ended_at.store(s);
                    tell.swept = true;
                }
                mine.store(base + end, std::memory_order_release);
                mine.notify_all();
            }
            if (positions == 0) {
                if (ended(stage, s)) ended_at.store(s);
                tell.swept = true;
            }
        }
    };
    run_items(threads, threads, sweeps);
    return ended_at.load();
}

}  // namespace didired::odds
