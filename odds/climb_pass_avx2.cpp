// The climb's pass built for AVX2 (climb_pass_body.hpp): the same adds on
// four cells at once. This file alone is compiled for those instructions,
// and only runs where the processor and the system have them
// (processor_runs_avx2).
#include "climb_pass.hpp"
#include "game/wheel.hpp"

#ifdef DIDIRED_X86_64
namespace didired::odds {
namespace {
#include "climb_pass_body.hpp"
}  // namespace

const ClimbKernels avx2_climb{"avx2", 1.0, add, take, pass};

}  // namespace didired::odds
#endif
