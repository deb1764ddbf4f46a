// Owned references to Python objects, and the one C++ exception type that
// carries a Python error from where it was raised to the operation boundary.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include "thread_exit.hpp"

#include <algorithm>
#include <cstdarg>
#include <cstddef>
#include <string_view>
#include <utility>

namespace frame {

// A Python exception in flight through C++ code. It takes the exception out
// of the interpreter's error indicator when thrown, so that destructors and
// clean-up code that run while it unwinds may call into Python safely, and
// puts it back with restore() at the boundary.
class PyError {
public:
    // Takes the error that is set now; a missing one becomes a SystemError,
    // so that a faulty caller can never make an operation fail silently.
    PyError() noexcept {
        if (!PyErr_Occurred())
            PyErr_SetString(PyExc_SystemError, "error return without exception set");
        exception_ = PyErr_GetRaisedException();
    }
    PyError(PyError&& other) noexcept : exception_(std::exchange(other.exception_, nullptr)) {}
    PyError(const PyError&) = delete;
    PyError& operator=(const PyError&) = delete;
    PyError& operator=(PyError&&) = delete;
    ~PyError() {
        if (holds_interpreter()) Py_XDECREF(exception_);
    }

    // Puts the exception back as the interpreter's current error.
    void restore() noexcept { PyErr_SetRaisedException(std::exchange(exception_, nullptr)); }

    // Adds a traceback entry for a frame of this module's own (made in traceback.cpp).
    void add_traceback_entry(const char* function, const char* file, int line, PyObject* globals) noexcept;

    PyObject* exception() const noexcept { return exception_; }

private:
    PyObject* exception_ = nullptr;
};

[[noreturn]] inline void throw_error() { throw PyError(); }

// Sets a new exception of `type`, formatted as PyErr_Format does, and throws it.
[[noreturn]] inline void raise(PyObject* type, const char* format, ...) {
    va_list values;
    va_start(values, format);
    PyErr_FormatV(type, format, values);
    va_end(values);
    throw_error();
}

// An owned (strong) reference; null only when default-constructed or moved from.
class Ref {
public:
    Ref() noexcept = default;
    Ref(const Ref& other) noexcept : object_(Py_XNewRef(other.object_)) {}
    Ref(Ref&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
    Ref& operator=(Ref other) noexcept {
        std::swap(object_, other.object_);
        return *this;
    }
    ~Ref() {
        if (object_ && holds_interpreter()) Py_DECREF(object_);
    }

    // Takes over a new reference returned by the C API; null means an error is set.
    static Ref steal(PyObject* object) {
        if (!object) throw_error();
        return Ref(object);
    }
    // Like steal, for calls where null without an error means "nothing"
    // (PyIter_Next at the end of the iteration).
    static Ref steal_or_empty(PyObject* object) {
        if (!object && PyErr_Occurred()) throw_error();
        return Ref(object);
    }
    // Takes a reference of its own to a borrowed object.
    static Ref borrow(PyObject* object) noexcept { return Ref(Py_XNewRef(object)); }

    PyObject* get() const noexcept { return object_; }
    PyObject* release() noexcept { return std::exchange(object_, nullptr); }
    explicit operator bool() const noexcept { return object_ != nullptr; }

private:
    explicit Ref(PyObject* object) noexcept : object_(object) {}
    PyObject* object_ = nullptr;
};

// Results of C API calls that report an error by returning -1.
inline int check(int status) {
    if (status == -1 && PyErr_Occurred()) throw_error();
    return status;
}

// Python's truth test.
inline bool truth(PyObject* object) { return check(PyObject_IsTrue(object)) == 1; }

// a <op> b, then the truth of the result, as `if a < b:` evaluates it.
inline bool compare(PyObject* a, PyObject* b, int op) {
    Ref result = Ref::steal(PyObject_RichCompare(a, b, op));
    return truth(result.get());
}

inline Ref text(const char* utf8) { return Ref::steal(PyUnicode_FromString(utf8)); }
// A text of a generated table (lines::texts), which may hold a NUL.
inline Ref text(std::string_view utf8) {
    return Ref::steal(PyUnicode_FromStringAndSize(utf8.data(), static_cast<Py_ssize_t>(utf8.size())));
}
inline Ref integer(long long value) { return Ref::steal(PyLong_FromLongLong(value)); }
inline Ref floating(double value) { return Ref::steal(PyFloat_FromDouble(value)); }

// A name for lookups, attribute access, method calls and keywords: an
// interned str made on first use and kept for the life of the process, so a
// call pays for neither a new string nor its hash (sound by the rule of
// process_state.hpp; a module that may load into several interpreters, as
// didired_odds does, uses none). Written "name"_name, which makes one Name
// per distinct text.
class Name {
public:
    constexpr explicit Name(const char* text) noexcept : text_(text) {}
    Name(const Name&) = delete;
    Name& operator=(const Name&) = delete;

