// Didired_Strategy: the live run at a casino table, phase by phase.
#include "run.hpp"

namespace didired {

using frame::literals::operator""_name;

Ref body::Didired_Strategy(Frame& frame, PyObject* const* args) {
    const live::Arguments arguments{args[0], args[1], args[2], args[3], args[4], args[5],
                                    args[6], args[7], args[8], args[9], args[10]};
    // A refusal ends the call with None before any settings are settled or a run exists.
    if (live::refuse_excluded_site(frame, arguments)) return Ref::borrow(Py_None);

    live::Settings settings = live::settle_settings(frame, arguments);
    frame.line = live::line::first_stake;
    PyMoney money(arguments.base_unit, arguments.initial_balance, arguments.goal, arguments.max_loss);
    Ref first_stake = live::checked_first_stake(frame, money, arguments.base_unit);

    // Settings, money and first stake are moved from here, so later phases must reach them through
    // run; arguments stays usable.
    live::Run run(arguments, std::move(settings), std::move(money), std::move(first_stake));
    live::start_run(frame, run);
    live::wait_while_light(frame, arguments);
    live::open_statistics_window(frame, run);
    live::play_betting_loop(frame, run);
    // Must follow the loop, since it records the final balance and judges the outcome from it. An
    // exception in an earlier phase skips it.
    live::close_run(frame, run);
    return Ref::borrow(Py_None);
}

namespace live::py {

// Looks up time and sleep afresh on each call, so a replacement bound during the run applies from
// the next pause.
void pause(Frame& frame, PyObject* seconds) {
    Ref time = frame.global("time"_name);
    Ref sleep = frame::attribute(time.get(), "sleep"_name);
    frame::call(sleep.get(), seconds);
}

Ref now(Frame& frame) {
    Ref time = frame.global("time"_name);
    return frame::call_method(time.get(), "time"_name);
}

}  // namespace live::py

}  // namespace didired
