// Loading of an extension module by multi-phase initialisation, shared by
// both of the project's modules: one load per process, in one interpreter
// (the rule of process_state.hpp), with the names it binds imported in a
// fixed order.
#pragma once

#include "process_state.hpp"

#include <span>

namespace frame {

// A name the module binds while loading: `import module` or
// `from module import attribute`, written at `line` of the module's source.
struct BoundImport {
    const char* name;
    const char* module;
    const char* attribute;  // null for a plain import
    int line;
};

struct ModuleDescription {
    const char* name;                        // e.g. "Didired"
    std::span<const BoundImport> imports;    // bound first, in this order
    std::span<PyMethodDef> operations;       // then these, in this order
    // A load-time run of the module's own, or null; it sets `line` before each
    // statement and throws PyError when one fails.
    void (*after_binding)(PyObject* module, int& line);
};

PyObject* create_module(const ModuleDescription& description, LoadRecord& record, PyObject* spec);
int exec_module(const ModuleDescription& description, LoadRecord& record, PyObject* module);

// The module definition for multi-phase initialisation of the module that
// `description` describes: no methods, no state, a create and an exec step.
// Its init function returns ExtensionModule<description>::init().
template <const ModuleDescription& description>
class ExtensionModule {
public:
    static PyObject* init() noexcept { return PyModuleDef_Init(&definition_); }

private:
    static PyObject* create(PyObject* spec, PyModuleDef*) {
        return create_module(description, process_state().load, spec);
    }
    static int exec(PyObject* module) { return exec_module(description, process_state().load, module); }

    static inline PyModuleDef_Slot slots_[] = {
        {Py_mod_create, reinterpret_cast<void*>(&create)},
        {Py_mod_exec, reinterpret_cast<void*>(&exec)},
        {0, nullptr},
    };
    static inline PyModuleDef definition_ = {
        PyModuleDef_HEAD_INIT, description.name, nullptr, 0, nullptr, slots_, nullptr, nullptr, nullptr};
};

}  // namespace frame
