// The betting loop of the live run: one spin per pass. A pass bets only in
// a betting window the host opens (can_I_bet): it records a statistics
// point, waits for the streak of misses when asked, places the bet, debits
// it, and settles the spin's result once betting has closed and reopened.
// A pass in which the table takes no bet places, debits and settles
// nothing. Each pass ends with a pause of 1 second.
#include "../../host/live_graph.hpp"
#include "../../host/rotaplay.hpp"
#include "game/fibonacci.hpp"
#include "game/martingale.hpp"
#include "game/wheel.hpp"
#include "run.hpp"

namespace didired::live {
namespace {

using frame::literals::operator""_name;

bool equals_any(PyObject* result, std::span<const int> numbers) {
    for (int n : numbers)
        if (frame::compare(result, frame::integer(n).get(), Py_EQ)) return true;
    return false;
}

// round(bet_amount / 16, 2): the stake of one sixteenth of the bet.
Ref unit_stake(const Run& run) { return run.money.round2(run.money.sixteenth(run.bet_amount)); }

// The loop goes on while the balance is below the goal line, the next bet
// would not pass the loss floor, and its unit stake is within the table's
// limit (asked afresh, only when the first two hold).
bool keeps_playing(Frame& frame, const Run& run) {
    frame.line = line::loop_test;
    const Arguments& a = run.args;
    if (!PyMoney::less(run.balance, run.money.goal_line())) return false;
    // Operands are evaluated left to right, as the interpreter does (the
    // arguments of a C++ call would leave their order open).
    Ref after_bet = PyMoney::sub(run.balance, run.bet_amount);
    if (!PyMoney::at_least(after_bet, run.money.loss_floor())) return false;
    Ref stake = unit_stake(run);
    Ref limits = host::max_bets(frame, a.casino, a.table);
    Ref limit = py::item(limits.get(), 0);
    return frame::compare(stake.get(), limit.get(), Py_LE);
}

// The result of the spin, classified by the statement's tests: the numbers
// first, then the six-lines.
Outcome outcome_of(Frame& frame, PyObject* result) {
    frame.line = line::number_test;
    if (equals_any(result, straight_up_numbers)) return Outcome::number_hit;
    frame.line = line::six_line_test;
    if (equals_any(result, six_line_numbers)) return Outcome::six_line_hit;
    return Outcome::miss;
}

void settle(Frame& frame, Run& run) {
    const Arguments& a = run.args;
    frame.line = line::spin_settled;
    ++run.spin;
    frame.line = line::result;
    Ref result = host::result_check(frame, a.casino, a.table, frame::integer(1).get());
    const Outcome outcome = outcome_of(frame, result.get());

    switch (run.settings.progression) {
    case Progression::martingale:
        martingale::settle(outcome, run.money, run.balance, run.bet_amount, run.counter, frame.line, lines::groups::run);
        break;
    case Progression::fibonacci: {
        // fibo[counter], from the run's own list (IndexError past its end).
        auto multiplier = [&](unsigned counter) {
            return Ref::steal(PySequence_GetItem(run.fibo.get(), static_cast<Py_ssize_t>(counter)));
        };
        const fibonacci::State<Ref> state{run.balance, run.bet_amount, run.last_balance, run.counter};
        fibonacci::settle(outcome, run.money, state, multiplier, frame.line, lines::groups::number_cycle_end,
                          lines::groups::six_line_cycle_end, line::miss_fibonacci_stake);
        break;
    }
    }
}

void bet_one_pass(Frame& frame, Run& run) {
    const Arguments& a = run.args;
    frame.line = line::spin_point;
    py::append(run.spins.get(), frame::integer(run.spin - 1).get());
    frame.line = line::balance_point;
    py::append(run.balances.get(), run.balance.get());

    frame.line = line::redraw_test;
    if (run.just_start != 1 && run.live_stats) {
        frame.line = line::redraw;
        Ref stake = run.money.round2(run.bet_amount);
        host::update_graph(run.live_graph.get(), frame::text(module_name).get(), run.spins.get(), run.balances.get(),
                           stake.get());
        frame.line = line::redraw_keep_alive;
        host::keep_alive(run.live_graph.get());
    }

    frame.line = line::scan_test_pass;
    if (frame::compare(run.settings.scan_times.get(), frame::integer(0).get(), Py_GT)) {
        frame.line = line::scan;
        Ref scan = frame.global("scan_n_numbers"_name);
        frame::call(scan.get(), a.casino, a.table, a.currency, run.balance.get(), a.initial_balance, a.version,
                    run.settings.scan_times.get(), frame::integer(run.just_start).get());
    }

    place_bet(frame, run);

    frame.line = line::debit;
    run.balance = run.money.round2(PyMoney::sub(run.balance, run.bet_amount));

    frame.line = line::closed;
    if (!frame::truth(host::bet_time_closed(frame, a.casino, a.table).get())) return;
    if (!frame::truth(host::can_I_bet(frame, a.casino, a.table).get())) return;
    settle(frame, run);
}

}  // namespace

void play_betting_loop(Frame& frame, Run& run) {
    const Arguments& a = run.args;
    Ref one_second = frame::integer(1);
    while (keeps_playing(frame, run)) {
        frame.line = line::can_bet;
        if (frame::truth(host::can_I_bet(frame, a.casino, a.table).get())) bet_one_pass(frame, run);
        run.just_start = 0;
        frame.line = line::pass_pause;
        py::pause(frame, one_second.get());
    }
}

}  // namespace didired::live
