// Traceback entries for the modules' own frames, so that an error that leaves
// an operation shows "Didired.<operation>" in file "Didired" at the line of
// the statement that failed, as if the operation were Python code.
#include "ref.hpp"

#include <frameobject.h>  // PyFrame_New

#include <map>
#include <new>
#include <string>
#include <utility>

namespace frame {
namespace {

// The empty code object of a function and line, as a new reference, or null
// with an error set. Each is made once and kept for the life of the process
// (the module is never unloaded). Keeping it needs memory: when that runs
// out the object is made for this entry alone, so that the error being
// reported still gets its entry and is never replaced by a MemoryError.
PyCodeObject* code_for(const char* function, const char* file, int line) noexcept {
    using Key = std::pair<std::string, int>;
    static std::map<Key, PyCodeObject*> cache;
    try {
        Key key(std::string(function) + '\0' + file, line);
        if (auto found = cache.find(key); found != cache.end()) {
            Py_INCREF(found->second);
            return found->second;
        }
        PyCodeObject* code = PyCode_NewEmpty(file, function, line);
        if (!code) return nullptr;
        try {
            cache.emplace(std::move(key), code);
            Py_INCREF(code);  // the cache's own reference
        } catch (const std::bad_alloc&) {  // the entry goes on uncached
        }
        return code;
    } catch (const std::bad_alloc&) {  // of the key
        return PyCode_NewEmpty(file, function, line);
    }
}

}  // namespace

void PyError::add_traceback_entry(const char* function, const char* file, int line, PyObject* globals) noexcept {
    // PyFrame_New refuses to run while an exception is set; ours is held
    // here, out of the indicator, so the frame can be made first.
    PyCodeObject* code = code_for(function, file, line);
    PyFrameObject* frame = code ? PyFrame_New(PyThreadState_Get(), code, globals, nullptr) : nullptr;
    Py_XDECREF(code);
    if (!frame) {
        PyErr_Clear();  // the original error matters more than its traceback
        return;
    }
    restore();
    PyTraceBack_Here(frame);
    Py_DECREF(frame);
    exception_ = PyErr_GetRaisedException();
}

}  // namespace frame
