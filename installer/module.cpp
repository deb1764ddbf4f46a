// The module Panelgraft: the names it binds while loading and its operation
// table (both written from its statement file), then the install run.
#include "operations.hpp"

namespace panelgraft {
namespace {
const frame::ModuleDescription description{module_name, bound_imports, method_table, install};
}  // namespace
}  // namespace panelgraft

PyMODINIT_FUNC PyInit_Panelgraft() { return frame::ExtensionModule<panelgraft::description>::init(); }
