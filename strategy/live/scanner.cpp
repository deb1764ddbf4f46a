// scan_n_numbers: waits at the table for a streak of misses.
//
// As Python, with the lines of the module's source (EXCLUDED_SITE is the
// setting settings::excluded_site_key; the host calls go through host/):
//
//   38 def scan_n_numbers(casino, table, currency, balance, initial_balance, version, scan_times, just_start):
//   39     categories = [3, 7, 19, 30, 34, 36] + [10, 11, 12, 13, 14, 15] + [22, 23, 24, 25, 26, 27]
//   40     numbers = []
//   41     Rotaplay.save_last_results(casino, table)
//   42     while True:
//   43         Rotaplay.can_I_bet(casino, table)
//   44         difference = Rotaplay.is_there_a_difference(casino, table)
//   45         if casino == EXCLUDED_SITE and difference:
//   46             Rotaplay.save_last_results(casino, table)
//   47         if just_start == True and casino != EXCLUDED_SITE:
//   48             for i in range(1, scan_times + 1):
//   49                 result = Rotaplay.result_check(casino, table, i)
//   50                 if result in categories:
//   51                     break
//   52                 numbers.insert(0, result)
//   53             just_start = False
//   54         elif just_start == True and casino == EXCLUDED_SITE:
//   55             result = Rotaplay.result_check(casino, table, 1)
//   56             if result in categories:
//   57                 numbers = []
//   58             else:
//   59                 numbers.insert(0, result)
//   60             just_start = False
//   61         elif casino == EXCLUDED_SITE and difference:
//   62             result = Rotaplay.result_check(casino, table, 1)
//   63             if result in categories:
//   64                 numbers = []
//   65             else:
//   66                 numbers.insert(0, result)
//   67         elif casino != EXCLUDED_SITE:
//   68             result = Rotaplay.result_check(casino, table, 1)
//   69             if result in categories:
//   70                 numbers = []
//   71             else:
//   72                 numbers.insert(0, result)
//   73         if len(numbers) == scan_times:
//   74             return None
//   75         if casino != EXCLUDED_SITE:
//   76             base_units_available = Rotaplay.get_base_units(casino, table, currency)
//   77             base_unit = min(base_units_available)
//   78             Rotaplay.click_at_base_unit(casino, table, currency, base_unit, balance, initial_balance, version)
//   79             Rotaplay.click_on_black(casino, table)
//   80             try:
//   81                 time.sleep(0.1)
//   82             except BaseException as pause_error:
//   83                 try:
//   84                     Rotaplay.click_at_undo(casino, table, balance, initial_balance)
//   85                 except BaseException as undo_error:
//   86                     pause_error.add_note(UNDO_FAILED + repr(undo_error))
//   87                 raise
//   88             Rotaplay.click_at_undo(casino, table, balance, initial_balance)
//   89         Rotaplay.bet_time_closed(casino, table)
//
// Lines 80 to 87 make sure that the probe chip never stays on black: once
// it has been placed, it is taken back even when the pause fails (a user
// stopping the host interrupts the sleep, for one). The pause's error then
// goes on unchanged. Should taking the chip back fail as well, the pause's
// error still wins, since it says why the scan stopped; the undo's failure
// rides along as a note on it, so that the traceback tells the user the chip
// may still be on the table. A note that cannot be made is left out.
//
// `len`, `range` and `min` are the builtins and `time` the module's bound
// name, each found as the statement finds a global. At each turn of a loop
// pending signals are handled, as the interpreter does at a loop's jump back.
#include "../../host/rotaplay.hpp"
#include "../model/bet_layout.hpp"
#include "../operations.hpp"
#include "python_statements.hpp"
#include "../settings.hpp"

