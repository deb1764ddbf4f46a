/*
 * Loads an extension module in two steps, create then exec, which share one LoadRecord. The create
 * step ties the record to the first interpreter that asks and builds a bare module from the import
 * spec. The exec step fills its namespace: imports first, then operations, then an optional hook.
 * Only a complete run stores the module in the record; later creates then return that same object.
 * Failures inside travel as PyError and become a set Python error with a null or -1 result.
 */
#include "module_frame.hpp"

#include "import_from.hpp"

#include <cstring>
#include <string>

namespace frame {
namespace {

using literals::operator""_name;

// The interpreter version the module was built for, as "%d.%d".
constexpr char built_for[] = {'0' + PY_MAJOR_VERSION, '.', '0' + PY_MINOR_VERSION / 10, '0' + PY_MINOR_VERSION % 10, 0};
// The array always spells two minor digits, so 3.12 gives '1' and '2'; a one-digit minor would
// come out as "3.09".
static_assert(PY_MINOR_VERSION >= 10 && PY_MINOR_VERSION <= 99);

// Copies the spec's attribute `from` to the module's `to`, skipping a missing one.
void copy_spec_attribute(PyObject* spec, const Name& from, PyObject* module, const Name& to, bool skip_none) {
    PyObject* value = PyObject_GetAttr(spec, from.get());
    if (!value) {
        if (!PyErr_ExceptionMatches(PyExc_AttributeError)) throw_error();
        PyErr_Clear();
        return;
    }
    Ref owned = Ref::steal(value);
    // The import system takes a module with a __path__ for a package, so the None of a plain
    // module must not be copied.
    if (skip_none && owned.get() == Py_None) return;
    check(PyObject_SetAttr(module, to.get(), owned.get()));
}

// The running interpreter's version text: `sys.version`, which is what the
// interpreter reports of itself (and what a test can stand in for).
std::string running_version() {
    PyObject* version = PySys_GetObject("version");  // borrowed
    if (version && PyUnicode_Check(version)) {
        const char* utf8 = PyUnicode_AsUTF8(version);
        if (utf8) return utf8;
        PyErr_Clear();
    }
    return Py_GetVersion();
}

// Warns, without failing, when the running interpreter is not the one built for.
void check_version(const char* module_name) {
    const std::string running = running_version();
    // Four characters cover major and minor alone: "3.12.4" matches "3.12" whatever its patch
    // number.
    if (running.compare(0, 4, built_for) == 0) return;
    // The running version's leading part: digits and at most one point, at most four characters.
    std::string leading;
    bool point_seen = false;
    for (char c : running) {
        if (leading.size() == 4) break;
        // A second point falls to the next test and ends the loop: "3.9.1" gives "3.9", while
        // "3.13.1" stops at four characters with "3.13".
        if (c == '.' && !point_seen) point_seen = true;
        else if (c < '0' || c > '9') break;
        leading += c;
    }
    // Where a warnings filter turns this into an exception, the call returns -1 and check throws,
    // which ends the load.
    check(PyErr_WarnFormat(PyExc_RuntimeWarning, 1, "compiletime version %s of module '%.100s' does not match runtime version %s",
                           built_for, module_name, leading.c_str()));
}

Ref import_bound(const BoundImport& bound, PyObject* globals) {
    if (!bound.attribute) return Ref::steal(PyImport_ImportModule(bound.module));
    Ref name = text(bound.module);
    Ref fromlist = Ref::steal(Py_BuildValue("(s)", bound.attribute));
    // The non-empty fromlist makes a dotted name yield the innermost module, not its top package;
    // level 0 means an absolute import.
    Ref module = Ref::steal(PyImport_ImportModuleLevelObject(name.get(), globals, nullptr, fromlist.get(), 0));
    return import_from(module.get(), bound.attribute);
}

}  // namespace

PyObject* create_module(const ModuleDescription&, LoadRecord& record, PyObject* spec) {
    const long long interpreter = PyInterpreterState_GetID(PyInterpreterState_Get());
    if (record.interpreter == -1) {
        // Kept even if the load fails later, so a retry must come from the same interpreter.
        record.interpreter = interpreter;
    } else if (record.interpreter != interpreter) {
        PyErr_SetString(PyExc_ImportError,
                        "Interpreter change detected - this module can only be loaded into one interpreter per process.");
        return nullptr;
    }
    if (record.module) return Py_NewRef(record.module.get());

    try {
        Ref name = attribute(spec, "name"_name);
        Ref module = Ref::steal(PyModule_NewObject(name.get()));
        copy_spec_attribute(spec, "loader"_name, module.get(), "__loader__"_name, false);
        copy_spec_attribute(spec, "origin"_name, module.get(), "__file__"_name, false);
        copy_spec_attribute(spec, "parent"_name, module.get(), "__package__"_name, false);
        copy_spec_attribute(spec, "submodule_search_locations"_name, module.get(), "__path__"_name, true);
        return module.release();
    } catch (PyError& error) {
        error.restore();
        return nullptr;
    }
}

int exec_module(const ModuleDescription& description, LoadRecord& record, PyObject* module) {
    if (record.module) {
        // Reached when create_module handed out the recorded module again; its namespace is left
        // as it is.
        if (record.module.get() == module) return 0;
        PyErr_Format(PyExc_RuntimeError, "Module '%s' has already been imported. Re-initialisation is not supported.",
                     description.name);
        return -1;
    }
    const std::string init_name = std::string("init ") + description.name;
    int line = 1;
    try {
        PyObject* globals = PyModule_GetDict(module);
        check_version(description.name);

        PyObject* modules = PyImport_GetModuleDict();
        Ref key = text(description.name);
        // Done before the imports, so that a circular import finds this module; an entry already
        // there is kept.
        if (check(PyDict_Contains(modules, key.get())) == 0) check(PyDict_SetItem(modules, key.get(), module));

        for (const BoundImport& bound : description.imports) {
            line = bound.line;
            Ref value = import_bound(bound, globals);
            check(PyDict_SetItemString(globals, bound.name, value.get()));
        }
        Ref module_name = text(description.name);
        for (PyMethodDef& definition : description.operations) {
            // The function object keeps a pointer to the definition, so the table must outlive it.
            Ref function = Ref::steal(PyCFunction_NewEx(&definition, module, module_name.get()));
            check(PyDict_SetItemString(globals, definition.ml_name, function.get()));
        }
        // The hook advances `line` by reference, so the handler below reports the statement it had
        // reached.
        if (description.after_binding) description.after_binding(module, line);
    } catch (PyError& error) {
        // Must precede restore(), which empties the error.
        error.add_traceback_entry(init_name.c_str(), description.name, line, PyModule_GetDict(module));
        error.restore();
        return -1;
    } catch (...) {
        pass_thread_exit();
        PyErr_SetString(PyExc_SystemError, "internal error while loading the module");
        return -1;
    }
    record.module = Ref::borrow(module);
    return 0;
}

}  // namespace frame
