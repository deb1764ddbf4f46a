// read_data_from_file and process_data: the strategy's saved form data.
#include "operations.hpp"

namespace didired {

Ref read_data_from_file(Frame&, PyObject* const*) {
    PyErr_SetString(PyExc_NotImplementedError, "read_data_from_file is not available in this build");
    frame::throw_error();
}

Ref process_data(Frame&, PyObject* const*) {
    PyErr_SetString(PyExc_NotImplementedError, "process_data is not available in this build");
    frame::throw_error();
}

}  // namespace didired
