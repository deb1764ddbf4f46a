// Pieces of Python statements that the operations evaluate the way the
// interpreter does: method calls, and the state of an except clause
// (frame/handled_exception.hpp).
#pragma once

#include "../../frame/handled_exception.hpp"

namespace didired::statements {

using frame::Ref;

using frame::call_method;

using frame::Handling;

}  // namespace didired::statements
