// The climb's pass built for any processor (climb_pass_body.hpp).
#include "climb_pass.hpp"
#include "game/wheel.hpp"

namespace didired::odds {
namespace {
#include "climb_pass_body.hpp"
}  // namespace

const ClimbKernels portable_climb{"portable", 1.4, add, take, pass};

}  // namespace didired::odds
