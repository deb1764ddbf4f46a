// Traceback entries for the modules' own frames, so that an error that leaves
// an operation shows "Didired.<operation>" in file "Didired" at the line of
// the statement that failed, as if the operation were Python code.
#include "process_state.hpp"

#include <frameobject.h>  // PyFrame_New


namespace frame {
void PyError::add_traceback_entry(const char* function, const char* file, int line, PyObject* globals) noexcept {
    // PyFrame_New refuses to run while an exception is set; ours is held
    // here, out of the indicator, so the frame can be made first.
    PyCodeObject* code = process_state().traceback_codes.code_for(function, file, line);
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
