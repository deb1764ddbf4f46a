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
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>

#include <cstdint>
#endif

namespace frame {

#if defined(__GLIBCXX__) && defined(__GNUC__)
// The forced unwind carries no C++ object: the handler's reference binds to
// null by design, which UBSan's null check would report.
#define FRAME_FORCED_UNWIND_HANDLER __attribute__((no_sanitize("null")))
#else
#define FRAME_FORCED_UNWIND_HANDLER
#endif

// Inside a catch (...): rethrows the forced unwind of a thread that is
// being ended, and returns for anything else. Call it first in every
// catch-all.
FRAME_FORCED_UNWIND_HANDLER inline void pass_thread_exit() {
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
    if (PyThreadState_GetUnchecked() != nullptr) return true;
#else
    if (_PyThreadState_UncheckedGet() != nullptr) return true;
#endif
#if defined(__SANITIZE_ADDRESS__)
    // The frames the forced unwind has left did not end by their epilogues,
    // which take the poison off their stack guards; the calls made from here
    // on reuse that stack, and AddressSanitizer would take each use of it for
    // an overflow. (Its own __asan_handle_no_return trips over the same
    // poison.) The stack below this frame is dead: clear a generous span (in
    // a thread of a smaller stack this clears guards beyond it too, which
    // only blinds the check there; sanitizer builds are for tests).
    char here;
    constexpr std::uintptr_t span = 256 * 1024;
    const auto top = reinterpret_cast<std::uintptr_t>(&here);
    __asan_unpoison_memory_region(reinterpret_cast<void*>(top - span), span);
#endif
    return false;
}

}  // namespace frame
