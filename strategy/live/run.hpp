// The live run of Didired_Strategy at one casino table, in its phases:
// start-up (refusal of the excluded site, the settings, the run state, the
// pre-play wait and the statistics window), the betting loop with its
// placements and settlement, and the close (outcome, records, report).
//
// Every amount is a Python object and every operator on it is the
// interpreter's own, applied in the order the plain statement applies it,
// so a run keeps ints as ints until a float enters and plays Decimal money
// as far as Decimal's operators go. Every host call goes through host/,
// every pause and clock reading through the module's bound `time` and
// `datetime`, looked up at each use.
#pragma once

#include "../operations.hpp"
#include "game/progression.hpp"
#include "game/py_money.hpp"

#include <utility>

namespace didired::live {

using frame::Frame;
using frame::Ref;

// Lines of the run's statements, for its traceback entries (the run's lines
// of the statement file, didired_lines.hpp).
namespace line {
using namespace lines::run;

// The lines of a full placement (six-line 4, six-line 8, then the six
// numbers) at the first step and under Fibonacci, and of the end of a
// Fibonacci cycle after a number hit and after a six-line hit: each group
// one object of the generated table, its members the lines' names.
inline constexpr const auto& full_at_first_step = lines::groups::first_placement;
inline constexpr const auto& full_under_fibonacci = lines::groups::fibonacci_placement;
inline constexpr const auto& number_cycle_end = lines::groups::number_cycle_end;
inline constexpr const auto& six_line_cycle_end = lines::groups::six_line_cycle_end;
}  // namespace line

// The eleven arguments of Didired_Strategy, borrowed from the call.
struct Arguments {
    PyObject* casino;
    PyObject* table;
    PyObject* currency;
    PyObject* base_unit;
    PyObject* initial_balance;
    PyObject* goal;
    PyObject* max_loss;
    PyObject* number;
    PyObject* to_addr;
    PyObject* version;
    PyObject* live_stats;
};

// The two settings of a run.
struct Settings {
    Progression progression;
    Ref scan_times;  // as settled: the caller's own value, or the form's converted to an int
};

// The state of a run, from start-up to its close.
struct Run {
    Run(const Arguments& arguments, Settings settled, PyMoney money_of_run, Ref first_stake)
        : args(arguments),
          settings(std::move(settled)),
          money(std::move(money_of_run)),
          bet_amount(std::move(first_stake)) {}

    const Arguments& args;
    Settings settings;
    PyMoney money;
    Ref bet_amount;  // total stake of the next bet
    Ref start;       // time.time() when the run's clock started
    Ref balance;
    Ref last_balance;  // where the last Fibonacci cycle ended
    unsigned counter = 0;
    long long spin = 1;  // one more than the results settled so far
    Ref spins;           // statistics: spin numbers and balances
    Ref balances;
    int just_start = 1;
    Ref fibo;
    bool live_stats = false;  // the truth of the argument, tested once when the window would open
    Ref live_graph;
};

// Start-up, in its order. Whether the excluded site was refused (then the
// process has ended, or a stand-in of os._exit returned and the run is over).
bool refuse_excluded_site(Frame& frame, const Arguments& args);
Settings settle_settings(Frame& frame, const Arguments& args);
// round(16 * base_unit, 2), refused when it is not above 0.
Ref checked_first_stake(Frame& frame, const PyMoney& money, PyObject* base_unit);
void start_run(Frame& frame, Run& run);
void wait_while_light(Frame& frame, const Arguments& args);
void open_statistics_window(Frame& frame, Run& run);

void play_betting_loop(Frame& frame, Run& run);
// The bet of one pass, placed by the placement that the step and the
// progression call for.
void place_bet(Frame& frame, Run& run);

void close_run(Frame& frame, Run& run);

// Small pieces of the plain statement's arithmetic and calls.
namespace py {
inline Ref add(PyObject* a, PyObject* b) { return Ref::steal(PyNumber_Add(a, b)); }
inline Ref sub(PyObject* a, PyObject* b) { return Ref::steal(PyNumber_Subtract(a, b)); }
inline Ref mul(PyObject* a, PyObject* b) { return Ref::steal(PyNumber_Multiply(a, b)); }
inline Ref div(PyObject* a, PyObject* b) { return Ref::steal(PyNumber_TrueDivide(a, b)); }
inline Ref item(PyObject* container, long long index) {
    Ref key = frame::integer(index);
    return Ref::steal(PyObject_GetItem(container, key.get()));
}
inline void append(PyObject* list, PyObject* value) { frame::check(PyList_Append(list, value)); }
// [items...], a new list of the given objects.
template <class... Items>
Ref list(Items... items) {
    Ref made = Ref::steal(PyList_New(sizeof...(Items)));
    Py_ssize_t index = 0;
    ((PyList_SET_ITEM(made.get(), index++, Py_NewRef(static_cast<PyObject*>(items)))), ...);
    return made;
}
// time.sleep(seconds), through the module's bound `time`.
void pause(Frame& frame, PyObject* seconds);
// time.time(), through the module's bound `time`.
Ref now(Frame& frame);
}  // namespace py

}  // namespace didired::live
