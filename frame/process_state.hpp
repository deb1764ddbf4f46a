// What an extension module keeps alive for the whole process, in one struct
// per module (each module links its own copy of the frame, hidden, so
// process_state() is that module's own).
//
// The single-interpreter rule, stated here once for everything the module
// keeps: a module of this project loads into one interpreter of the process
// only (create_module refuses any other with ImportError) and is never
// unloaded. So what it keeps between calls (its module object, the code
// objects of its traceback entries, the interned strs of its "..."_name
// literals, Didired's record of the standard generator) belongs to that
// interpreter and lives as long as the process: made and read under the
// interpreter's lock only, never released before the process ends, and
// never touched once no thread holds the interpreter (the references are
// Refs, whose destructors then leave the objects alone).
#pragma once

#include "ref.hpp"

#include <map>
#include <memory>
#include <string>
#include <utility>

namespace frame {

// The interpreter that loaded the module first, and the module of the load
// that succeeded.
struct LoadRecord {
    long long interpreter = -1;
    Ref module;
};

// The empty code objects of the traceback entries, one per function, file
// and line, made once.
class TracebackCodes {
public:
    // The code object of a function and line, as a new reference, or null
    // with an error set. Keeping it needs memory: when that runs out the
    // object is made for this entry alone, so that the error being reported
    // still gets its entry and is never replaced by a MemoryError.
    PyCodeObject* code_for(const char* function, const char* file, int line) noexcept;

private:
    std::map<std::pair<std::string, int>, Ref> codes_;
};

// The part a module keeps of its own (Didired: what it saw of the standard
// generator at load, and the draw kernels it chose), made at its load.
struct ModuleOwnState {
    virtual ~ModuleOwnState() = default;
};

struct ProcessState {
    LoadRecord load;
    TracebackCodes traceback_codes;
    std::unique_ptr<ModuleOwnState> own;
};

// This module's.
ProcessState& process_state() noexcept;

}  // namespace frame
