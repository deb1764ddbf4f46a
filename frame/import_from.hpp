// `from module import name` as the interpreter's own statement does it.
#pragma once

#include "ref.hpp"

namespace frame {

// The value that `from <module's name> import <name>` binds, given the
// imported `module`: its attribute, else the submodule "<module>.<name>" of
// sys.modules, else the interpreter's ImportError "cannot import name ...",
// with its name, path and name_from.
Ref import_from(PyObject* module, const char* name);

}  // namespace frame
