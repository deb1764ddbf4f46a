// An exported operation: a plain built-in function of the module whose body
// runs in a frame of its own. Errors leave the body as PyError, gain the
// frame's traceback entry, and become the Python exception at the boundary;
// no C++ exception crosses into the interpreter.
#pragma once

#include "arguments.hpp"
#include "ref.hpp"

#include <new>
#include <span>

namespace frame {

struct OperationInfo {
    const char* name;            // the function's name, e.g. "Didired_Simulator"
    const char* traceback_name;  // its traceback entry, e.g. "Didired.Didired_Simulator"
    const char* file;            // the source named in tracebacks, e.g. "Didired"
    int start_line;              // the line of argument errors
    std::span<const char* const> parameters;
    int body_line;               // the line of the body's first statement
    // "name($module, a, b)\n--\n\n": the text signature that inspect.signature
    // and help() read, and nothing after it, so that __doc__ stays None.
    const char* text_signature;
};

// A module-level name as a statement of the module whose namespace is
// `globals` sees it: the namespace first, then the builtins; NameError when
// neither has it.
Ref lookup_global(PyObject* globals, const Name& name);

// One running operation: its module and the line of the statement now executing.
class Frame {
public:
    Frame(PyObject* module, const OperationInfo& info) noexcept : module_(module), info_(info), line(info.start_line) {}

    PyObject* module() const noexcept { return module_; }
    PyObject* globals() const noexcept { return PyModule_GetDict(module_); }
    const OperationInfo& info() const noexcept { return info_; }

    // A name as the operation's Python statement would see it: the module's
    // namespace first, then the builtins; NameError when neither has it.
    //
    // Every name the module binds at load (time, random, Rotaplay, ...) is
    // looked up here at each use and never kept between calls, not even as
    // a pointer cached at load: a caller or a test may replace Didired.time
    // or Didired.Rotaplay, and the next statement must see the replacement,
    // as Python code would. Only the name's str is made once (Name).
    Ref global(const Name& name) const { return lookup_global(globals(), name); }

    // Runs `body`; an error that leaves it gains this frame's traceback entry.
    template <class Body>
    auto run(Body&& body) -> decltype(body(*this)) {
        try {
            return body(*this);
        } catch (PyError& error) {
            error.add_traceback_entry(info_.traceback_name, info_.file, line, globals());
            throw;
        } catch (const std::bad_alloc&) {
            PyErr_NoMemory();
            PyError error;
            error.add_traceback_entry(info_.traceback_name, info_.file, line, globals());
            throw error;
        }
    }

private:
    PyObject* module_;
    const OperationInfo& info_;

public:
    int line;  // set by the body before each statement that can fail
};

using OperationBody = Ref (*)(Frame&, PyObject* const* arguments);

// Turns whatever leaves `work` into a Python result or a set exception;
// only the forced unwind of a thread that the interpreter ends passes (see
// thread_exit.hpp), which is why the entry points are not noexcept.
template <class Work>
PyObject* at_boundary(Work&& work) {
    try {
        return work().release();
    } catch (PyError& error) {
        error.restore();
    } catch (const std::bad_alloc&) {
        PyErr_NoMemory();
    } catch (...) {
        pass_thread_exit();
        PyErr_SetString(PyExc_SystemError, "internal error in an extension operation");
    }
    return nullptr;
}

// Entry point of an operation bound by position or keyword (METH_FASTCALL | METH_KEYWORDS).
template <const OperationInfo& info, OperationBody body>
PyObject* bound_entry(PyObject* module, PyObject* const* args, Py_ssize_t nargsf, PyObject* kwnames) {
    return at_boundary([&] {
        Frame frame(module, info);
        return frame.run([&](Frame& self) {
            static_assert(info.parameters.size() <= most_parameters);
            PyObject* bound[most_parameters];
            bind_arguments(info.name, info.parameters, args, static_cast<size_t>(nargsf), kwnames, bound);
            self.line = info.body_line;
            return body(self, bound);
        });
    });
}

// Entry point of an operation of exactly one positional argument (METH_O):
// the interpreter itself refuses any other call.
template <const OperationInfo& info, OperationBody body>
PyObject* single_entry(PyObject* module, PyObject* argument) {
    return at_boundary([&] {
        Frame frame(module, info);
        frame.line = info.body_line;
        return frame.run([&](Frame& self) { return body(self, &argument); });
    });
}

template <const OperationInfo& info, OperationBody body>
constexpr PyMethodDef bound_operation() {
    return {info.name, reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(&bound_entry<info, body>)),
            METH_FASTCALL | METH_KEYWORDS, info.text_signature};
}

template <const OperationInfo& info, OperationBody body>
constexpr PyMethodDef single_operation() {
    return {info.name, reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(&single_entry<info, body>)), METH_O,
            info.text_signature};
}

}  // namespace frame
