// Didired_Strategy: the live run at a casino table.
#include "operations.hpp"

namespace didired {

Ref didired_strategy(Frame&, PyObject* const*) {
    PyErr_SetString(PyExc_NotImplementedError, "Didired_Strategy is not available in this build");
    frame::throw_error();
}

}  // namespace didired
