#include "simulation.hpp"

#include "../model/cents_money.hpp"
#include "../model/py_money.hpp"
#include "simulated_run.hpp"

namespace didired {
namespace {

template <class Money, class Spins>
long play(Frame& caller, Money& money, Spins& spins, long runs, bool nested) {
    long reached = 0;
    for (long i = 0; i < runs; ++i) {
        bool yes;
        if (nested) {
            Frame run_frame(caller.module(), simulator_info);
            yes = run_frame.run([&](Frame& self) { return simulated_run_reaches_goal(money, spins, self.line); });
        } else {
            yes = simulated_run_reaches_goal(money, spins, caller.line);
        }
        reached += yes ? 1 : 0;
    }
    spins.finish();
    return reached;
}

template <class Money>
long with_spins(Frame& caller, Money& money, long runs, bool nested) {
    if (auto batched = BatchedSpins::for_module_random(caller)) return play(caller, money, *batched, runs, nested);
    CalledSpins called(caller);
    return play(caller, money, called, runs, nested);
}

// Numbers of types whose operators run no code of the caller's: with them
// the shared generator cannot be touched between two draws.
bool is_plain_number(PyObject* value) {
    static PyObject* fraction = nullptr;
    static PyObject* decimal = nullptr;
    static bool looked_up = false;
    if (!looked_up) {
        looked_up = true;
        auto type_of = [](const char* module, const char* name) -> PyObject* {
            PyObject* imported = PyImport_ImportModule(module);
            PyObject* type = imported ? PyObject_GetAttrString(imported, name) : nullptr;
            Py_XDECREF(imported);
            if (!type) PyErr_Clear();
            return type;
        };
        fraction = type_of("fractions", "Fraction");
        decimal = type_of("decimal", "Decimal");
    }
    PyObject* type = reinterpret_cast<PyObject*>(Py_TYPE(value));
    return PyLong_CheckExact(value) || PyBool_Check(value) || PyFloat_CheckExact(value) ||
           (fraction && type == fraction) || (decimal && type == decimal);
}

}  // namespace

long simulate_runs(Frame& caller, const RunArguments& a, long runs, bool nested) {
    if (auto exact = CentsMoney::for_arguments(a.base_unit, a.initial_balance, a.goal, a.max_loss))
        return with_spins(caller, *exact, runs, nested);
    PyMoney money(a.base_unit, a.initial_balance, a.goal, a.max_loss);
    if (is_plain_number(a.base_unit) && is_plain_number(a.initial_balance) && is_plain_number(a.goal) &&
        is_plain_number(a.max_loss))
        return with_spins(caller, money, runs, nested);
    CalledSpins called(caller);
    return play(caller, money, called, runs, nested);
}

}  // namespace didired
