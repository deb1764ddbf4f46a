// Chooses the climb's pass (climb_pass.hpp), once per process.
#include "climb_pass.hpp"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace didired::odds {
namespace {

const ClimbKernels* best() {
#ifdef DIDIRED_X86_64
    if (simd::processor_runs_avx2()) return &avx2_climb;
#endif
    return &portable_climb;
}

// An unset or empty variable keeps the choice of `best()` without a message.
const ClimbKernels& choose() {
    const ClimbKernels* chosen = best();
    const char* asked = std::getenv("DIDIRED_SIMD");
    if (!asked || !*asked) return *chosen;
    const ClimbKernels* named = nullptr;
    if (std::strcmp(asked, "scalar") == 0 || std::strcmp(asked, "sse2") == 0) named = &portable_climb;
#ifdef DIDIRED_X86_64
    // The processor is checked here too: without AVX2, `named` stays null, the choice of `best()`
    // stands and the message says so, as for an unknown name.
    if (std::strcmp(asked, "avx2") == 0 && simd::processor_runs_avx2()) named = &avx2_climb;
#endif
    // A developer's override: say what it did.
    if (named) chosen = named;
    std::fprintf(stderr, "didired_odds: DIDIRED_SIMD=%s: the climb on the %s path%s\n", asked, chosen->name,
                 named ? "" : " (the one asked for is not available here)");
    return *chosen;
}

}  // namespace

// The local static is initialised once even if several threads make the first call together, so a
// later change to the variable has no effect.
const ClimbKernels& climb_kernels() {
    static const ClimbKernels& chosen = choose();
    return chosen;
}

}  // namespace didired::odds
