// scan_n_numbers: waits at the table for a streak of misses.
//
// Its statement, line by line, is scan_n_numbers in strategy/statement/Didired.py
// (EXCLUDED_SITE there is the setting settings::excluded_site_key; the host
// calls go through host/).
//
// The try statement around the probe's pause makes sure that the probe chip
// never stays on black: once it has been placed, it is taken back even when
// the pause fails (a user stopping the host interrupts the sleep, for one).
// The pause's error then goes on unchanged. Should taking the chip back fail as well, the pause's
// error still wins, since it says why the scan stopped; the undo's failure
// rides along as a note on it, so that the traceback tells the user the chip
// may still be on the table. A note that cannot be made is left out.
//
// `len`, `range` and `min` are the builtins and `time` the module's bound
// name, each found as the statement finds a global. At each turn of a loop
// pending signals are handled, as the interpreter does at a loop's jump back.
#include "../../host/rotaplay.hpp"
#include "game/wheel.hpp"
#include "../operations.hpp"
#include "python_statements.hpp"
#include "game/settings.hpp"

namespace didired {

using frame::literals::operator""_name;

namespace {

namespace line = lines::scanner;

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

// Which branch of the if/elif chain after the reference check updates the
// streak on this pass, tested in the order of the chain.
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
void note_failed_undo(PyObject* pause_error, PyObject* undo_error) {
    try {
        Ref representation = Ref::steal(PyObject_Repr(undo_error));
        Ref opening = frame::text(lines::texts::scanner::undo_failed[0]);
        Ref note = Ref::steal(PyUnicode_Concat(opening.get(), representation.get()));
        call_method(pause_error, "add_note"_name, note.get());
    } catch (frame::PyError&) {
        // The note is lost; the pause's error is reported all the same.
    }
}

// The pause while the probe chip lies on black, then the chip taken back,
// even when the pause fails.
void pause_and_take_back(Frame& frame, PyObject* casino, PyObject* table, PyObject* balance,
                         PyObject* initial_balance) {
    try {
        frame.line = line::pause;
        Ref time = frame.global("time"_name);
        Ref seconds = frame::floating(0.1);
        statements::call_method(time.get(), "sleep"_name, seconds.get());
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

Ref body::scan_n_numbers(Frame& frame, PyObject* const* args) {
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
            Ref range = frame.global("range"_name);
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
        Ref len = frame.global("len"_name);
        Ref length = frame::call(len.get(), numbers.get());
        if (equal(length.get(), scan_times)) return Ref::borrow(Py_None);

        frame.line = line::probe;
        if (not_equal(casino, excluded)) {
            frame.line = line::chips;
            Ref base_units_available = host::get_base_units(frame, casino, table, currency);
            frame.line = line::smallest;
            Ref min = frame.global("min"_name);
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
