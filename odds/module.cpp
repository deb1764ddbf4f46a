// The module didired_odds: the strategy's exact chances, from its chain
// (chain.hpp tells how), with Python's own calling conventions: keyword
// arguments with defaults, doc strings.
#include "../frame/operation.hpp"
#include "../frame/ref.hpp"
#include "chain.hpp"
#include "climb_pass.hpp"
#include "planner.hpp"
#include "workers.hpp"
#include "game/bet_layout.hpp"
#include "game/eligibility.hpp"
#include "game/progression.hpp"
#include "game/round2.hpp"
#include "game/run_outcomes.hpp"
#include "game/settings.hpp"
#include "game/wheel.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <iterator>
#include <new>
#include <optional>
#include <utility>
#include <vector>

namespace didired::odds {
namespace {

using frame::Ref;

// Up to here every amount of a run is a double exactly, and the run's
// tabulated cents arithmetic is the interpreter's own (game/martingale_cents.hpp).
constexpr double largest_amount = didired::cents::exact_limit;

// The argument as a double, or the refusal naming it: an int or a float
// (bool is an int) that a double holds exactly, to the cent of any run.
double amount(PyObject* value, const char* name) {
    // Exact type checks keep out subclasses of float and int: an object of such a class, bool
    // apart, falls through to the TypeError at the end, even when its value would fit.
    if (PyFloat_CheckExact(value)) {
        const double x = PyFloat_AS_DOUBLE(value);
        // Finiteness has to be tested before magnitude. A NaN compares false with everything, so
        // it would pass the test against largest_amount and spread into the goal line and the loss
        // floor.
        if (!std::isfinite(x)) frame::raise(PyExc_ValueError, "%s must be a finite amount, not %R", name, value);
        // The bound is inclusive: an amount of exactly largest_amount, of either sign, is
        // accepted.
        if (std::fabs(x) > largest_amount)
            frame::raise(PyExc_ValueError, "%s %R is beyond the amounts modelled exactly (2**36 in magnitude)", name,
                         value);
        return x;
    }
    // bool is a subclass of int, so the exact check alone would refuse it; with the second test
    // True is taken as 1 and False as 0.
    if (PyLong_CheckExact(value) || PyBool_Check(value)) {
        int overflow = 0;
        const long long n = PyLong_AsLongLongAndOverflow(value, &overflow);
        // -1 is both an ordinary result and the sign of an error, so only a pending exception
        // tells them apart. An int too large for long long sets overflow instead and leaves no
        // exception.
        if (n == -1 && PyErr_Occurred()) frame::throw_error();
        const double x = static_cast<double>(n);
        // On overflow n is -1, whose magnitude is well within the bound, so the flag must be
        // tested as well or an int such as 10**30 would be taken for -1.
        if (overflow || std::fabs(x) > largest_amount)
            frame::raise(PyExc_ValueError, "%s %R is beyond the amounts modelled exactly (2**36 in magnitude)", name,
                         value);
        return x;
    }
    frame::raise(PyExc_TypeError, "%s must be an int or a float, not %.200s", name, Py_TYPE(value)->tp_name);
}

// The progression of exactly this name (a str equal to one of the one
// list's names); the first of the list when none is given.
Progression progression(PyObject* option) {
    // Null means that the argument was left out. An explicit None is not null and gets the
    // TypeError below.
    if (!option) return progressions[0].progression;
    if (!PyUnicode_Check(option))
        frame::raise(PyExc_TypeError, "option must be a str, %s, not %.200s", progression_choice,
                     Py_TYPE(option)->tp_name);
    // The comparison is exact, case included: "Martingale" is found, "martingale" runs through the
    // list and ends in the ValueError.
    for (const ProgressionName& known : progressions)
        if (PyUnicode_CompareWithASCIIString(option, known.name) == 0) return known.progression;
    // An exception already pending is passed on as it is, rather than being replaced by the
    // complaint about the name.
    if (PyErr_Occurred()) frame::throw_error();
    frame::raise(PyExc_ValueError, "option must be %s, not %R", progression_choice, option);
}

// None, or an int or a float that the unit stake is compared with.
PyObject* table_limit(PyObject* limit) {
    // Left out and None both become null, so later code has one test for a run without a table
    // limit.
    if (!limit || limit == Py_None) return nullptr;
    // Only the type is tested here. The object itself is handed on, not a double made from it, so
    // an int of any size keeps its exact value. The pointer is borrowed from the call's arguments,
    // and no reference is taken.
    if (PyFloat_CheckExact(limit) || PyLong_CheckExact(limit) || PyBool_Check(limit)) return limit;
    frame::raise(PyExc_TypeError, "table_limit must be None, an int or a float, not %.200s", Py_TYPE(limit)->tp_name);
}

// The arguments of one call after option and table_limit have been checked, but before the amounts
// have. The pointers are borrowed, so a Request must not outlive the objects it names.
struct Request {
    PyObject* base_unit;
    PyObject* initial_balance;
    PyObject* goal;
    PyObject* max_loss;
    Progression progression;
    PyObject* table_limit;  // null for none
};

// Checks the four amounts and derives the limits of the run from them. The objects are kept beside
// their doubles because the Martingale's money arithmetic is built from the objects. The pointers
// stay borrowed, so the settings are good only while the arguments live.
RunSettings settings_of(const Request& r) {
    RunSettings run{};
    run.base_unit_object = r.base_unit;
    run.initial_balance_object = r.initial_balance;
    run.goal_object = r.goal;
    run.max_loss_object = r.max_loss;
    run.table_limit = r.table_limit;
    // The order of these four calls decides which argument is named when several are bad: the base
    // unit first, the loss limit last.
    run.base_unit = amount(r.base_unit, "base_unit");
    run.initial_balance = amount(r.initial_balance, "initial_balance");
    run.goal = amount(r.goal, "goal");
    run.max_loss = amount(r.max_loss, "max_loss");
    // With a balance of 100, a goal of 50 and a max_loss of 30, the run aims at 150 and may not
    // bet its way below 70. Both limits come from the balance as given, not from the rounded one.
    run.goal_line = run.initial_balance + run.goal;
    run.loss_floor = run.initial_balance - run.max_loss;
    // Only the start is rounded to cents. A balance of 100.004 starts at 10000 cents, but with a
    // goal of 50 its goal line is 150.004, so the least balance that reaches it is 15001 cents and
    // not 15000.
    run.start_cents = cents_of(round2(run.initial_balance));
    run.goal_cents = didired::cents::least_at_or_above(run.goal_line);
    return run;
}

Expectation compute(const Request& r) { return odds_of(settings_of(r), r.progression); }

// Pairs the figures with their keys purely by position in e.v, so the key list must follow the
// order of Expectation's indices.
Ref as_dict(const Expectation& e) {
    // This pins two of the outcome indices to RunOutcome's numbering. The other outcomes and the
    // three figures after them rest on the order of the lists alone.
    static_assert(Expectation::won == static_cast<std::size_t>(RunOutcome::won) &&
                  Expectation::tied == static_cast<std::size_t>(RunOutcome::tied));
    // The array has Expectation::size entries: a figure added there without a key here would leave
    // a null pointer at the end, which the loop below would pass to the dict.
    static constexpr const char* keys[Expectation::size] = {
        run_outcome_names[0], run_outcome_names[1], run_outcome_names[2], run_outcome_names[3],
        "bets", "staked", "net"};
    Ref dict = Ref::steal(PyDict_New());
    for (std::size_t k = 0; k < Expectation::size; ++k) {
        Ref value = frame::floating(e.v[k]);
        // The dict takes a reference of its own, so value may drop its one at the end of each
        // round.
        frame::check(PyDict_SetItemString(dict.get(), keys[k], value.get()));
    }
    return dict;
}

// PyArg_ParseTupleAndKeywords takes its keyword list unqualified.
char** keywords(const char** list) { return const_cast<char**>(list); }

// The entry points are not noexcept: the forced unwind of a thread that the
// interpreter ends passes through them (frame/thread_exit.hpp).
// ---- best_base_unit: the chip values' solves side by side -----------------

// The chip values of best_base_unit, each made ready with the interpreter
// held, in the caller's order: the first error of the order (an argument,
// a cost beyond a bound) is raised before any solve starts.
struct Chip {
    Ref base_unit;
    RunSettings run;  // of an eligible chip value
    Ready ready;      // of an eligible chip value, until it is solved side by side with others
    bool eligible = false;
    bool goal_alone = false;  // solved side by side for the chance of "Won" alone
};

struct Chips {
    std::vector<Chip> chips;
    std::optional<frame::PyError> error;  // the first refusal, where the making stopped
};

Chips ready_chips(PyObject* base_units, const Request& request, bool bounded) {
    // The settings first, so that a bad one is named even when no chip
    // value is eligible.
    amount(request.initial_balance, "initial_balance");
    amount(request.goal, "goal");
    amount(request.max_loss, "max_loss");
    Ref iterator = Ref::steal(PyObject_GetIter(base_units));
    Chips made;
    try {
        while (Ref base_unit = Ref::steal_or_empty(PyIter_Next(iterator.get()))) {
            Chip chip{base_unit, {}, {}, false, false};
            // An ineligible chip value counts as 0 and is not computed.
            if (eligible(base_unit.get(), EligibilitySettings{request.initial_balance, request.goal,
                                                              request.max_loss})) {
                Request one = request;
                one.base_unit = base_unit.get();
                chip.run = settings_of(one);
                chip.ready = engines_of(request.progression).ready(chip.run);
                chip.eligible = true;
                if (bounded) require_within_bounds(chip.ready.cost());
            }
            made.chips.push_back(std::move(chip));
        }
    } catch (frame::PyError& error) {
        made.error.emplace(std::move(error));
    }
    return made;
}

// The solves of the chip values, of the chance of "Won" alone.
std::vector<Cost> costs_of(const Chips& made) {
    std::vector<Cost> costs;
    for (const Chip& chip : made.chips)
        if (chip.eligible && chip.ready.solve) costs.push_back(chip.ready.goal_cost());
    return costs;
}

// How the solves of the chip values share the threads (workers.hpp).
SharePlan share_plan_of(const Chips& made, unsigned threads) {
    std::vector<const Chip*> solved;
    for (const Chip& chip : made.chips)
        if (chip.eligible && chip.ready.solve) solved.push_back(&chip);
    const std::vector<Cost> costs = costs_of(made);
    if (costs.empty()) return {};
    return share_plan(costs, solved[dearest_of(costs)]->ready.goal_cost_on(threads), threads);
}

// What the chip values' solves cost on `threads`: side by side, then the
// chosen one's full odds.
Cost chips_cost(const Chips& made, unsigned threads) {
    std::vector<const Chip*> solved;
    for (const Chip& chip : made.chips)
        if (chip.eligible && chip.ready.solve) solved.push_back(&chip);
    if (solved.size() == 1) return solved[0]->ready.cost_on(threads);
    Cost cost = share_plan_of(made, threads).cost;
    // Then the chosen one's full odds, where its first solve read the chance
    // of "Won" alone: any of them may be chosen, each is priced alike, its
    // memory held after the others' are let go (each is within the bound).
    double seconds = 0, bytes = 0;
    for (const Chip* chip : solved)
        if (chip->ready.solve->solves_goal_alone()) {
            const Cost full = chip->ready.cost_on(threads);
            seconds += full.seconds;
            bytes += full.bytes;
        }
    if (!solved.empty()) {
        cost.seconds += seconds / static_cast<double>(solved.size());
        cost.bytes = std::max(cost.bytes, bytes / static_cast<double>(solved.size()));
    }
    return cost;
}


Ref best_base_unit(PyObject* base_units, const Request& request) {
    Chips made = ready_chips(base_units, request, true);
    if (made.error) throw std::move(*made.error);
    // Each chip value is within the bounds; so must their solves together be.
    require_within_bounds(chips_cost(made, solve_threads()));
    // The solves, side by side; each answer is its chip's own.
    std::vector<std::size_t> solved;
    for (std::size_t k = 0; k < made.chips.size(); ++k)
        if (made.chips[k].eligible && made.chips[k].ready.solve) solved.push_back(k);
    std::vector<Expectation> answers(made.chips.size());
    for (std::size_t k = 0; k < made.chips.size(); ++k)
        if (made.chips[k].eligible && made.chips[k].ready.done) answers[k] = *made.chips[k].ready.done;
    // One chip value to solve is chosen whatever its chance: its full
    // solve alone, on every thread, answers it.
    const bool alone = solved.size() == 1;
    if (alone) {
        Chip& chip = made.chips[solved[0]];
        answers[solved[0]] = without_interpreter([&] { return chip.ready.solve->solve_on(solve_threads()); });
    } else {
        // The dearest alone on every thread first where that goes faster
        // (its solve shares its own work), then the others side by side.
        const unsigned threads = solve_threads();
        const SharePlan plan = share_plan_of(made, threads);
        std::vector<std::size_t> side_by_side = solved;
        if (plan.dearest_alone) side_by_side.erase(side_by_side.begin() + static_cast<std::ptrdiff_t>(plan.dearest));
        std::vector<Cost> side_costs;
        for (std::size_t k : side_by_side) side_costs.push_back(made.chips[k].ready.goal_cost());
        // Each solve lets its chain go once it has answered: one thread
        // holds one chain at a time, as the price has it, not every one it
        // solved.
        auto solve_chip = [&](std::size_t k, unsigned on) {
            Chip& chip = made.chips[k];
            answers[k] = on > 1 ? chip.ready.solve->solve_goal_on(on) : chip.ready.solve->solve(true);
            chip.goal_alone = chip.ready.solve->solves_goal_alone();
            chip.ready.solve.reset();
        };
        without_interpreter([&] {
            if (plan.dearest_alone) solve_chip(solved[plan.dearest], threads);
            run_items(side_by_side.size(), concurrent_solves(side_costs, threads),
                      [&](std::size_t i) { solve_chip(side_by_side[i], 1); });
            return 0;
        });
    }
    std::optional<std::size_t> best;
    double best_won = -1;
    for (std::size_t k = 0; k < made.chips.size(); ++k) {
        const double won = made.chips[k].eligible ? answers[k].v[Expectation::won] : 0;
        if (won > best_won) {  // the first of equals stays
            best_won = won;
            best = k;
        }
    }
    if (!best) frame::raise(PyExc_ValueError, "best_base_unit() base_units is empty");
    const Chip& chosen = made.chips[*best];
    Request one = request;
    one.base_unit = chosen.base_unit.get();
    // Only ineligible chip values, or none with a chance: the chosen one's
    // own odds; and a solve again of the chosen one where the first carried
    // the chance of "Won" alone.
    Expectation odds = chosen.eligible ? answers[*best] : compute(one);
    if (!alone && chosen.goal_alone) {
        Ready again = engines_of(request.progression).ready(chosen.run);
        odds = without_interpreter([&] { return again.solve->solve_on(solve_threads()); });
    }
    return Ref::steal(PyTuple_Pack(2, chosen.base_unit.get(), as_dict(odds).get()));
}


Cost best_base_unit_cost(PyObject* base_units, const Request& request) {
    Chips made = ready_chips(base_units, request, false);
    if (made.error) throw std::move(*made.error);
    if (made.chips.empty()) frame::raise(PyExc_ValueError, "best_base_unit() base_units is empty");
    return chips_cost(made, solve_threads());
}

// The entry points are not noexcept: the forced unwind of a thread that the
// interpreter ends passes through them (frame/thread_exit.hpp).
PyObject* odds_operation(PyObject*, PyObject* args, PyObject* kwargs) {
    return frame::at_boundary([&] {
        // The names must stand in the order of the format's letters and of the pointers passed
        // after them; the null pointer ends the list.
        static const char* names[] = {"base_unit", "initial_balance", "goal", "max_loss", "option", "table_limit",
                                      nullptr};
        // The parser leaves the variable of an omitted optional argument untouched, so option and
        // limit must start as null. The required four are set whenever parsing succeeds.
        PyObject *base_unit, *initial_balance, *goal, *max_loss, *option = nullptr, *limit = nullptr;
        // The bar separates the four required arguments from the two optional ones, and the word
        // after the colon is the function name in the parser's error messages. The objects come
        // back as borrowed references and are not released here.
        if (!PyArg_ParseTupleAndKeywords(args, kwargs, "OOOO|OO:odds", keywords(names), &base_unit,
                                         &initial_balance, &goal, &max_loss, &option, &limit))
            frame::throw_error();
        // A braced list is evaluated from left to right, so a bad option is reported before a bad
        // table_limit, and both before a bad amount, which is found only in settings_of.
        const Request request{base_unit, initial_balance, goal, max_loss, progression(option), table_limit(limit)};
        return as_dict(compute(request));
    });
}

// The operations cost() prices, by the name its `operation` takes.
enum class Priced : std::uint8_t { odds, distribution, loss_limit_for, best_base_unit };
constexpr std::pair<Priced, const char*> priced_names[] = {
    {Priced::odds, "odds"},
    {Priced::distribution, "distribution"},
    {Priced::loss_limit_for, "loss_limit_for"},
    {Priced::best_base_unit, "best_base_unit"},
};

Priced priced_operation(PyObject* operation) {
    if (!operation) return Priced::odds;
    if (PyUnicode_Check(operation))
        for (const auto& [priced, name] : priced_names)
            if (PyUnicode_CompareWithASCIIString(operation, name) == 0) return priced;
    if (PyErr_Occurred()) frame::throw_error();
    if (!PyUnicode_Check(operation))
        frame::raise(PyExc_TypeError, "operation must be a str, not %.200s", Py_TYPE(operation)->tp_name);
    frame::raise(PyExc_ValueError,
                 "operation must be \"odds\", \"distribution\", \"loss_limit_for\" or \"best_base_unit\", not %R",
                 operation);
}

// The price of the operation's work alone.
Cost work_cost(Priced priced, const Request& request, PyObject* max_loss, PyObject* target) {
    if (target != Py_None && priced != Priced::loss_limit_for)
        frame::raise(PyExc_TypeError, "cost() takes a target only of loss_limit_for, not %R", target);
    switch (priced) {
    case Priced::odds:
        return engines_of(request.progression).ready(settings_of(request)).cost_on(solve_threads());
    case Priced::distribution:
        return distribution_cost(settings_of(request), request.progression);
    case Priced::loss_limit_for:
        if (max_loss != Py_None)
            frame::raise(PyExc_TypeError, "cost() of loss_limit_for takes no max_loss (it is what is searched), not %R",
                         max_loss);
        return loss_limit_cost(target, [&](PyObject* limit) {
            Request probe = request;
            probe.max_loss = limit;
            return settings_of(probe);
        }, request.progression, solve_threads());
    case Priced::best_base_unit:
        return best_base_unit_cost(request.base_unit, request);
    }
    frame::raise(PyExc_SystemError, "cost() of an operation it does not know");
}

// The price of the whole call: its work, and what the call spends beside
// (call_seconds) where it has any to do.
Cost cost_of(Priced priced, const Request& request, PyObject* max_loss, PyObject* target) {
    Cost cost = work_cost(priced, request, max_loss, target);
    if (cost.seconds > 0) cost.seconds += call_seconds;
    return cost;
}

PyObject* cost_operation(PyObject*, PyObject* args, PyObject* kwargs) {
    return frame::at_boundary([&] {
        static const char* names[] = {"base_unit", "initial_balance", "goal", "max_loss", "option", "table_limit",
                                      "operation", "target", nullptr};
        PyObject *base_unit, *initial_balance, *goal, *max_loss = Py_None, *option = nullptr, *limit = nullptr,
                                                      *operation = nullptr, *target = Py_None;
        if (!PyArg_ParseTupleAndKeywords(args, kwargs, "OOO|OOOO$O:cost", keywords(names), &base_unit,
                                         &initial_balance, &goal, &max_loss, &option, &limit, &operation, &target))
            frame::throw_error();
        const Priced priced = priced_operation(operation);
        const Request request{base_unit, initial_balance, goal, max_loss, progression(option), table_limit(limit)};
        const Cost cost = cost_of(priced, request, max_loss, target);
        Ref dict = Ref::steal(PyDict_New());
        for (const auto& [key, value] : {std::pair{"states", cost.states}, std::pair{"bytes", cost.bytes},
                                         std::pair{"seconds", cost.seconds}}) {
            Ref figure = frame::floating(value);
            frame::check(PyDict_SetItemString(dict.get(), key, figure.get()));
        }
        return dict;
    });
}

PyObject* best_base_unit_operation(PyObject*, PyObject* args, PyObject* kwargs) {
    return frame::at_boundary([&] {
        static const char* names[] = {"base_units", "initial_balance", "goal", "max_loss", "option", "table_limit",
                                      nullptr};
        PyObject *base_units, *initial_balance, *goal, *max_loss, *option = nullptr, *limit = nullptr;
        if (!PyArg_ParseTupleAndKeywords(args, kwargs, "OOOO|OO:best_base_unit", keywords(names), &base_units,
                                         &initial_balance, &goal, &max_loss, &option, &limit))
            frame::throw_error();
        const Request request{nullptr, initial_balance, goal, max_loss, progression(option), table_limit(limit)};
        return best_base_unit(base_units, request);
    });
}

// Shares the argument handling of odds_operation, then hands the checked settings and the
// progression on as they are; the choice between the progressions is not made here.
PyObject* distribution_operation(PyObject*, PyObject* args, PyObject* kwargs) {
    return frame::at_boundary([&] {
        static const char* names[] = {"base_unit", "initial_balance", "goal", "max_loss", "option", "table_limit",
                                      nullptr};
        PyObject *base_unit, *initial_balance, *goal, *max_loss, *option = nullptr, *limit = nullptr;
        if (!PyArg_ParseTupleAndKeywords(args, kwargs, "OOOO|OO:distribution", keywords(names), &base_unit,
                                         &initial_balance, &goal, &max_loss, &option, &limit))
            frame::throw_error();
        const Request request{base_unit, initial_balance, goal, max_loss, progression(option), table_limit(limit)};
        return distribution_of(settings_of(request), request.progression);
    });
}

PyObject* loss_limit_for_operation(PyObject*, PyObject* args, PyObject* kwargs) {
    return frame::at_boundary([&] {
        static const char* names[] = {"target", "base_unit", "initial_balance", "goal", "option", "table_limit",
                                      nullptr};
        PyObject *target, *base_unit, *initial_balance, *goal, *option = nullptr, *limit = nullptr;
        if (!PyArg_ParseTupleAndKeywords(args, kwargs, "OOOO|OO:loss_limit_for", keywords(names), &target,
                                         &base_unit, &initial_balance, &goal, &option, &limit))
            frame::throw_error();
        const Progression chosen = progression(option);
        PyObject* const limit_object = table_limit(limit);
        return loss_limit_for(target, [&](PyObject* max_loss) {
            return settings_of(Request{base_unit, initial_balance, goal, max_loss, chosen, limit_object});
        }, chosen, solve_threads());
    });
}

// Hands the objects over as they came, without amount(), and solves nothing. It takes neither
// option nor table_limit, because eligibility depends on the four amounts alone.
PyObject* ineligibility_operation(PyObject*, PyObject* args, PyObject* kwargs) {
    return frame::at_boundary([&] {
        static const char* names[] = {"base_unit", "initial_balance", "goal", "max_loss", nullptr};
        PyObject *base_unit, *initial_balance, *goal, *max_loss;
        if (!PyArg_ParseTupleAndKeywords(args, kwargs, "OOOO:ineligibility", keywords(names), &base_unit,
                                         &initial_balance, &goal, &max_loss))
            frame::throw_error();
        // The first setting exceeded is the one named: a base unit of 5 with a goal of 3 and a
        // max_loss of 2 gives "goal", although it exceeds both.
        if (auto exceeded = first_exceeded(base_unit, EligibilitySettings{initial_balance, goal, max_loss}))
            return frame::text(exceeded->name);
        return Ref::borrow(Py_None);
    });
}

// ---- the game and the build settings, as the module's attributes ----------

template <class Numbers>
Ref int_tuple(const Numbers& numbers) {
    // The slots of a new tuple are null until filled. Should making an item throw halfway, the Ref
    // frees the partly filled tuple together with the items already in it.
    Ref tuple = Ref::steal(PyTuple_New(static_cast<Py_ssize_t>(std::size(numbers))));
    Py_ssize_t k = 0;
    // PyTuple_SET_ITEM takes over the reference, hence release(): without it the item would be
    // released twice.
    for (auto n : numbers) PyTuple_SET_ITEM(tuple.get(), k++, frame::integer(n).release());
    return tuple;
}

// The same hand-over of references as in int_tuple, for lists of C strings.
template <class Names>
Ref text_tuple(const Names& names) {
    Ref tuple = Ref::steal(PyTuple_New(static_cast<Py_ssize_t>(std::size(names))));
    Py_ssize_t k = 0;
    for (const char* name : names) PyTuple_SET_ITEM(tuple.get(), k++, frame::text(name).release());
    return tuple;
}

// Maps each line's id to the tuple of its numbers. A line stores only its first number and the
// rest follow on, so a first number of 13 gives 13 to 18.
Ref six_lines_dict() {
    Ref dict = Ref::steal(PyDict_New());
    for (const SixLine& line : six_lines) {
        std::array<int, numbers_per_six_line> numbers{};
        for (int k = 0; k < numbers_per_six_line; ++k) numbers[static_cast<std::size_t>(k)] = line.first + k;
        // The temporary key and tuple live until the end of the full expression, and the dict has
        // taken its own references by then.
        frame::check(PyDict_SetItem(dict.get(), frame::integer(line.id).get(), int_tuple(numbers).get()));
    }
    return dict;
}

// Publishes the very constants by which the Martingale walk weighs its hits and misses, so a
// script that reads them works with the same doubles as the solver.
Ref outcome_chances_dict() {
    Ref dict = Ref::steal(PyDict_New());
    for (const auto& [key, chance] : {std::pair{"number_hit", number_chance}, std::pair{"six_line_hit", six_line_chance},
                                      std::pair{"miss", miss_chance}})
        frame::check(PyDict_SetItemString(dict.get(), key, frame::floating(chance).get()));
    return dict;
}

int add_game_attributes(PyObject* module) {
    // The climb's build, chosen at the first load (said here where a
    // developer forces one).
    (void)climb_kernels();
    try {
        std::array<const char*, progressions.size()> progression_names{};
        for (std::size_t k = 0; k < progressions.size(); ++k) progression_names[k] = progressions[k].name;
        const std::pair<const char*, Ref> attributes[] = {
            {"WHEEL_SIZE", frame::integer(wheel_size)},
            {"STRAIGHT_UP_NUMBERS", int_tuple(straight_up_numbers)},
            {"SIX_LINES", six_lines_dict()},
            {"OUTCOME_CHANCES", outcome_chances_dict()},
            {"FIRST_STAKE_UNITS", frame::integer(full_bet_units)},
            {"PROGRESSIONS", text_tuple(progression_names)},
            {"OUTCOMES", text_tuple(run_outcome_names)},
            {"EXCLUDED_SITE_KEY", frame::text(settings::excluded_site_key)},
            {"EXCLUDED_SITE_NAME", frame::text(settings::excluded_site_name)},
            {"SENDER_ADDRESS", frame::text(settings::sender_address)},
        };
        for (const auto& [name, value] : attributes) frame::check(PyModule_AddObjectRef(module, name, value.get()));
        return 0;
    } catch (frame::PyError& error) {
        error.restore();
        return -1;
    } catch (const std::bad_alloc&) {
        PyErr_NoMemory();
        return -1;
    }
}

PyDoc_STRVAR(odds_doc,
             "odds(base_unit, initial_balance, goal, max_loss, option=\"Martingale\", table_limit=None)\n"
             "--\n\n"
             "The exact odds of one run of the Didired strategy, as a dict.\n\n"
             "The run is the live betting loop with every bet placed and settled, at a fair\n"
             "single-zero wheel: it bets while the balance is below initial_balance + goal, the\n"
             "next bet would not take it below initial_balance - max_loss and, with a\n"
             "table_limit, round(bet / 16, 2) <= table_limit; option names the progression,\n"
             "\"Martingale\" or \"Fibonacci\". Every balance and stake is the double the run holds,\n"
             "rounded by round(x, 2), so \"Won\" under Martingale without a table limit is the\n"
             "limit of Didired.Didired_Percentage / 100 as its number of runs grows.\n\n"
             "Keys: \"Won\", \"Lost\", \"Table Limit\", \"Tied\" (the chances of the run's outcomes,\n"
             "summing to 1), \"bets\" (expected bets), \"staked\" (expected total staked), \"net\"\n"
             "(expected final balance minus the starting balance rounded to 2 decimals).\n\n"
             "Amounts are ints or floats up to 2**36 in magnitude (TypeError, ValueError\n"
             "otherwise); a base unit whose first stake, round(16 * base_unit, 2), is not above\n"
             "0 is refused when the run would bet it (ValueError). Before anything is built\n"
             "the solve's cost is figured (see cost()): a chain beyond 1 GiB is refused with\n"
             "MemoryError, one whose solve would take beyond 10 s with ValueError, each naming\n"
             "its states, bytes and seconds. The solve runs with the interpreter released, so\n"
             "other threads go on; Ctrl-C ends it (KeyboardInterrupt).");

PyDoc_STRVAR(cost_doc,
             "cost(base_unit, initial_balance, goal, max_loss=None, option=\"Martingale\", table_limit=None,\n"
             "     operation=\"odds\", *, target=None)\n"
             "--\n\n"
             "What an operation of these settings would cost, figured without building a chain:\n"
             "a dict of \"states\" (the states held at once), \"bytes\" (the memory at its largest,\n"
             "beyond the interpreter's own) and \"seconds\" (the time of the whole call on the\n"
             "developer's machine, in a process that has made no call before).\n"
             "Each operation refuses a cost beyond 1 GiB or 10 s before it starts. operation\n"
             "names the one priced, its arguments in its own order:\n"
             "- \"odds\" (the default) and \"distribution\": the arguments as those take them\n"
             "  (the distribution's push of Fibonacci cycle starts on up to eight of the threads,\n"
             "  of the Martingale's band of balances on whole cents on up to four);\n"
             "- \"loss_limit_for\": base_unit, initial_balance, goal, option and table_limit, no\n"
             "  max_loss (it is what is searched), and the search's target as the keyword target:\n"
             "  the whole search, each probe by its own range, along the path where up to a few\n"
             "  thousand runs simulated under the whole balance's limit (the same at every call)\n"
             "  place its answers, on the threads it will use; without a target, the dearest\n"
             "  target's search (every probe near the whole balance);\n"
             "- \"best_base_unit\": base_unit is the iterable of chip values; the solves of the\n"
             "  eligible ones side by side on the threads they will use (the dearest first alone\n"
             "  on all of them where that goes faster).\n"
             "Settings that place no bet cost nothing; the arguments are checked as the\n"
             "operation checks them (a target only for \"loss_limit_for\"). The threads are the machine's cores, or\n"
             "DIDIRED_ODDS_THREADS (1 to 256) when it is set.");

PyDoc_STRVAR(best_base_unit_doc,
             "best_base_unit(base_units, initial_balance, goal, max_loss, option=\"Martingale\", "
             "table_limit=None)\n"
             "--\n\n"
             "The chip value with the highest exact chance of \"Won\", and its odds: a tuple\n"
             "(base_unit, odds dict).\n\n"
             "A chip value is eligible when base_unit <= goal, base_unit <= initial_balance and\n"
             "base_unit <= max_loss (tested in this order); an ineligible one counts as 0 and is\n"
             "not computed. Of equal chances the first in base_units wins. The odds returned\n"
             "are those of the chosen chip value, as odds() gives them (also when it is not\n"
             "eligible, which happens only when no eligible one has a chance).\n"
             "An empty base_units raises ValueError. Every chip value is checked and priced\n"
             "before any is solved (a refusal comes first); the solves run side by side on\n"
             "the machine's cores (DIDIRED_ODDS_THREADS, see cost()), the answer the same on any\n"
             "number of them.");

PyDoc_STRVAR(ineligibility_doc,
             "ineligibility(base_unit, initial_balance, goal, max_loss)\n"
             "--\n\n"
             "Why the strategy's search would not estimate this chip value: None when it\n"
             "would, otherwise the name of the first setting the base unit exceeds, tested in\n"
             "the search's order with Python's <=: \"goal\", \"initial_balance\" or \"max_loss\".");

// The fractions are written out here as text, apart from the constants behind OUTCOME_CHANCES;
// they share the denominator 37 and add up to 1.
PyDoc_STRVAR(module_doc,
             "Exact odds of the Didired roulette strategy, without simulating.\n\n"
             "The strategy is a finite chain over (balance in cents, progression step, ...) with\n"
             "the fixed chances 6/37 (number hit), 12/37 (six-line hit) and 19/37 (miss); this\n"
             "module solves it, with the run's own double arithmetic, for the chances of the\n"
             "run's outcomes and its expected bets, stake and gain. odds() answers one setting;\n"
             "best_base_unit() picks the best of a table's chip values; cost() tells what\n"
             "odds() would cost; ineligibility() tells whether the search estimates a chip\n"
             "value; distribution() gives the spread of a run's final balance and length;\n"
             "loss_limit_for() the least loss limit whose chance of the goal reaches a target.\n\n"
             "The game and the build settings are the module's attributes: WHEEL_SIZE,\n"
             "STRAIGHT_UP_NUMBERS, SIX_LINES, OUTCOME_CHANCES, FIRST_STAKE_UNITS, PROGRESSIONS,\n"
             "OUTCOMES, EXCLUDED_SITE_KEY, EXCLUDED_SITE_NAME and SENDER_ADDRESS.");

// The entry points take three parameters while PyCFunction has two; METH_KEYWORDS makes the
// interpreter call them with all three, so the flag must stay with the cast. Going through void
// (*)() avoids the compiler's warning about unlike function types. The null row ends the table.
PyMethodDef methods[] = {
    {"odds", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(&odds_operation)),
     METH_VARARGS | METH_KEYWORDS, odds_doc},
    {"cost", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(&cost_operation)),
     METH_VARARGS | METH_KEYWORDS, cost_doc},
    {"best_base_unit", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(&best_base_unit_operation)),
     METH_VARARGS | METH_KEYWORDS, best_base_unit_doc},
    {"ineligibility", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(&ineligibility_operation)),
     METH_VARARGS | METH_KEYWORDS, ineligibility_doc},
    {"distribution", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(&distribution_operation)),
     METH_VARARGS | METH_KEYWORDS, distribution_doc},
    {"loss_limit_for", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(&loss_limit_for_operation)),
     METH_VARARGS | METH_KEYWORDS, loss_limit_for_doc},
    {nullptr, nullptr, 0, nullptr},
};