    const char* text() const noexcept { return text_; }
    // The str, borrowed; throws PyError when it cannot be made.
    PyObject* get() const {
        if (!object_) object_ = Ref::steal(PyUnicode_InternFromString(text_));
        return object_.get();
    }
    // The tuple (name,), the keyword names of a call with this one keyword.
    PyObject* as_keywords() const {
        if (!keywords_) keywords_ = Ref::steal(PyTuple_Pack(1, get()));
        return keywords_.get();
    }

private:
    const char* text_;
    mutable Ref object_;
    mutable Ref keywords_;
};

// The text of a "..."_name literal, as a template argument.
template <std::size_t size>
struct NameText {
    constexpr NameText(const char (&text)[size]) noexcept { std::copy_n(text, size, chars); }
    char chars[size];
};

inline namespace literals {
template <NameText text>
const Name& operator""_name() noexcept {
    static constinit Name name(text.chars);
    return name;
}
}  // namespace literals

// dict[name], or empty when the dict has no such key. Errors of hashing or
// comparing keys propagate (PyDict_GetItemString would swallow them).
inline Ref dict_item(PyObject* dict, const Name& name) {
    return Ref::steal_or_empty(Py_XNewRef(PyDict_GetItemWithError(dict, name.get())));
}

inline Ref attribute(PyObject* object, const Name& name) { return Ref::steal(PyObject_GetAttr(object, name.get())); }
// An attribute whose name is only known at run time: the name is made afresh.
inline Ref attribute(PyObject* object, const char* name) {
    return Ref::steal(PyObject_GetAttrString(object, name));
}

// Calls a Python callable with positional arguments only.
template <class... Args>
Ref call(PyObject* callable, Args... args) {
    PyObject* argv[] = {nullptr, static_cast<PyObject*>(args)...};
    return Ref::steal(PyObject_Vectorcall(callable, argv + 1, sizeof...(Args) | PY_VECTORCALL_ARGUMENTS_OFFSET, nullptr));
}

// callable(positional..., keyword=value): one keyword argument after the positional ones.
template <class... Args>
Ref call_with_keyword(PyObject* callable, const Name& keyword, PyObject* value, Args... positional) {
    PyObject* names = keyword.as_keywords();
    PyObject* argv[] = {nullptr, static_cast<PyObject*>(positional)..., value};
    return Ref::steal(
        PyObject_Vectorcall(callable, argv + 1, sizeof...(Args) | PY_VECTORCALL_ARGUMENTS_OFFSET, names));
}

// object.name(args...): the method looked up on the object and called, as a
// method call in Python code loads and calls it.
template <class... Args>
Ref call_method(PyObject* object, const Name& name, Args... args) {
    PyObject* argv[] = {object, static_cast<PyObject*>(args)...};
    return Ref::steal(PyObject_VectorcallMethod(name.get(), argv, 1 + sizeof...(Args), nullptr));
}

}  // namespace frame
