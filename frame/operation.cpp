#include "operation.hpp"

namespace frame {

Ref lookup_global(PyObject* globals, const Name& name) {
    if (Ref found = dict_item(globals, name)) return found;
    if (PyObject* builtins = PyEval_GetBuiltins()) {
        if (Ref found = dict_item(builtins, name)) return found;
    }
    raise(PyExc_NameError, "name '%s' is not defined", name.text());
}

Ref Frame::global(const char* name) const {
    Ref key = text(name);
    if (PyObject* found = PyDict_GetItemWithError(globals(), key.get())) return Ref::borrow(found);
    if (PyErr_Occurred()) throw_error();
    if (PyObject* builtins = PyEval_GetBuiltins()) {
        if (PyObject* found = PyDict_GetItemWithError(builtins, key.get())) return Ref::borrow(found);
        if (PyErr_Occurred()) throw_error();
    }
    raise(PyExc_NameError, "name '%s' is not defined", name);
}

}  // namespace frame
