// The three editing operations of Panelgraft and its install run. Their
// names, parameters, lines and the method table come from the statement file
// installer/statement/Panelgraft.py, through the tables written from it at
// build time (panelgraft_lines.hpp, panelgraft_operations.hpp); the bodies
// are in line_editing.cpp.
#pragma once

#include "../frame/module_frame.hpp"
#include "../frame/operation.hpp"
#include "panelgraft_lines.hpp"
#include "panelgraft_operations.hpp"

namespace panelgraft {

using frame::Frame;
using frame::OperationInfo;
using frame::Ref;

// The install run, carried out once the module's names are bound (install_run.cpp).
void install(PyObject* module, int& line);

}  // namespace panelgraft
