#include "import_from.hpp"

namespace frame {
namespace {

using literals::operator""_name;

// Whether the module's spec says it is still loading (a circular import), as
// the interpreter reads `__spec__._initializing`: any error counts as no.
bool is_initializing(PyObject* module) {
    PyObject* spec = PyObject_GetAttr(module, "__spec__"_name.get());
    if (!spec) {
        PyErr_Clear();
        return false;
    }
    Ref owned = Ref::steal(spec);
    PyObject* flag = PyObject_GetAttr(spec, "_initializing"_name.get());
    if (!flag) {
        PyErr_Clear();
        return false;
    }
    Ref owned_flag = Ref::steal(flag);
    const int initializing = PyObject_IsTrue(flag);
    if (initializing < 0) PyErr_Clear();
    return initializing > 0;
}

[[noreturn]] void cannot_import(PyObject* module, PyObject* package_name, PyObject* name) {
    PyObject* path = PyModule_GetFilenameObject(module);
    Ref owned_path = path ? Ref::steal(path) : Ref();
    if (!path) PyErr_Clear();
    Ref shown_name = package_name ? Ref::borrow(package_name) : text("<unknown module name>");
    Ref message;
    if (!path || !PyUnicode_Check(path)) {
        message = Ref::steal(PyUnicode_FromFormat("cannot import name %R from %R (unknown location)", name,
                                                  shown_name.get()));
        path = nullptr;
    } else if (is_initializing(module)) {
        message = Ref::steal(PyUnicode_FromFormat(
            "cannot import name %R from partially initialized module %R (most likely due to a circular import) (%S)",
            name, shown_name.get(), path));
    } else {
        message = Ref::steal(PyUnicode_FromFormat("cannot import name %R from %R (%S)", name, shown_name.get(), path));
    }
    PyErr_SetImportError(message.get(), package_name, path);
    PyError error;
    // The name asked for, which the interpreter's report of the error uses
    // for its "Did you mean" suggestion.
    check(PyObject_SetAttr(error.exception(), "name_from"_name.get(), name));
    throw error;
}

}  // namespace

Ref import_from(PyObject* module, const char* name) {
    Ref attribute_name = text(name);
    // Only an AttributeError goes on to the next place, as in the interpreter.
    if (PyObject* value = PyObject_GetAttr(module, attribute_name.get())) return Ref::steal(value);
    if (!PyErr_ExceptionMatches(PyExc_AttributeError)) throw_error();
    PyErr_Clear();

    // A submodule entered in sys.modules but not yet set on its package (a
    // circular import) is found there.
    PyObject* package_name = PyObject_GetAttr(module, "__name__"_name.get());
    if (!package_name) PyErr_Clear();
    Ref owned_name = package_name ? Ref::steal(package_name) : Ref();
    if (!package_name || !PyUnicode_Check(package_name)) cannot_import(module, nullptr, attribute_name.get());
    Ref full_name = Ref::steal(PyUnicode_FromFormat("%U.%U", package_name, attribute_name.get()));
    Ref submodule = Ref::steal_or_empty(PyImport_GetModule(full_name.get()));
    if (submodule) return submodule;
    cannot_import(module, package_name, attribute_name.get());
}

}  // namespace frame
