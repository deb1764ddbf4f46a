// Whether the processor and the system run AVX2: asked once by each chooser
// of an instruction set's code (the draw kernels, the odds' climb), which
// builds one file of its code for AVX2 and runs it only where this says so.
#pragma once

#if defined(__x86_64__) || defined(_M_X64)
#define DIDIRED_X86_64 1

namespace didired::simd {

// AVX2 with POPCNT and BMI1, and the vector registers saved by the system.
bool processor_runs_avx2();

}  // namespace didired::simd
#endif
