// Operations whose bodies are still to come: bound with their argument
// binding, they refuse to run.
#include "operations.hpp"

namespace didired {
namespace {

[[noreturn]] Ref not_yet(const char* name) {
    PyErr_Format(PyExc_NotImplementedError, "%s is not available in this build", name);
    frame::throw_error();
}

}  // namespace

Ref read_data_from_file(Frame&, PyObject* const*) { not_yet("read_data_from_file"); }
Ref process_data(Frame&, PyObject* const*) { not_yet("process_data"); }
Ref scan_n_numbers(Frame&, PyObject* const*) { not_yet("scan_n_numbers"); }
Ref didired_strategy(Frame&, PyObject* const*) { not_yet("Didired_Strategy"); }

}  // namespace didired
