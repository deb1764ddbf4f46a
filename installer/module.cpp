// The module Panelgraft: what it binds while loading, its operation table,
// and the install run that follows.
#include "../frame/module_frame.hpp"
#include "operations.hpp"

namespace panelgraft {
namespace {

constexpr frame::BoundImport bound_imports[] = {
    {"os", "os", nullptr, lines::bound::os},
    {"sys", "sys", nullptr, lines::bound::sys},
};

PyMethodDef operation_table[] = {
    frame::bound_operation<add_code_after_line_info, add_code_after_line>(),
    frame::bound_operation<add_code_after_two_lines_info, add_code_after_two_lines>(),
    frame::bound_operation<add_code_after_three_lines_info, add_code_after_three_lines>(),
};

const frame::ModuleDescription description{module_name, bound_imports, operation_table, install};
}  // namespace
}  // namespace panelgraft

PyMODINIT_FUNC PyInit_Panelgraft() { return frame::ExtensionModule<panelgraft::description>::init(); }
