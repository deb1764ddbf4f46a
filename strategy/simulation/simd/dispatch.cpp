// Chooses the draw kernels: Didired once, when it is loaded (its process
// state keeps the choice), the benchmark when it starts.
#include "draw_kernels.hpp"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace didired::simd {

namespace {

const DrawKernels* best() {
#ifdef DIDIRED_X86_64
    if (processor_runs_avx2()) return &avx2_kernels;
    // SSE2 belongs to every x86-64 processor, so this fallback needs no test.
    return &sse2_kernels;
#else
    return &scalar_kernels;
#endif
}

}  // namespace

const DrawKernels& choose_kernels() {
    const DrawKernels* chosen = best();
    const char* asked = std::getenv("DIDIRED_SIMD");
    // An empty variable counts as unset, and nothing is printed.
    if (!asked || !*asked) return *chosen;
    const DrawKernels* named = nullptr;
    if (std::strcmp(asked, "scalar") == 0) named = &scalar_kernels;
#ifdef DIDIRED_X86_64
    if (std::strcmp(asked, "sse2") == 0) named = &sse2_kernels;
    // The processor is tested again here, so forcing avx2 where it cannot run leaves named null
    // and keeps the best set, as an unknown name does.
    if (std::strcmp(asked, "avx2") == 0 && processor_runs_avx2()) named = &avx2_kernels;
#endif
    // A developer's override: say what it did.
    if (named) chosen = named;
    std::fprintf(stderr, "Didired: DIDIRED_SIMD=%s: draws on the %s path%s\n", asked, chosen->name,
                 named ? "" : " (the one asked for is not available here)");
    return *chosen;
}

}  // namespace didired::simd
