// Start-up of the live run from its clock on: the run state and the
// Fibonacci table, the wait while the host reports the table lit, and the
// live statistics window with its first point.
#include "../../host/live_graph.hpp"
#include "../../host/rotaplay.hpp"
#include "game/fibonacci.hpp"
#include "run.hpp"

namespace didired::live {
namespace {

// The stake multipliers of the Fibonacci progression, as the run's list of ints.
Ref fibonacci_table() {
    Ref fibo = Ref::steal(PyList_New(0));
    for (long long multiplier : fibonacci::multipliers) py::append(fibo.get(), frame::integer(multiplier).get());
    return fibo;
}

}  // namespace

void start_run(Frame& frame, Run& run) {
    frame.line = line::start;
    run.start = py::now(frame);
    frame.line = line::balance;
    run.balance = run.money.round2(run.args.initial_balance);
    run.last_balance = run.balance;
    frame.line = line::spins;
    run.spins = Ref::steal(PyList_New(0));
    frame.line = line::balances;
    run.balances = Ref::steal(PyList_New(0));
    frame.line = line::fibo;
    run.fibo = fibonacci_table();
}

void wait_while_light(Frame& frame, const Arguments& args) {
    bool mute_called = false;
    bool message_told = false;
    for (;;) {
        frame.line = line::light_test;
        if (!frame::truth(host::is_light(frame, args.casino, args.table).get())) break;
        if (!mute_called) {
            frame.line = line::mute;
            host::mute(frame, args.casino, args.table);
            mute_called = true;
        }
        if (!message_told) {
            frame.line = line::speak;
            host::speak_message(frame);
            frame.line = line::speak_pause;
            py::pause(frame, frame::integer(7).get());
            frame.line = line::speak_again;
            host::speak_message(frame);
            message_told = true;
        }
    }
}

void open_statistics_window(Frame& frame, Run& run) {
    frame.line = line::live_stats;
    run.live_stats = frame::truth(run.args.live_stats);
    if (!run.live_stats) return;
    Ref strategy = frame::text(module_name);
    frame.line = line::open_window;
    run.live_graph = host::open_live_graph(frame, frame::text(lines::texts::run::open_window[0]).get(), strategy.get(),
                                           frame::text(lines::texts::run::open_window[2]).get(), run.args.initial_balance);
    frame.line = line::first_point;
    {
        Ref spins = Ref::steal(Py_BuildValue("[i]", 0));
        Ref balances = py::list(run.args.initial_balance);
        host::update_graph(run.live_graph.get(), strategy.get(), spins.get(), balances.get(), frame::integer(0).get());
    }
    frame.line = line::first_keep_alive;
    host::keep_alive(run.live_graph.get());
}

}  // namespace didired::live
