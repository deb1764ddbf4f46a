// Placing the bet of one pass on the table through the host: the full
// placement (5/16 of the stake on each six-line, 1/16 on each number), and
// the Martingale placement after a miss (repeat, double, then one more base
// unit on each six-line). Amounts are never clicked directly: the host
// breaks each into chips (find_best_combination), and every chip is one
// click followed by a pause of 0.01 seconds.
#include "../../host/rotaplay.hpp"
#include "game/wheel.hpp"
#include "run.hpp"

#include <span>

namespace didired::live {

using frame::literals::operator""_name;

namespace {

// `for base_unit_1, count in item` unpacks exactly two values, with the
// interpreter's own errors for anything else.
std::pair<Ref, Ref> unpack_pair(PyObject* item) {
    if (PyTuple_CheckExact(item) && PyTuple_GET_SIZE(item) == 2)
        return {Ref::borrow(PyTuple_GET_ITEM(item, 0)), Ref::borrow(PyTuple_GET_ITEM(item, 1))};
    if (Py_TYPE(item)->tp_iter == nullptr && !PySequence_Check(item)) {
        frame::raise(PyExc_TypeError, "cannot unpack non-iterable %.200s object", Py_TYPE(item)->tp_name);
    }
    Ref values = Ref::steal(PyObject_GetIter(item));
    Ref first = Ref::steal_or_empty(PyIter_Next(values.get()));
    Ref second = first ? Ref::steal_or_empty(PyIter_Next(values.get())) : Ref();
    if (!second) {
        frame::raise(PyExc_ValueError, "not enough values to unpack (expected 2, got %d)", first ? 1 : 0);
    }
    if (Ref::steal_or_empty(PyIter_Next(values.get()))) {
        frame::raise(PyExc_ValueError, "too many values to unpack (expected 2)");
    }
    return {std::move(first), std::move(second)};
}

struct Walk {
    int walk, select, count, click, pause;
};

// For every chip value of the breakdown, in the mapping's own order: select
// the chip, then for each position click `count` chips onto it.
//
//     for base_unit_1, count in unit_counts_dict.items():
//         Rotaplay.click_at_base_unit(casino, table, currency, base_unit_1, balance, initial_balance, version)
//         for position in positions:
//             for i in range(count):
//                 click(position); time.sleep(0.01)
template <class Click>
void walk_breakdown(Frame& frame, Run& run, PyObject* unit_counts_dict, const Walk& at, std::span<const int> positions,
                    int position_line, Click&& click) {
    const Arguments& a = run.args;
    frame.line = at.walk;
    Ref items = frame::call_method(unit_counts_dict, "items"_name);
    Ref walk = Ref::steal(PyObject_GetIter(items.get()));
    Ref chip_pause = frame::floating(0.01);
    for (;;) {
        frame.line = at.walk;
        Ref item = Ref::steal_or_empty(PyIter_Next(walk.get()));
        if (!item) break;
        auto [base_unit_1, count] = unpack_pair(item.get());
        frame.line = at.select;
        host::click_at_base_unit(frame, a.casino, a.table, a.currency, base_unit_1.get(), run.balance.get(),
                                 a.initial_balance, a.version);
        for (int position : positions) {
            frame.line = position_line;
            Ref target = frame::integer(position);
            frame.line = at.count;
            Ref range_type = frame.global("range"_name);
            Ref clicks = Ref::steal(PyObject_GetIter(frame::call(range_type.get(), count.get()).get()));
            for (;;) {
                frame.line = at.count;
                Ref i = Ref::steal_or_empty(PyIter_Next(clicks.get()));
                if (!i) break;
                frame.line = at.click;
                click(target.get());
                frame.line = at.pause;
                py::pause(frame, chip_pause.get());
            }
        }
    }
}

// find_best_combination(casino, table, currency, amount, version)
Ref breakdown(Frame& frame, Run& run, PyObject* amount) {
    const Arguments& a = run.args;
    return host::find_best_combination(frame, a.casino, a.table, a.currency, amount, a.version);
}

constexpr int first_six[] = {first_six_line};
constexpr int second_six[] = {second_six_line};

// One base unit more on each six-line, or 5/16 of the stake on each: the
// same breakdown walked twice, for six-line 4 and then six-line 8.
void place_on_six_lines(Frame& frame, Run& run, PyObject* unit_counts_dict, const Walk& first, const Walk& second) {
    const Arguments& a = run.args;
    auto on_six = [&](PyObject* six) { host::click_on_six(frame, a.casino, a.table, six); };
    walk_breakdown(frame, run, unit_counts_dict, first, first_six, first.count, on_six);
    walk_breakdown(frame, run, unit_counts_dict, second, second_six, second.count, on_six);
}

// `at`: the placement's group of lines (line::full_at_first_step or
// line::full_under_fibonacci), the same names in both.
template <class Lines>
void place_full(Frame& frame, Run& run, const Lines& at) {
    const Arguments& a = run.args;
    frame.line = at.breakdown;
    Ref six_line_amount = run.money.round2(
        run.money.sixteenth(py::mul(run.bet_amount.get(), frame::integer(units_per_six_line).get())));
    Ref unit_counts_dict = breakdown(frame, run, six_line_amount.get());
    place_on_six_lines(frame, run, unit_counts_dict.get(), Walk{at.walk, at.select, at.count, at.click, at.pause},
                       Walk{at.walk_again, at.select_again, at.count_again, at.click_again, at.pause_again});

    frame.line = at.numbers_breakdown;
    Ref number_amount = run.money.round2(run.money.sixteenth(run.bet_amount));
    unit_counts_dict = breakdown(frame, run, number_amount.get());
    walk_breakdown(frame, run, unit_counts_dict.get(),
                   Walk{at.numbers_walk, at.numbers_select, at.numbers_count, at.numbers_click, at.numbers_pause},
                   straight_up_numbers, at.number,
                   [&](PyObject* number) { host::click_on_number(frame, a.casino, a.table, number); });
}

void place_martingale(Frame& frame, Run& run) {
    const Arguments& a = run.args;
    Ref half_second = frame::floating(0.5);
    frame.line = line::repeat;
    host::click_at_repeat(frame, a.casino, a.table, a.initial_balance, a.version);
    frame.line = line::repeat_pause;
    py::pause(frame, half_second.get());
    frame.line = line::double_bet;
    host::click_at_double(frame, a.casino, a.table, a.initial_balance, a.version);
    frame.line = line::double_pause;
    py::pause(frame, half_second.get());

    frame.line = line::unit_breakdown;
    Ref unit = run.money.round2(a.base_unit);
    Ref unit_counts_dict = breakdown(frame, run, unit.get());
    place_on_six_lines(frame, run, unit_counts_dict.get(),
                       Walk{line::unit_walk, line::unit_select, line::unit_count, line::unit_click, line::unit_pause},
                       Walk{line::unit_walk_again, line::unit_select_again, line::unit_count_again,
                            line::unit_click_again, line::unit_pause_again});
}

}  // namespace

void place_bet(Frame& frame, Run& run) {
    if (run.counter == 0) {
        place_full(frame, run, line::full_at_first_step);
        return;
    }
    switch (run.settings.progression) {
    case Progression::martingale:
        frame.line = line::martingale_placement;
        place_martingale(frame, run);
        break;
    case Progression::fibonacci:
        frame.line = line::fibonacci_placement;
        place_full(frame, run, line::full_under_fibonacci);
        break;
    }
}

}  // namespace didired::live
