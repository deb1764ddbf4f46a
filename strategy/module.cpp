// The module Didired: the names it binds while loading and its operation
// table (both written from its statement file), and what it remembers of
// the standard generator once they are bound.
#include "operations.hpp"
#include "process_state.hpp"
#include "simulation/spin_sources.hpp"

namespace didired {
namespace {

void after_binding(PyObject* module, int& line) {
    process_state();  // the draw kernels chosen, at load
    line = lines::bound::random;
    using frame::literals::operator""_name;
    frame::Ref random_module = frame::dict_item(PyModule_GetDict(module), "random"_name);
    if (random_module) remember_standard_generator(random_module.get());
}

const frame::ModuleDescription description{module_name, bound_imports, method_table, after_binding};
}  // namespace

bool is_own_operation(PyObject* function, PyObject* module, PyCFunction entry) {
    return PyCFunction_Check(function) && PyCFunction_GET_FUNCTION(function) == entry &&
           PyCFunction_GET_SELF(function) == module;
}

}  // namespace didired

PyMODINIT_FUNC PyInit_Didired() { return frame::ExtensionModule<didired::description>::init(); }
