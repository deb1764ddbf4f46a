// The strategy's calls into the host: each service of the host module
// Rotaplay, found in Didired's namespace at every call, with positional
// arguments in the host's documented order.
#pragma once

#include "../frame/operation.hpp"

namespace host {

using frame::Frame;
using frame::Ref;

// get_base_units(casino, table, currency): the table's chip values.
Ref get_base_units(Frame& frame, PyObject* casino, PyObject* table, PyObject* currency);

}  // namespace host
