/*
 * Holds the module's process-wide state, built on first use, and fills its cache of traceback code
 * objects as errors are reported.
 */
#include "process_state.hpp"

#include <new>

namespace frame {

ProcessState& process_state() noexcept {
    static ProcessState state;
    return state;
}

PyCodeObject* TracebackCodes::code_for(const char* function, const char* file, int line) noexcept {
    using Key = std::pair<std::string, int>;
    try {
        // The null character keeps the pairs "ab", "c" and "a", "bc" apart.
        Key key(std::string(function) + '\0' + file, line);
        if (auto found = codes_.find(key); found != codes_.end())
            return reinterpret_cast<PyCodeObject*>(Py_NewRef(found->second.get()));
        PyCodeObject* code = PyCode_NewEmpty(file, function, line);
        if (!code) return nullptr;
        try {
            // The map takes a reference of its own; the one from creation goes to the caller.
            codes_.emplace(std::move(key), Ref::borrow(reinterpret_cast<PyObject*>(code)));
        } catch (const std::bad_alloc&) {  // the entry goes on uncached
        }
        return code;
    } catch (const std::bad_alloc&) {  // of the key
        return PyCode_NewEmpty(file, function, line);
    }
}

}  // namespace frame
