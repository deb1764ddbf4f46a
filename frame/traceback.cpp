// Traceback entries for the modules' own frames, so that an error that leaves
// an operation shows "Didired.<operation>" in file "Didired" at the line of
// the statement that failed, as if the operation were Python code.
#include "ref.hpp"

#include <frameobject.h>  // PyFrame_New

#include <map>
#include <string>
#include <utility>

namespace frame {
namespace {

// One empty code object per function and line, made once and kept for the
// life of the process (the module is never unloaded).
PyCodeObject* code_for(const char* function, const char* file, int line) {
    static std::map<std::pair<std::string, int>, PyCodeObject*> cache;
    auto key = std::make_pair(std::string(function) + '\0' + file, line);
    if (auto found = cache.find(key); found != cache.end()) return found->second;
    PyCodeObject* code = PyCode_NewEmpty(file, function, line);
    if (code) cache.emplace(std::move(key), code);
    return code;
}

}  // namespace

void PyError::add_traceback_entry(const char* function, const char* file, int line, PyObject* globals) noexcept {
    // PyFrame_New refuses to run while an exception is set; ours is held
    // here, out of the indicator, so the frame can be made first.
    PyCodeObject* code = code_for(function, file, line);
    PyFrameObject* frame = code ? PyFrame_New(PyThreadState_Get(), code, globals, nullptr) : nullptr;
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
