/*
 * Raises the ValueError with both numbers shown by repr: base unit 0.0003 gives 0.0048, reported
 * as 0.0.
 */
#include "stake_refusal.hpp"

namespace didired {

void refuse_stake(PyObject* base_unit, PyObject* stake) {
    frame::raise(PyExc_ValueError,
                 "base_unit %R gives a first stake of %R (16 base units rounded to 2 decimals), which is not above 0: "
                 "no spin could change the balance",
                 base_unit, stake);
}

}  // namespace didired
