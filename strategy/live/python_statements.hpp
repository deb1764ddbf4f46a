// Pieces of Python statements that the operations evaluate the way the
// interpreter does: method calls, and the state of an except clause.
#pragma once

#include "../../frame/ref.hpp"

namespace didired::statements {

using frame::Ref;

using frame::call_method;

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
        if (!frame::holds_interpreter()) return;  // the thread is being ended
        PyErr_SetHandledException(previous_);
        Py_XDECREF(previous_);
    }

private:
    PyObject* previous_;
};

}  // namespace didired::statements
