// The price of a distribution, as its walk is priced before it starts: the
// chain of the same settings.
#include "planner.hpp"

namespace didired::odds {

Cost distribution_cost(const RunSettings& run, Progression progression) {
    return engines_of(progression).ready(run).cost();
}

}  // namespace didired::odds
