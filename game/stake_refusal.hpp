// The refusal of a base unit whose first stake, 16 base units rounded to 2
// decimals, is not above 0: with it no spin could move the balance, and a
// run would never end.
#pragma once

#include "../frame/ref.hpp"

namespace didired {

// Raises the ValueError naming the base unit and the stake it gives.
[[noreturn]] void refuse_stake(PyObject* base_unit, PyObject* stake);

}  // namespace didired
