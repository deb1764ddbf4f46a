// Binding of an operation's arguments to its parameters: all required, each
// by position or by keyword, with the interpreter's own wording for errors.
#pragma once

#include "ref.hpp"

#include <span>

namespace frame {

// Fills `bound` (one borrowed reference per parameter) from a vectorcall
// argument list, or throws PyError with the TypeError of a bad call.
void bind_arguments(const char* function, std::span<const char* const> parameters, PyObject* const* args,
                    size_t nargsf, PyObject* kwnames, PyObject** bound);

}  // namespace frame