namespace didired {
namespace {

namespace line {
constexpr int categories = 39, numbers = 40, reference = 41, pass = 42, can_bet = 43, difference = 44,
              new_reference = 45, save_reference = 46, look_back = 47, look_back_walk = 48, look_back_result = 49,
              look_back_covered = 50, look_back_miss = 52, look_back_done = 53, first_excluded = 54,
              first_excluded_result = 55, first_excluded_covered = 56, first_excluded_miss = 59,
              new_result = 61, new_result_result = 62, new_result_covered = 63, new_result_miss = 66,
              later = 67, later_result = 68, later_covered = 69, later_miss = 72, streak = 73, probe = 75,
              chips = 76, smallest = 77, select = 78, black = 79, pause = 81, undo_after_failure = 84,
              undo = 88, closed = 89;
}  // namespace line

inline constexpr const char* undo_failed_note =
    "The probe chip on black may still be on the table: taking it back failed with ";

Ref covered_numbers() {
    Ref categories = Ref::steal(PyList_New(0));
    for (int number : straight_up_numbers) frame::check(PyList_Append(categories.get(), frame::integer(number).get()));
    for (int number : six_line_numbers) frame::check(PyList_Append(categories.get(), frame::integer(number).get()));
    return categories;
}

bool equal(PyObject* a, PyObject* b) { return frame::compare(a, b, Py_EQ); }
bool not_equal(PyObject* a, PyObject* b) { return frame::compare(a, b, Py_NE); }

// `if result in categories: numbers = []` / `else: numbers.insert(0, result)`.
void count_result(Frame& frame, PyObject* categories, Ref& numbers, PyObject* result, int covered_line,
                  int miss_line) {
    frame.line = covered_line;
    if (frame::check(PySequence_Contains(categories, result)) == 1) {
        numbers = Ref::steal(PyList_New(0));
    } else {
        frame.line = miss_line;
        frame::check(PyList_Insert(numbers.get(), 0, result));
    }
}

// Which branch of lines 47 to 67 updates the streak on this pass, tested
// in the order of the elif chain.
enum class Update { look_back, first_excluded, new_result, later, none };

Update streak_update(Frame& frame, PyObject* casino, PyObject* excluded, PyObject* just_start,
                     PyObject* difference) {
    frame.line = line::look_back;
    if (equal(just_start, Py_True) && not_equal(casino, excluded)) return Update::look_back;
    frame.line = line::first_excluded;
    if (equal(just_start, Py_True) && equal(casino, excluded)) return Update::first_excluded;
    frame.line = line::new_result;
    if (equal(casino, excluded) && frame::truth(difference)) return Update::new_result;
    frame.line = line::later;
    if (not_equal(casino, excluded)) return Update::later;
    return Update::none;
}

// The interpreter's check for pending signals at a loop's jump back.
void loop_turn() { frame::check(PyErr_CheckSignals()); }

// `pause_error.add_note(...)` for the undo's failure; the pause's error stays
// the one that leaves, whatever happens here.
void note_failed_undo(PyObject* pause_error, PyObject* undo_error) noexcept {
    PyObject* representation = PyObject_Repr(undo_error);
    PyObject* note = representation ? PyUnicode_FromFormat("%s%U", undo_failed_note, representation) : nullptr;
    PyObject* added = note ? PyObject_CallMethod(pause_error, "add_note", "O", note) : nullptr;
    if (!added) PyErr_Clear();
    Py_XDECREF(added);
    Py_XDECREF(note);
    Py_XDECREF(representation);
}

// Lines 80 to 88: the pause while the probe chip lies on black, then the
// chip taken back, even when the pause fails.
void pause_and_take_back(Frame& frame, PyObject* casino, PyObject* table, PyObject* balance,
                         PyObject* initial_balance) {
    try {
        frame.line = line::pause;
        Ref time = frame.global("time");
        Ref seconds = frame::floating(0.1);
        statements::call_method(time.get(), "sleep", seconds.get());
    } catch (frame::PyError& pause_error) {
        {
            statements::Handling handling(pause_error.exception());
            try {
                frame.line = line::undo_after_failure;
                host::click_at_undo(frame, casino, table, balance, initial_balance);
            } catch (frame::PyError& undo_error) {
                note_failed_undo(pause_error.exception(), undo_error.exception());
            }
        }
        frame.line = line::pause;
        throw;
    }
    frame.line = line::undo;
    host::click_at_undo(frame, casino, table, balance, initial_balance);
}

}  // namespace

Ref scan_n_numbers(Frame& frame, PyObject* const* args) {
    PyObject* const casino = args[0];
    PyObject* const table = args[1];
    PyObject* const currency = args[2];
    PyObject* const balance = args[3];
    PyObject* const initial_balance = args[4];
    PyObject* const version = args[5];
    PyObject* const scan_times = args[6];
    Ref just_start = Ref::borrow(args[7]);

    Ref excluded_site = frame::text(settings::excluded_site_key);
    Ref one = frame::integer(1);
    PyObject* const excluded = excluded_site.get();

    frame.line = line::categories;
    Ref categories = covered_numbers();
    frame.line = line::numbers;
    Ref numbers = Ref::steal(PyList_New(0));
    frame.line = line::reference;
    host::save_last_results(frame, casino, table);

    for (bool first_pass = true;; first_pass = false) {
        frame.line = line::pass;
        if (!first_pass) loop_turn();

        frame.line = line::can_bet;
        host::can_I_bet(frame, casino, table);
        frame.line = line::difference;
        Ref difference = host::is_there_a_difference(frame, casino, table);
        frame.line = line::new_reference;
        if (equal(casino, excluded) && frame::truth(difference.get())) {
            frame.line = line::save_reference;
            host::save_last_results(frame, casino, table);
        }

        switch (streak_update(frame, casino, excluded, just_start.get(), difference.get())) {
        case Update::look_back: {
            frame.line = line::look_back_walk;
            Ref range = frame.global("range");
            Ref stop = Ref::steal(PyNumber_Add(scan_times, one.get()));
            Ref positions = frame::call(range.get(), one.get(), stop.get());
            Ref walk = Ref::steal(PyObject_GetIter(positions.get()));
            for (bool first_position = true;; first_position = false) {
                frame.line = line::look_back_walk;
                if (!first_position) loop_turn();
                Ref i = Ref::steal_or_empty(PyIter_Next(walk.get()));
                if (!i) break;
                frame.line = line::look_back_result;
                Ref result = host::result_check(frame, casino, table, i.get());
                frame.line = line::look_back_covered;
                if (frame::check(PySequence_Contains(categories.get(), result.get())) == 1) break;
                frame.line = line::look_back_miss;
                frame::check(PyList_Insert(numbers.get(), 0, result.get()));
            }
            frame.line = line::look_back_done;
            just_start = Ref::borrow(Py_False);
            break;
        }
        case Update::first_excluded: {
            frame.line = line::first_excluded_result;
            Ref result = host::result_check(frame, casino, table, one.get());
            count_result(frame, categories.get(), numbers, result.get(), line::first_excluded_covered,
                         line::first_excluded_miss);
            just_start = Ref::borrow(Py_False);
            break;
        }
        case Update::new_result: {
            frame.line = line::new_result_result;
            Ref result = host::result_check(frame, casino, table, one.get());
            count_result(frame, categories.get(), numbers, result.get(), line::new_result_covered,
                         line::new_result_miss);
            break;
        }
        case Update::later: {
            frame.line = line::later_result;
            Ref result = host::result_check(frame, casino, table, one.get());
            count_result(frame, categories.get(), numbers, result.get(), line::later_covered, line::later_miss);
            break;
        }
        case Update::none:
            break;
        }

        frame.line = line::streak;
        Ref len = frame.global("len");
        Ref length = frame::call(len.get(), numbers.get());
        if (equal(length.get(), scan_times)) return Ref::borrow(Py_None);

        frame.line = line::probe;
        if (not_equal(casino, excluded)) {
            frame.line = line::chips;
            Ref base_units_available = host::get_base_units(frame, casino, table, currency);
            frame.line = line::smallest;
            Ref min = frame.global("min");
            Ref base_unit = frame::call(min.get(), base_units_available.get());
            frame.line = line::select;
            host::click_at_base_unit(frame, casino, table, currency, base_unit.get(), balance, initial_balance,
                                     version);
            frame.line = line::black;
            host::click_on_black(frame, casino, table);
            pause_and_take_back(frame, casino, table, balance, initial_balance);
        }

        frame.line = line::closed;
        host::bet_time_closed(frame, casino, table);
    }
}

}  // namespace didired
