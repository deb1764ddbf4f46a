// The strategy's calls into the host: one function per service of the host
// module Rotaplay, found in Didired's namespace at every call (so a caller
// or a test can replace Didired.Rotaplay), with positional arguments in the
// host's documented order. Every answer comes back as an owned reference;
// the strategy tests its truth (frame::truth) only where it relies on it.
#pragma once

#include "../frame/operation.hpp"

namespace host {

using frame::Frame;
using frame::Ref;
using Arg = PyObject*;

// Table state and pacing.
Ref save_last_results(Frame& frame, Arg casino, Arg table);
Ref is_there_a_difference(Frame& frame, Arg casino, Arg table);
Ref can_I_bet(Frame& frame, Arg casino, Arg table);
Ref bet_time_closed(Frame& frame, Arg casino, Arg table);
Ref result_check(Frame& frame, Arg casino, Arg table, Arg n);
Ref max_bets(Frame& frame, Arg casino, Arg table);
Ref is_light(Frame& frame, Arg casino, Arg table);

// Chips.
Ref get_base_units(Frame& frame, Arg casino, Arg table, Arg currency);
Ref click_at_base_unit(Frame& frame, Arg casino, Arg table, Arg currency, Arg unit, Arg balance, Arg initial_balance,
                       Arg version);
Ref click_on_black(Frame& frame, Arg casino, Arg table);
Ref click_on_number(Frame& frame, Arg casino, Arg table, Arg number);
Ref click_on_six(Frame& frame, Arg casino, Arg table, Arg six);
Ref click_at_undo(Frame& frame, Arg casino, Arg table, Arg balance, Arg initial_balance);
Ref click_at_repeat(Frame& frame, Arg casino, Arg table, Arg initial_balance, Arg version);
Ref click_at_double(Frame& frame, Arg casino, Arg table, Arg initial_balance, Arg version);
Ref find_best_combination(Frame& frame, Arg casino, Arg table, Arg currency, Arg amount, Arg version);

// Notices and records.
Ref mute(Frame& frame, Arg casino, Arg table);
Ref speak_message(Frame& frame);
Ref save_balance(Frame& frame, Arg values);
Ref save_data(Frame& frame, Arg record);
Ref format_time(Frame& frame, Arg seconds);

// The report e-mail: the run's eleven values, and the sender as keyword from_addr.
struct EmailReport {
    Arg casino, table, to_addr, result, currency, base_unit, initial_balance, balance, goal, total_time, strategy;
};
Ref send_email(Frame& frame, const EmailReport& report, Arg from_addr);

}  // namespace host
