// The price of a distribution, as its walk is priced before it starts: the
// odds of the same settings.
#include "planner.hpp"
#include "workers.hpp"

namespace didired::odds {

Cost distribution_cost(const RunSettings& run, Progression progression) {
    return engines_of(progression).ready(run).cost_on(solve_threads());
}

}  // namespace didired::odds
