// Small conveniences for calling into the interpreter the way the module's
// Python statements would: methods by name, text formatting, print, and the
// closing of a file object after its use, as a `with` block closes it.
#pragma once

#include "../frame/operation.hpp"

namespace panelgraft {

using frame::literals::operator""_name;

using frame::Ref;

using frame::call_method;

// The standard module `name`, for the file machinery beyond the statements
// (which use the module's own bound names).
inline Ref import_module(const frame::Name& name) { return Ref::steal(PyImport_Import(name.get())); }

// f"{value}": the value's own formatting with an empty format.
inline Ref formatted(PyObject* value) { return Ref::steal(PyObject_Format(value, nullptr)); }

inline Ref concat(PyObject* left, PyObject* right) { return Ref::steal(PyUnicode_Concat(left, right)); }

// Whether a caught error is of the interpreter's Exception family (not
// KeyboardInterrupt, SystemExit or another direct BaseException).
inline bool is_exception_family(const frame::PyError& error) {
    return PyErr_GivenExceptionMatches(error.exception(), PyExc_Exception) != 0;
}

// Gives `raised`, an error raised while `handled` was being dealt with,
// `handled` as its context, as an except or finally block would.
inline void set_context(const frame::PyError& raised, const frame::PyError& handled) {
    if (raised.exception() != handled.exception())
        PyException_SetContext(raised.exception(), Py_NewRef(handled.exception()));
}

// Runs `body` with the file object `file` open, then closes it, as
// contextlib.closing does, for the files of the module's own machinery
// (a statement's `with` is frame::with_statement). When `body` fails the
// file is closed all the same; an error of that close wins, with the body's
// error as its context.
template <class Body>
Ref closing(PyObject* file, Body&& body) {
    Ref result;
    try {
        result = body();
    } catch (frame::PyError& error) {
        try {
            call_method(file, "close"_name);
        } catch (frame::PyError& close_error) {
            set_context(close_error, error);
            throw;
        }
        throw;
    }
    call_method(file, "close"_name);
    return result;
}

}  // namespace panelgraft
