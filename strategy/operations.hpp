// The seven operations of Didired. Their names, parameters, lines, the
// names bound at load and the method table come from the statement file
// strategy/statement/Didired.py, through the tables written from it at
// build time (didired_lines.hpp, didired_operations.hpp: info::<operation>,
// body::<operation>); each body is defined in the file of its own subject.
#pragma once

#include "../frame/module_frame.hpp"
#include "../frame/operation.hpp"
#include "didired_lines.hpp"
#include "didired_operations.hpp"

namespace didired {

using frame::Frame;
using frame::OperationInfo;
using frame::Ref;

// Whether `name` in the module's namespace is still the module's own
// operation `body`: then a caller inside the module may run it directly
// instead of calling through the interpreter.
bool is_own_operation(PyObject* function, PyObject* module, PyCFunction entry);

template <const OperationInfo& info, frame::OperationBody body>
PyCFunction bound_entry_of() {
    return reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(&frame::bound_entry<info, body>));
}

}  // namespace didired
