/*
 * Forwards the strategy's requests to the host module along one path: call_service has service
 * look the function up, then calls it with the arguments in the order given. Neither module nor
 * function is kept between calls. send_email does its own call, because it alone passes a keyword
 * argument. The wrappers neither convert arguments nor interpret answers.
 */
#include "rotaplay.hpp"

namespace host {
namespace {

using frame::Name;
using frame::literals::operator""_name;

// Rotaplay.<name>, with Rotaplay found afresh and both names made once.
Ref service(Frame& frame, const Name& name) {
    // This reference ends with the function; the caller keeps only the attribute's own reference.
    Ref rotaplay = frame.global("Rotaplay"_name);
    return frame::attribute(rotaplay.get(), name);
}

// The arguments are raw borrowed pointers, so the caller must keep the objects alive until the
// call returns. The pack may be empty, as for speak_message.
template <class... Args>
Ref call_service(Frame& frame, const Name& name, Args... args) {
    // Held in a local so that the function outlives its own call, even if the name is rebound
    // meanwhile.
    Ref function = service(frame, name);
    return frame::call(function.get(), args...);
}

}  // namespace

Ref save_last_results(Frame& f, Arg casino, Arg table) {
    return call_service(f, "save_last_results"_name, casino, table);
}
Ref is_there_a_difference(Frame& f, Arg casino, Arg table) {
    return call_service(f, "is_there_a_difference"_name, casino, table);
}
Ref can_I_bet(Frame& f, Arg casino, Arg table) { return call_service(f, "can_I_bet"_name, casino, table); }
Ref bet_time_closed(Frame& f, Arg casino, Arg table) { return call_service(f, "bet_time_closed"_name, casino, table); }
Ref result_check(Frame& f, Arg casino, Arg table, Arg n) {
    return call_service(f, "result_check"_name, casino, table, n);
}
Ref max_bets(Frame& f, Arg casino, Arg table) { return call_service(f, "max_bets"_name, casino, table); }
Ref is_light(Frame& f, Arg casino, Arg table) { return call_service(f, "is_light"_name, casino, table); }

Ref get_base_units(Frame& f, Arg casino, Arg table, Arg currency) {
    return call_service(f, "get_base_units"_name, casino, table, currency);
}
// All arguments share the type PyObject*, so the compiler cannot catch a swapped pair. Here
// balance comes before initial_balance, the reverse of their order in send_email.
Ref click_at_base_unit(Frame& f, Arg casino, Arg table, Arg currency, Arg unit, Arg balance, Arg initial_balance,
                       Arg version) {
    return call_service(f, "click_at_base_unit"_name, casino, table, currency, unit, balance, initial_balance, version);
}
Ref click_on_black(Frame& f, Arg casino, Arg table) { return call_service(f, "click_on_black"_name, casino, table); }
Ref click_on_number(Frame& f, Arg casino, Arg table, Arg number) {
    return call_service(f, "click_on_number"_name, casino, table, number);
}
Ref click_on_six(Frame& f, Arg casino, Arg table, Arg six) {
    return call_service(f, "click_on_six"_name, casino, table, six);
}
Ref click_at_undo(Frame& f, Arg casino, Arg table, Arg balance, Arg initial_balance) {
    return call_service(f, "click_at_undo"_name, casino, table, balance, initial_balance);
}
// Takes initial_balance but no current balance, unlike click_at_undo.
Ref click_at_repeat(Frame& f, Arg casino, Arg table, Arg initial_balance, Arg version) {
    return call_service(f, "click_at_repeat"_name, casino, table, initial_balance, version);
}
Ref click_at_double(Frame& f, Arg casino, Arg table, Arg initial_balance, Arg version) {
    return call_service(f, "click_at_double"_name, casino, table, initial_balance, version);
}
Ref find_best_combination(Frame& f, Arg casino, Arg table, Arg currency, Arg amount, Arg version) {
    return call_service(f, "find_best_combination"_name, casino, table, currency, amount, version);
}

Ref mute(Frame& f, Arg casino, Arg table) { return call_service(f, "mute"_name, casino, table); }
Ref speak_message(Frame& f) { return call_service(f, "speak_message"_name); }
Ref save_balance(Frame& f, Arg values) { return call_service(f, "save_balance"_name, values); }
Ref save_data(Frame& f, Arg record) { return call_service(f, "save_data"_name, record); }
Ref format_time(Frame& f, Arg seconds) { return call_service(f, "format_time"_name, seconds); }

Ref send_email(Frame& f, const EmailReport& r, Arg from_addr) {
    Ref function = service(f, "send_email"_name);
    // The keyword and its value come first in this helper, ahead of the positional arguments, so
    // r.casino is the first positional value the host receives. The list names the fields in the
    // order EmailReport declares them; reordering the struct would leave this call unchanged but
    // shift any initializer that fills it by position.
    return frame::call_with_keyword(function.get(), "from_addr"_name, from_addr, r.casino, r.table, r.to_addr, r.result,
                                    r.currency, r.base_unit, r.initial_balance, r.balance, r.goal, r.total_time,
                                    r.strategy);
}

}  // namespace host
