// A thread that the interpreter ends while it is inside an operation.
//
// At finalization CPython ends any other thread that tries to take the
// interpreter's lock back (after a call into Python code let it go) with
// PyThread_exit_thread(). On glibc that is pthread_exit, which unwinds the
// thread's C++ frames with a forced unwind (abi::__forced_unwind): the
// destructors run, every catch-all must rethrow it (a catch (...) that
// swallows it aborts the process, or carries on with no thread state), and
// nothing on that path may touch the interpreter, which this thread no
// longer holds. The frames it passes must not be noexcept either: a forced
// unwind that reaches one calls std::terminate. On other systems the thread
// simply ends where it stands, and nothing of this applies.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#if defined(__GLIBCXX__)
#include <cxxabi.h>
#endif

namespace frame {

// Inside a catch (...): rethrows the forced unwind of a thread that is
// being ended, and returns for anything else. Call it first in every
// catch-all.
inline void pass_thread_exit() {
#if defined(__GLIBCXX__)
    try {
        throw;
    } catch (abi::__forced_unwind&) {
        throw;
    } catch (...) {
    }
#endif
}

// False while the interpreter ends this thread: every call of this module
// runs with the thread's state attached, so it is missing only on the
// forced unwind's path. Destructors that would touch the interpreter ask
// first; what they hold is left to the process's end, as a plain Python
// thread that ends there leaves its frames.
inline bool holds_interpreter() noexcept {
#if PY_VERSION_HEX >= 0x030D0000
    return PyThreadState_GetUnchecked() != nullptr;
#else
    return _PyThreadState_UncheckedGet() != nullptr;
#endif
}

}  // namespace frame
