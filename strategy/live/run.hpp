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
#include "../model/py_money.hpp"

#include <utility>

namespace didired::live {

using frame::Frame;
using frame::Ref;

// Lines of the run's statements, for its traceback entries, in the order of
// the statements.
namespace line {
// The excluded casino site.
inline constexpr int site_test = 100, make_root = 101, hide_root = 102, topmost = 103, error_box = 104,
                     refusal_pause = 105, destroy_root = 106, end_process = 107;
// The settings, from the form data or from `number`.
inline constexpr int number_zero_test = 109, data_folder = 110, make_folder = 111, file_path = 112, first_read = 113,
                     empty_file = 114, wait_test = 115, read_again = 116, option_from_data = 117,
                     scan_from_data = 118, scan_test = 119, scan_int = 122, number_list = 123,
                     option = 124, scan_times = 125;
// The checks of the settings and of the first stake.
inline constexpr int martingale_test = 126, fibonacci_test = 127, unknown_progression = 129, first_stake = 130,
                     stake_test = 131, no_stake = 132;
// The run state.
inline constexpr int start = 134, balance = 135, spins = 137, balances = 138, fibo = 142;
// The pre-play wait and the statistics window.
inline constexpr int light_test = 147, mute = 149, speak = 152, speak_pause = 153, speak_again = 154,
                     live_stats = 157, open_window = 158, first_point = 159, first_keep_alive = 160;
// The betting loop.
inline constexpr int loop_test = 162, can_bet = 163, spin_point = 164, balance_point = 165, redraw_test = 166,
                     redraw = 167, redraw_keep_alive = 168, scan_test_pass = 169, scan = 170;
// One full placement: six-line 4, six-line 8, then the six numbers.
struct FullPlacement {
    int breakdown, walk, select, count, click, pause;                     // six-line 4
    int walk_again, select_again, count_again, click_again, pause_again;  // six-line 8
    int numbers_breakdown, numbers_walk, numbers_select, number, numbers_count, numbers_click, numbers_pause;
};
inline constexpr FullPlacement full_at_first_step{172, 173, 174, 175, 176, 177, 178, 179, 180, 181,
                                                  182, 183, 184, 185, 186, 187, 188, 189};
inline constexpr int martingale_placement = 190, repeat = 191, repeat_pause = 192, double_bet = 193,
                     double_pause = 194, unit_breakdown = 195, unit_walk = 196, unit_select = 197, unit_count = 198,
                     unit_click = 199, unit_pause = 200, unit_walk_again = 201, unit_select_again = 202,
                     unit_count_again = 203, unit_click_again = 204, unit_pause_again = 205,
                     fibonacci_placement = 206;
inline constexpr FullPlacement full_under_fibonacci{207, 208, 209, 210, 211, 212, 213, 214, 215, 216,
                                                    217, 218, 219, 220, 221, 222, 223, 224};
// The debit and the settlement.
inline constexpr int debit = 225, closed = 226, spin_settled = 227, result = 228, number_test = 229,
                     number_credit = 231, number_stake = 233, six_line_test = 243, six_line_share = 245,
                     six_line_credit = 246, six_line_stake = 248, miss_stake = 261, miss_fibonacci_stake = 263,
                     pass_pause = 265;
// The end of a Fibonacci cycle after a hit.
struct CycleEnd {
    int credit, test, last_balance, restart_stake, step_back_stake;
};
inline constexpr CycleEnd number_cycle_end{235, 236, 237, 239, 242};
inline constexpr CycleEnd six_line_cycle_end{250, 251, 252, 254, 257};
// The close of the run.
inline constexpr int last_spin_point = 267, last_balance_point = 268, last_redraw_test = 269, last_redraw = 270,
                     last_keep_alive = 271, won_test = 272, lost_test = 274, table_limit_test = 276, end = 280,
                     total_time = 281, current_date = 282, formatted_date = 283, save_spins = 284,
                     save_balances = 285, save_data = 286, send_email = 287, window_test = 288, window_run = 289;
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

enum class Progression { martingale, fibonacci };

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
