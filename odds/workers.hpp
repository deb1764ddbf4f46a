// Solves without the interpreter, and on several cores.
//
// A solve made ready (ReadySolve, chain.hpp) touches no Python object, so
// it runs with the interpreter released: other Python threads go on, and
// the main thread's signals are still answered, since check_signals takes
// the interpreter back on the clock there. Independent solves (the chip
// values of best_base_unit, the probes of a search) share the machine's
// cores through C++ threads: each solve's answer is its own, whatever thread
// computes it, and the callers read them in their own order, so an answer
// is the same bit for bit on one thread as on many.
//
// At finalization the interpreter ends a thread that takes it back with a
// forced unwind (frame/thread_exit.hpp): the interpreter is taken back
// where that may happen only outside any destructor, and the unwind passes
// every catch-all here.
#pragma once

#include "../frame/ref.hpp"
#include "chain.hpp"

#include <atomic>
#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <utility>
#include <vector>

namespace didired::odds {

// The threads a solve may use: DIDIRED_ODDS_THREADS when it is a whole
// number from 1 to 256, otherwise the machine's cores. Read with the
// interpreter held.
unsigned solve_threads();

// The interpreter released by this thread for the span of the object;
// check_signals takes it back on the clock, in the main thread.
class ReleasedInterpreter {
public:
    ReleasedInterpreter();
    ~ReleasedInterpreter();
    ReleasedInterpreter(const ReleasedInterpreter&) = delete;
    ReleasedInterpreter& operator=(const ReleasedInterpreter&) = delete;

    // Takes the interpreter back for good (once; at finalization this may
    // end the thread).
    void take_back();
    // Runs the signal handlers, the interpreter held for that moment.
    void check_signals();

private:
    PyThreadState* state_ = nullptr;
    bool held_ = false;
    bool main_thread_ = false;
    ReleasedInterpreter* outer_ = nullptr;
};

// An error of a worker called off: the caller's own error is the one told.
struct WorkCalledOff {};

// work() run with the interpreter released: its answer, or its error as
// the Python exception it names (SolveError), once the interpreter is held
// again.
template <class Work>
auto without_interpreter(Work&& work) -> decltype(work()) {
    using Answer = decltype(work());
    std::optional<Answer> answer;
    std::optional<frame::PyError> python_error;  // raised by a signal handler
    std::optional<SolveError> solve_error;
    bool out_of_memory = false;
    std::exception_ptr other;
    ReleasedInterpreter released;
    try {
        answer.emplace(work());
    } catch (frame::PyError& error) {
        python_error.emplace(std::move(error));
    } catch (const SolveError& error) {
        solve_error = error;
    } catch (const std::bad_alloc&) {
        out_of_memory = true;
    } catch (...) {
        frame::pass_thread_exit();
        other = std::current_exception();
    }
    released.take_back();
    if (python_error) throw std::move(*python_error);
    if (solve_error) {
        PyErr_SetString(solve_error->type, solve_error->message.c_str());
        frame::throw_error();
    }
    if (out_of_memory) throw std::bad_alloc();
    if (other) std::rethrow_exception(other);
    return std::move(*answer);
}

// The start of a thread that run_items takes beside this one, and its end.
inline constexpr double seconds_per_thread_start = 100e-6;

// How many of these independent solves run at once: up to `threads`, as
// long as the largest of them together stay within the memory bound.
unsigned concurrent_solves(const std::vector<Cost>& costs, unsigned threads);
// Solves side by side share the memory's bandwidth: each takes this much
// longer for every other one beside it (measured on 15 cores: 1.4 times
// its time alone among 15).
inline constexpr double side_by_side_slowdown = 0.03;
// Their cost when solved side by side on up to `threads` threads: the
// memory of the largest held at once, the time of the longest or of an
// even share of all, whichever is more, each slowed by the others beside,
// and the start of the threads beside this one.
Cost side_by_side(const std::vector<Cost>& costs, unsigned threads);

// How independent solves share the threads: side by side, or the dearest
// first alone on all of them (a solve that shares its own work among
// threads), then the others side by side, whichever their prices say is
// faster; and the cost of that.
struct SharePlan {
    bool dearest_alone = false;
    std::size_t dearest = 0;  // its index in the costs
    Cost cost;
};
// `dearest_on_all`: the cost of the dearest (by seconds) solved alone on
// every thread.
SharePlan share_plan(const std::vector<Cost>& costs, const Cost& dearest_on_all, unsigned threads);
// The dearest of these costs by seconds (the first of equals).
std::size_t dearest_of(const std::vector<Cost>& costs);

// Runs item(k) for k = 0 .. count - 1 on up to `threads` threads, this one
// among them, inside without_interpreter; the first error by k is thrown
// after every started item has ended (the items after it are not
// started). Items must touch no Python object; their signals are the
// caller's (check_signals in an item of another thread asks whether the
// work was called off).
void run_items(std::size_t count, unsigned threads, const std::function<void(std::size_t)>& item);

// One object of `count` for each item run_items has under way on `count`
// threads (it runs at most that many at once, so one is always free): an
// item's own workspace and clock, taken while it works and given back
// after, whatever thread runs it.
template <class Held>
class HeldPerItem {
public:
    template <class Make>
    HeldPerItem(unsigned count, Make make) {
        for (unsigned k = 0; k < count; ++k) held_.push_back(make());
        for (auto& held : held_) free_.push_back(held.get());
    }
    template <class Work>
    void with(Work work) {
        Held* held = take();
        struct GivenBack {
            HeldPerItem& to;
            Held* held;
            ~GivenBack() { to.give_back(held); }
        } given_back{*this, held};
        work(*held);
    }

private:
    Held* take() {
        const std::lock_guard lock(mutex_);
        Held* held = free_.back();
        free_.pop_back();
        return held;
    }
    void give_back(Held* held) {
        const std::lock_guard lock(mutex_);
        free_.push_back(held);
    }
    std::vector<std::unique_ptr<Held>> held_;
    std::vector<Held*> free_;
    std::mutex mutex_;
};

}  // namespace didired::odds
