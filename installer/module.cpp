// The module Panelgraft: what it binds while loading, its operation table,
// and the install run that follows.
#include "../frame/module_frame.hpp"
#include "operations.hpp"

namespace panelgraft {
namespace {

constexpr frame::BoundImport bound_imports[] = {
    {"os", "os", nullptr, 1},
    {"sys", "sys", nullptr, 2},
};

PyMethodDef operation_table[] = {
    frame::bound_operation<add_code_after_line_info, add_code_after_line>(),
    frame::bound_operation<add_code_after_two_lines_info, add_code_after_two_lines>(),
    frame::bound_operation<add_code_after_three_lines_info, add_code_after_three_lines>(),
};

const frame::ModuleDescription description{module_name, bound_imports, operation_table, install};
frame::LoadRecord load_record;

PyObject* create(PyObject* spec, PyModuleDef*) { return frame::create_module(description, load_record, spec); }
int exec(PyObject* module) { return frame::exec_module(description, load_record, module); }

PyModuleDef_Slot slots[] = {
    {Py_mod_create, reinterpret_cast<void*>(&create)},
    {Py_mod_exec, reinterpret_cast<void*>(&exec)},
    {0, nullptr},
};

PyModuleDef definition = {PyModuleDef_HEAD_INIT, module_name, nullptr, 0, nullptr, slots, nullptr, nullptr, nullptr};

}  // namespace
}  // namespace panelgraft

PyMODINIT_FUNC PyInit_Panelgraft() { return PyModuleDef_Init(&panelgraft::definition); }
