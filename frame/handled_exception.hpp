// The exception being handled, as inside an except clause.
#pragma once

#include "ref.hpp"

namespace frame {

// While it lives, `exception` is the exception being handled (what
// sys.exception() answers), as inside an except clause or a with
// statement's exit: an error raised meanwhile gets it as its __context__.
class Handling {
public:
    explicit Handling(PyObject* exception) noexcept : previous_(PyErr_GetHandledException()) {
        PyErr_SetHandledException(exception);
    }
    Handling(const Handling&) = delete;
    Handling& operator=(const Handling&) = delete;
    ~Handling() {
        if (!holds_interpreter()) return;  // the thread is being ended
        PyErr_SetHandledException(previous_);
        Py_XDECREF(previous_);
    }

private:
    PyObject* previous_;
};

}  // namespace frame
