// The close of a live run: the last statistics point, the outcome in one
// word, the run's duration and date, the records and the report e-mail
// through the host, and the statistics window left to the user.
#include "../../host/live_graph.hpp"
#include "../../host/rotaplay.hpp"
#include "game/run_outcomes.hpp"
#include "game/settings.hpp"
#include "run.hpp"

namespace didired::live {

using frame::literals::operator""_name;

namespace {

// "Won" at the goal line; "Lost" when the next bet would have passed the
// loss floor and the balance has moved; "Table Limit" when the next unit
// stake is above the table's limit; "Tied" otherwise.
const char* outcome(Frame& frame, const Run& run) {
    const Arguments& a = run.args;
    frame.line = line::won_test;
    if (PyMoney::at_least(run.balance, run.money.goal_line())) return name_of(RunOutcome::won);
    frame.line = line::lost_test;
    {
        Ref floor = run.money.loss_floor();
        Ref line_of_loss = PyMoney::add(floor, run.money.round2(run.bet_amount));
        if (PyMoney::less(run.balance, line_of_loss) &&
            frame::compare(run.balance.get(), a.initial_balance, Py_NE))
            return name_of(RunOutcome::lost);
    }
    frame.line = line::table_limit_test;
    Ref stake = run.money.round2(run.money.sixteenth(run.bet_amount));
    Ref limits = host::max_bets(frame, a.casino, a.table);
    Ref limit = py::item(limits.get(), 0);
    if (frame::compare(stake.get(), limit.get(), Py_GT)) return name_of(RunOutcome::table_limit);
    return name_of(RunOutcome::tied);
}

}  // namespace

void close_run(Frame& frame, Run& run) {
    const Arguments& a = run.args;
    Ref strategy = frame::text(module_name);

    frame.line = line::last_spin_point;
    py::append(run.spins.get(), frame::integer(run.spin - 1).get());
    frame.line = line::last_balance_point;
    py::append(run.balances.get(), run.balance.get());
    frame.line = line::last_redraw_test;
    if (run.live_stats) {
        frame.line = line::last_redraw;
        host::update_graph(run.live_graph.get(), strategy.get(), run.spins.get(), run.balances.get(),
                           frame::integer(0).get());
        frame.line = line::last_keep_alive;
        host::keep_alive(run.live_graph.get());
    }

    Ref result = frame::text(outcome(frame, run));

    frame.line = line::end;
    Ref end = py::now(frame);
    frame.line = line::total_time;
    Ref total_time;
    {
        Ref duration = py::sub(end.get(), run.start.get());
        Ref int_type = frame.global("int"_name);
        Ref seconds = frame::call(int_type.get(), duration.get());
        total_time = host::format_time(frame, seconds.get());
    }
    frame.line = line::current_date;
    Ref current_date;
    {
        Ref datetime = frame.global("datetime"_name);
        Ref moment = frame::call_method(datetime.get(), "now"_name);
        current_date = frame::call_method(moment.get(), "date"_name);
    }
    frame.line = line::formatted_date;
    Ref formatted_date;
    {
        Ref strftime = frame::attribute(current_date.get(), "strftime"_name);
        formatted_date = frame::call(strftime.get(), frame::text(lines::texts::run::formatted_date[0]).get());
    }

    frame.line = line::save_spins;
    host::save_balance(frame, run.spins.get());
    frame.line = line::save_balances;
    host::save_balance(frame, run.balances.get());
    frame.line = line::save_data;
    {
        Ref record = py::list(formatted_date.get(), a.casino, strategy.get(), a.base_unit, a.initial_balance, a.goal,
                              run.balance.get(), result.get(), total_time.get());
        host::save_data(frame, record.get());
    }
    frame.line = line::send_email;
    host::send_email(frame,
                     host::EmailReport{a.casino, a.table, a.to_addr, result.get(), a.currency, a.base_unit,
                                       a.initial_balance, run.balance.get(), a.goal, total_time.get(), strategy.get()},
                     frame::text(settings::sender_address).get());

    frame.line = line::window_test;
    if (run.live_stats) {
        frame.line = line::window_run;
        host::run(run.live_graph.get());
    }
}

}  // namespace didired::live
