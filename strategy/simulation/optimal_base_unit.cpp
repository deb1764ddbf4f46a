// Didired_Optimal_Base_Unit: the table's chip value with the best estimate.
#include "../../host/rotaplay.hpp"
#include "../operations.hpp"
#include "game/eligibility.hpp"

namespace didired {

using frame::literals::operator""_name;

namespace {

namespace line = lines::optimal;

}  // namespace

// Estimates each chip value in turn, then picks the best by position: percentages[i] belongs to
// the i-th item of base_units, so the two must stay in step. The answer is a pair of the chosen
// chip and its percentage.
Ref body::Didired_Optimal_Base_Unit(Frame& frame, PyObject* const* args) {
    PyObject* const casino = args[0];
    PyObject* const table = args[1];
    PyObject* const currency = args[2];
    PyObject* const initial_balance = args[3];
    PyObject* const goal = args[4];
    PyObject* const max_loss = args[5];
    PyObject* const username = args[6];

    frame.line = line::notice;
    Ref print = frame.global("print"_name);
    frame::call(print.get(), frame::text(lines::texts::optimal::notice[0]).get());

    Ref percentages = Ref::steal(PyList_New(0));
    frame.line = line::chips;
    Ref base_units = host::get_base_units(frame, casino, table, currency);

    frame.line = line::walk;
    Ref chips = Ref::steal(PyObject_GetIter(base_units.get()));
    for (;;) {
        frame.line = line::walk;
        Ref base_unit = Ref::steal_or_empty(PyIter_Next(chips.get()));
        if (!base_unit) break;

        frame.line = line::eligible;
        Ref percentage;
        if (eligible(base_unit.get(), EligibilitySettings{initial_balance, goal, max_loss})) {
            frame.line = line::estimate;
            Ref estimate = frame.global("Didired_Percentage"_name);
            // The final true argument keeps Didired_Percentage from printing its own notice for
            // every chip.
            percentage = frame::call(estimate.get(), base_unit.get(), initial_balance, goal, max_loss, username, Py_True);
        } else {
            frame.line = line::not_eligible;
            // A chip that is not eligible still gets an entry, since leaving it out would shift
            // every later index onto the wrong chip.
            percentage = frame::floating(0.0);
        }
        frame::check(PyList_Append(percentages.get(), percentage.get()));
    }

    frame.line = line::best;
    Ref max = frame.global("max"_name);
    // With no chips the list is empty, and the built-in max raises ValueError instead of giving an
    // answer.
    Ref max_percentage = frame::call(max.get(), percentages.get());
    frame.line = line::first_best;
    Ref index_method = frame::attribute(percentages.get(), "index"_name);
    // index finds the first equal entry, so the earliest chip wins a tie: 12.5, 40.0, 40.0 gives
    // 1. If no chip is eligible, all are 0.0 and the first chip is returned with 0.0.
    Ref index = frame::call(index_method.get(), max_percentage.get());
    frame.line = line::answer;
    Ref chosen = Ref::steal(PyObject_GetItem(base_units.get(), index.get()));
    return Ref::steal(PyTuple_Pack(2, chosen.get(), max_percentage.get()));
}

}  // namespace didired
