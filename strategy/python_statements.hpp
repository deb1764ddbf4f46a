// Pieces of Python statements that the operations evaluate the way the
// interpreter does: method calls, and the state of an except clause.
#pragma once

#include "../frame/ref.hpp"

namespace didired::statements {

using frame::Ref;

// object.name(args...): the method is looked up on the object and called,
// as a method call in Python code loads and calls it.
template <class... Args>
Ref call_method(PyObject* object, const char* name, Args... args) {
    Ref method_name = frame::text(name);
    PyObject* argv[] = {object, static_cast<PyObject*>(args)...};
    return Ref::steal(PyObject_VectorcallMethod(method_name.get(), argv, 1 + sizeof...(Args), nullptr));
}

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
        PyErr_SetHandledException(previous_);
        Py_XDECREF(previous_);
    }

private:
    PyObject* previous_;
};

}  // namespace didired::statements
