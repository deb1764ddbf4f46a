#include "workers.hpp"

#include <algorithm>
#include <cstddef>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace didired::odds {
namespace {

// What this thread is to the solves: one that released the interpreter,
// a worker of another thread's solve, or (neither) one that holds it.
thread_local ReleasedInterpreter* released_here = nullptr;
thread_local const std::atomic<bool>* called_off_here = nullptr;

}  // namespace

unsigned solve_threads() {
    if (const char* text = std::getenv("DIDIRED_ODDS_THREADS")) {
        char* end = nullptr;
        const long n = std::strtol(text, &end, 10);
        if (end != text && *end == '\0' && n >= 1 && n <= 256) return static_cast<unsigned>(n);
    }
    // Read once: the system answers it from a file, some 9 us a time, and
    // a call asks several times.
    static const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    return cores;
}

ReleasedInterpreter::ReleasedInterpreter() : main_thread_(_PyOS_IsMainThread() != 0), outer_(released_here) {
    state_ = PyEval_SaveThread();
    released_here = this;
}

ReleasedInterpreter::~ReleasedInterpreter() { released_here = outer_; }

void ReleasedInterpreter::take_back() {
    if (held_) return;
    // Marked first: when the interpreter ends this thread here, nothing on
    // the unwind's path takes it back again.
    held_ = true;
    PyEval_RestoreThread(state_);
}

void ReleasedInterpreter::check_signals() {
    if (!main_thread_ || held_) return;
    held_ = true;
    PyEval_RestoreThread(state_);
    // An error leaves the interpreter held, for the error's own objects.
    if (PyErr_CheckSignals() < 0) frame::throw_error();
    state_ = PyEval_SaveThread();
    held_ = false;
}

void check_signals() {
    if (called_off_here) {
        if (called_off_here->load(std::memory_order_relaxed)) throw WorkCalledOff{};
        return;
    }
    if (released_here) {
        released_here->check_signals();
        return;
    }
    if (PyErr_CheckSignals() < 0) frame::throw_error();
}

namespace {
std::vector<Cost> largest_first(std::vector<Cost> costs) {
    std::sort(costs.begin(), costs.end(), [](const Cost& x, const Cost& y) { return x.bytes > y.bytes; });
    return costs;
}
}  // namespace

unsigned concurrent_solves(const std::vector<Cost>& costs, unsigned threads) {
    const std::vector<Cost> sorted = largest_first(costs);
    unsigned at_once = 0;
    double held = 0;
    while (at_once < threads && at_once < sorted.size() &&
           (at_once == 0 || held + sorted[at_once].bytes <= static_cast<double>(chain_bound)))
        held += sorted[at_once++].bytes;
    return std::max(1u, at_once);
}

Cost side_by_side(const std::vector<Cost>& costs, unsigned threads) {
    const unsigned at_once = concurrent_solves(costs, threads);
    const std::vector<Cost> sorted = largest_first(costs);
    Cost total;
    double seconds = 0, longest = 0;
    for (std::size_t k = 0; k < sorted.size(); ++k) {
        if (k < at_once) total.bytes += sorted[k].bytes;
        total.states = std::max(total.states, sorted[k].states);
        seconds += sorted[k].seconds;
        longest = std::max(longest, sorted[k].seconds);
    }
    total.seconds = std::max(longest, seconds / at_once) * (1 + side_by_side_slowdown * (at_once - 1)) +
                    (at_once - 1) * seconds_per_thread_start;
    return total;
}

std::size_t dearest_of(const std::vector<Cost>& costs) {
    std::size_t dearest = 0;
    for (std::size_t k = 1; k < costs.size(); ++k)
        if (costs[k].seconds > costs[dearest].seconds) dearest = k;
    return dearest;
}

SharePlan share_plan(const std::vector<Cost>& costs, const Cost& dearest_on_all, unsigned threads) {
    SharePlan plan;
    if (costs.empty()) return plan;
    plan.dearest = dearest_of(costs);
    plan.cost = side_by_side(costs, threads);
    std::vector<Cost> others = costs;
    others.erase(others.begin() + static_cast<std::ptrdiff_t>(plan.dearest));
    const Cost rest = others.empty() ? Cost{} : side_by_side(others, threads);
    if (dearest_on_all.seconds + rest.seconds < plan.cost.seconds) {
        plan.dearest_alone = true;
        plan.cost.seconds = dearest_on_all.seconds + rest.seconds;
        plan.cost.bytes = std::max(dearest_on_all.bytes, rest.bytes);
        plan.cost.states = std::max(dearest_on_all.states, rest.states);
    }
    return plan;
}

void run_items(std::size_t count, unsigned threads, const std::function<void(std::size_t)>& item) {
    std::atomic<std::size_t> next{0};
    std::atomic<std::size_t> first_failed{count};  // no item after it is started
    std::atomic<bool> called_off{false};
    std::vector<std::exception_ptr> failures(count);
    std::mutex mutex;
    std::condition_variable all_ended;
    std::size_t ended_workers = 0;
    double longest_worker = 0;  // the work of the worker that worked longest (solve_clock.hpp)
    const double began = work_seconds();

    auto take_items = [&] {
        for (;;) {
            const std::size_t k = next.fetch_add(1);
            if (k >= count || k > first_failed.load() || called_off.load()) return;
            try {
                item(k);
            } catch (frame::PyError&) {
                // Only this thread's signal handlers raise: the whole work ends.
                called_off.store(true);
                throw;
            } catch (...) {
                frame::pass_thread_exit();
                failures[k] = std::current_exception();
                std::size_t seen = first_failed.load();
                while (k < seen && !first_failed.compare_exchange_weak(seen, k)) {
                }
            }
        }
    };
    auto work_as_worker = [&] {
        called_off_here = &called_off;
        const double worker_began = work_seconds();
        take_items();
        const double worked = work_seconds() - worker_began;
        called_off_here = nullptr;
        const std::lock_guard lock(mutex);
        longest_worker = std::max(longest_worker, worked);
        ++ended_workers;
        all_ended.notify_one();
    };

    const std::size_t helpers = std::min<std::size_t>(threads, count) - (count > 0 ? 1 : 0);
    std::vector<std::thread> workers;
    workers.reserve(helpers);
    // Joins the workers however this thread leaves, the work called off
    // first unless it ended.
    struct Joined {
        std::vector<std::thread>& workers;
        std::atomic<bool>& called_off;
        bool ended = false;
        ~Joined() {
            if (!ended) called_off.store(true);
            for (std::thread& w : workers) w.join();
        }
    } joined{workers, called_off};
    // A thread the system will not start (its limit of threads reached on a
    // busy machine) leaves the work to those that did: the answer is the
    // same on any number of them.
    std::size_t started = 0;
    try {
        for (; started < helpers; ++started) workers.emplace_back(work_as_worker);
    } catch (const std::system_error&) {
    }

    take_items();
    // The others' items still running: this thread answers the signals.
    for (;;) {
        {
            std::unique_lock lock(mutex);
            if (all_ended.wait_for(lock, std::chrono::milliseconds(2), [&] { return ended_workers == started; }))
                break;
        }
        check_signals();
    }
    joined.ended = true;
    credit_round(longest_worker, work_seconds() - began);
    for (std::size_t k = 0; k < count; ++k)
        if (failures[k]) std::rethrow_exception(failures[k]);
}

}  // namespace didired::odds
