// Binding of an operation's arguments to its parameters: all required, each
// by position or by keyword, with the interpreter's own wording for errors.
#pragma once

#include "ref.hpp"

#include <span>

namespace frame {

// The most parameters an operation may have.
inline constexpr size_t most_parameters = 16;

// Fills `bound` (one borrowed reference per parameter) from a vectorcall
// argument list, or throws PyError with the TypeError of a bad call. Any
// number of keywords is matched, as a plain def matches them.
void bind_arguments(const char* function, std::span<const char* const> parameters, PyObject* const* args,
                    size_t nargsf, PyObject* kwnames, PyObject** bound);

}  // namespace frame
