#include "round_team.hpp"

#include "workers.hpp"

#include <algorithm>
#include <chrono>
#include <thread>

#if defined(__x86_64__) || defined(_M_X64)
#include <immintrin.h>
#endif

namespace didired::odds {
namespace {

constexpr unsigned count_bits = 20;
constexpr std::uint64_t count_mask = (std::uint64_t{1} << count_bits) - 1;

std::uint64_t round_of(std::uint64_t word) { return word >> (2 * count_bits); }
std::uint64_t count_of(std::uint64_t word) { return (word >> count_bits) & count_mask; }  // the stretch's end
std::uint64_t taken_of(std::uint64_t word) { return word & count_mask; }  // the next part not taken

// A moment's wait in a spin (the processor told, where it can be).
void pause() {
#if defined(__x86_64__) || defined(_M_X64)
    _mm_pause();
#else
    std::this_thread::yield();
#endif
}

// Spins without work before a waiting thread yields its processor at each
// look, and looks between its checks of being called off.
constexpr unsigned spins_before_yield = 1u << 14;
constexpr unsigned looks_per_check = 1u << 10;
// What the others' stretches may take beyond the driver's own before it
// takes them, and its spins between looks at the clock.
constexpr std::chrono::microseconds lateness_margin{3};
constexpr unsigned spins_per_look = 16;

}  // namespace

RoundTeam::RoundTeam(unsigned threads)
    : threads_(threads), stretches_(std::make_unique<Stretch[]>(threads)) {}

void RoundTeam::run(unsigned threads, const std::function<void(RoundTeam&)>& drive) {
    RoundTeam team(std::max(1u, threads));
    const std::thread::id driver = std::this_thread::get_id();
    std::atomic<bool> driven{false};
    std::atomic<unsigned> helpers{0};
    // Every thread but the driver takes an item that ends only with the
    // push, so the driver's thread is left one (run_items starts the others
    // first); the items it takes after the push end at once.
    run_items(team.threads_, team.threads_, [&](std::size_t) {
        if (std::this_thread::get_id() != driver || driven.exchange(true)) {
            const unsigned own = 1 + helpers.fetch_add(1);
            if (own < team.threads_) team.help(own);
            return;
        }
        struct Stopped {
            RoundTeam& team;
            ~Stopped() { team.stop_.store(true, std::memory_order_release); }
        } stopped{team};
        drive(team);
    });
}

void RoundTeam::parts(std::size_t count, const std::function<void(std::size_t)>& part) {
    if (count == 0) return;
    round_ = (round_ + 1) & ((std::uint64_t{1} << (64 - 2 * count_bits)) - 1);
    part_.store(&part, std::memory_order_relaxed);
    ended_.store(0, std::memory_order_relaxed);
    // A stretch of one part at least for each thread that has one.
    const std::uint64_t stretches = std::min<std::uint64_t>(threads_, count);
    for (unsigned t = 0; t < threads_; ++t) {
        const std::uint64_t from = std::min<std::uint64_t>(count, count * t / stretches);
        const std::uint64_t to = std::min<std::uint64_t>(count, count * (t + 1) / stretches);
        stretches_[t].word.store((round_ << (2 * count_bits)) | (to << count_bits) | from, std::memory_order_release);
    }
    const auto began = std::chrono::steady_clock::now();
    take(0, round_);
    // The others' stretches are taken here where their threads are late
    // (asleep, or their processor taken by another process): past half as
    // long again as this one took for its own, and a margin.
    const auto late = began + (std::chrono::steady_clock::now() - began) * 3 / 2 + lateness_margin;
    // Then it waits for the parts others hold, giving its processor away
    // where one of them may be waiting for it.
    bool taken_over = false;
    for (unsigned spins = 1; ended_.load(std::memory_order_acquire) < count; ++spins) {
        if (spins % spins_per_look == 0 && !taken_over && std::chrono::steady_clock::now() > late) {
            for (unsigned t = 1; t < threads_; ++t) take(t, round_);
            taken_over = true;
            spins = 0;
        }
        if (taken_over && spins > spins_before_yield) std::this_thread::yield();
        else pause();
    }
}

void RoundTeam::take(unsigned stretch_of, std::uint64_t seen) {
    std::atomic<std::uint64_t>& stretch = stretches_[stretch_of].word;
    std::uint64_t word = stretch.load(std::memory_order_acquire);
    for (;;) {
        if (round_of(word) != seen || taken_of(word) >= count_of(word)) return;
        if (!stretch.compare_exchange_weak(word, word + 1, std::memory_order_acq_rel, std::memory_order_acquire))
            continue;
        (*part_.load(std::memory_order_relaxed))(static_cast<std::size_t>(taken_of(word)));
        ended_.fetch_add(1, std::memory_order_release);
    }
}

void RoundTeam::help(unsigned own) {
    std::uint64_t seen = 0;  // the round before the first
    unsigned idle = 0;
    for (;;) {
        if (stop_.load(std::memory_order_acquire)) return;
        const std::uint64_t round = round_of(stretches_[own].word.load(std::memory_order_acquire));
        if (round != seen) {
            seen = round;
            take(own, seen);
            idle = 0;
            continue;
        }
        if (++idle % looks_per_check == 0) check_signals();
        if (idle < spins_before_yield) pause();
        else std::this_thread::yield();
    }
}

}  // namespace didired::odds
