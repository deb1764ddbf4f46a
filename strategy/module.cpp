// The module Didired: what it binds while loading, and its operation table.
#include "../frame/module_frame.hpp"
#include "operations.hpp"
#include "simulation/spin_sources.hpp"

namespace didired {
namespace {

constexpr frame::BoundImport bound_imports[] = {
    {"Rotaplay", "Rotaplay", nullptr, lines::bound::Rotaplay},
    {"time", "time", nullptr, lines::bound::time},
    {"datetime", "datetime", "datetime", lines::bound::datetime},
    {"os", "os", nullptr, lines::bound::os},
    {"tk", "tkinter", nullptr, lines::bound::tk},
    {"messagebox", "tkinter", "messagebox", lines::bound::messagebox},
    {"json", "json", nullptr, lines::bound::json},
    {"Live_Graph", "Live_Graph", nullptr, lines::bound::Live_Graph},
    {"random", "random", nullptr, lines::bound::random},
};

PyMethodDef operation_table[] = {
    frame::single_operation<read_data_from_file_info, read_data_from_file>(),
    frame::single_operation<process_data_info, process_data>(),
    frame::bound_operation<scan_n_numbers_info, scan_n_numbers>(),
    frame::bound_operation<strategy_info, didired_strategy>(),
    frame::bound_operation<simulator_info, didired_simulator>(),
    frame::bound_operation<percentage_info, didired_percentage>(),
    frame::bound_operation<optimal_info, didired_optimal_base_unit>(),
};

void after_binding(PyObject* module, int& line) {
    line = lines::bound::random;
    using frame::literals::operator""_name;
    frame::Ref random_module = frame::dict_item(PyModule_GetDict(module), "random"_name);
    if (random_module) remember_standard_generator(random_module.get());
}

const frame::ModuleDescription description{module_name, bound_imports, operation_table, after_binding};
}  // namespace

bool is_own_operation(PyObject* function, PyObject* module, PyCFunction entry) {
    return PyCFunction_Check(function) && PyCFunction_GET_FUNCTION(function) == entry &&
           PyCFunction_GET_SELF(function) == module;
}

}  // namespace didired

PyMODINIT_FUNC PyInit_Didired() { return frame::ExtensionModule<didired::description>::init(); }