// What the process keeps alive for didired_odds: nothing. Its attributes
// are made for each module object and every str it uses is made per call
// (no "..."_name, whose interned strs are kept for the process), so each
// interpreter may load it, each with its own GIL.
PyModuleDef_Slot slots[] = {
    {Py_mod_exec, reinterpret_cast<void*>(&add_game_attributes)},
    {Py_mod_multiple_interpreters, Py_MOD_PER_INTERPRETER_GIL_SUPPORTED},
    {0, nullptr},
};

// Needs static storage, because the interpreter keeps the pointer after the import. With no
// per-module state there is nothing for the three hooks at the end to visit or free.
PyModuleDef definition = {
    PyModuleDef_HEAD_INIT,
    "didired_odds",  // m_name
    module_doc,      // m_doc
    0,               // m_size: no per-module state
    methods,         // m_methods
    slots,           // m_slots: multi-phase initialisation
    nullptr,         // m_traverse
    nullptr,         // m_clear
    nullptr,         // m_free
};

}  // namespace
}  // namespace didired::odds

// Returns the definition and not a finished module: the interpreter then creates the module and
// runs the execution slot. The import system looks this symbol up by name, so it must match the
// module's name after PyInit_.
PyMODINIT_FUNC PyInit_didired_odds() { return PyModuleDef_Init(&didired::odds::definition); }
