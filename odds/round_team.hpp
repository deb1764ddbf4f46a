// Threads that share the parts of one round after another, for a push
// whose rounds are too short for a thread's sleep and wake-up (tens of
// microseconds, as long as a whole round) between them: the threads beside
// the one that drives the push wait for its next round spinning, and take
// its parts as they come; the driver takes them too, and goes on once all
// have ended. The parts of a round are the driver's: what each part does,
// and so every figure, is the same whichever thread runs it, on any number
// of threads.
//
// A waiting thread spends processor time (the time bound counts it, as it
// counts the wall time of the driver's own wait); it yields its processor
// to others after a while without work, and answers being called off
// (workers.hpp) while it waits, never inside a part.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

namespace didired::odds {

class RoundTeam {
public:
    // Runs drive(team) on this thread with up to threads - 1 others beside it
    // (run_items, workers.hpp: its errors and signals as that tells), and
    // returns once it and they have ended.
    static void run(unsigned threads, const std::function<void(RoundTeam&)>& drive);

    // Runs part(k) for k = 0 .. count - 1 (fewer than 2^20) on the team's
    // threads, this one among them; returns once every part has ended.
    // Each thread is given a stretch of the parts in their order, the same
    // stretch each round (a round's parts lie where the last round's did,
    // so each thread finds its cells in its own cache); this one takes
    // what is left of the others' where they are late. part(k) must not
    // throw.
    // Called by drive alone.
    void parts(std::size_t count, const std::function<void(std::size_t)>& part);

private:
    explicit RoundTeam(unsigned threads);
    void help(unsigned own);
    // Takes parts of the round `seen` from a thread's stretch while there
    // are some left.
    void take(unsigned stretch_of, std::uint64_t seen);

    // For each thread, the round's number, the end of its stretch and the
    // next part of it not taken, in one word: 24 bits, 20 and 20 (a thread
    // that waited past a round takes no part of the next by mistake).
    unsigned threads_;
    struct Stretch {  // each a cache line's width apart from the next
        std::atomic<std::uint64_t> word{0};
        char apart[64 - sizeof(std::atomic<std::uint64_t>)];
    };
    std::unique_ptr<Stretch[]> stretches_;
    std::atomic<std::size_t> ended_{0};
    std::atomic<const std::function<void(std::size_t)>*> part_{nullptr};
    std::atomic<bool> stop_{false};
    std::uint64_t round_ = 0;
};

}  // namespace didired::odds
