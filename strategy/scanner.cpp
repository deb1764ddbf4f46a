// scan_n_numbers: waits at the table for a streak of misses.
#include "operations.hpp"

namespace didired {

Ref scan_n_numbers(Frame&, PyObject* const*) {
    PyErr_SetString(PyExc_NotImplementedError, "scan_n_numbers is not available in this build");
    frame::throw_error();
}

}  // namespace didired
