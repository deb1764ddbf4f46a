/*
 * Resolves names through two dict lookups: a missing key falls through to the next, a lookup error
 * is thrown.
 */
#include "operation.hpp"

namespace frame {

Ref lookup_global(PyObject* globals, const Name& name) {
    if (Ref found = dict_item(globals, name)) return found;
    if (PyObject* builtins = PyEval_GetBuiltins()) {
        if (Ref found = dict_item(builtins, name)) return found;
    }
    raise(PyExc_NameError, "name '%s' is not defined", name.text());
}

}  // namespace frame
