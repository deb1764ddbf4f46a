// A with statement, evaluated as the interpreter evaluates it.
#pragma once

#include "handled_exception.hpp"
#include "operation.hpp"

namespace frame {

using literals::operator""_name;

// An attribute of the type itself, along its method resolution order, as
// the interpreter's lookup of a special method finds it; empty when none.
inline Ref type_lookup(PyTypeObject* type, PyObject* name) {
#if PY_VERSION_HEX >= 0x030C0000 && PY_VERSION_HEX < 0x030D0000
    // Private API, but in 3.12 the interpreter's own lookup (through its
    // method cache), returning a borrowed reference and setting no error;
    // other versions may change it, so they take the public walk below.
    return Ref::borrow(_PyType_Lookup(type, name));
#else
    // Held: comparing keys may run Python code, which may give the type a new order.
    Ref mro = Ref::borrow(type->tp_mro);
    if (!mro || !PyTuple_Check(mro.get())) return Ref();
    for (Py_ssize_t i = 0; i < PyTuple_GET_SIZE(mro.get()); ++i) {
        PyObject* base = PyTuple_GET_ITEM(mro.get(), i);
        if (!PyType_Check(base)) continue;
        Ref dict = Ref::steal(PyType_GetDict(reinterpret_cast<PyTypeObject*>(base)));
        if (Ref found = Ref::steal_or_empty(Py_XNewRef(PyDict_GetItemWithError(dict.get(), name)))) return found;
    }
    return Ref();
#endif
}

// A special method as the interpreter finds it for a statement: on the type,
// bound to the object; empty when the type has none.
inline Ref lookup_special(PyObject* object, const Name& name) {
    Ref held = type_lookup(Py_TYPE(object), name.get());  // owned: the type may drop it while the descriptor runs
    if (!held) return Ref();
    PyObject* found = held.get();
    descrgetfunc get = Py_TYPE(found)->tp_descr_get;
    if (!get) return held;
    return Ref::steal_or_empty(get(held.get(), object, reinterpret_cast<PyObject*>(Py_TYPE(object))));
}

// `with manager as value: return body(value)`, with the context manager
// protocol of the with statement: __enter__ and __exit__ from the type, the
// exit called with the error being handled, and a true answer swallowing it
// (the function then returns None).
template <class Body>
Ref with_statement(Frame& frame, PyObject* manager, int with_line, int body_line, Body&& body) {
    Ref enter = lookup_special(manager, "__enter__"_name);
    if (!enter) {
        raise(PyExc_TypeError, "'%.200s' object does not support the context manager protocol",
                     Py_TYPE(manager)->tp_name);
    }
    Ref exit = lookup_special(manager, "__exit__"_name);
    if (!exit) {
        raise(PyExc_TypeError,
                     "'%.200s' object does not support the context manager protocol (missed __exit__ method)",
                     Py_TYPE(manager)->tp_name);
    }
    Ref value = call(enter.get());

    Ref result;
    try {
        frame.line = body_line;
        result = body(value.get());
    } catch (PyError& error) {
        // The exit sees the error as it stands in the interpreter: already
        // carrying this frame's entry at the failing line. That entry goes
        // again when the error is let go, since the frame adds it on the way out.
        frame.line = with_line;
        PyObject* exception = error.exception();
        Ref traceback_before = Ref::steal_or_empty(PyException_GetTraceback(exception));
        error.add_traceback_entry(frame.info().traceback_name, frame.info().file, body_line, frame.globals());
        exception = error.exception();
        bool swallow;
        {
            Handling handling(exception);
            Ref traceback = Ref::steal_or_empty(PyException_GetTraceback(exception));
            Ref answer = call(exit.get(), reinterpret_cast<PyObject*>(Py_TYPE(exception)), exception,
                                     traceback ? traceback.get() : Py_None);
            swallow = truth(answer.get());
        }
        if (swallow) return Ref::borrow(Py_None);
        PyException_SetTraceback(exception, traceback_before ? traceback_before.get() : Py_None);
        frame.line = body_line;
        throw;
    }
    frame.line = with_line;
    call(exit.get(), Py_None, Py_None, Py_None);
    return result;
}

}  // namespace frame
