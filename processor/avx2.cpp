// The processor's check for AVX2 (processor/avx2.hpp).
#include "avx2.hpp"

#ifdef DIDIRED_X86_64
#ifdef _MSC_VER
#include <immintrin.h>
#include <intrin.h>
#else
#include <cpuid.h>
#endif

namespace didired::simd {

bool processor_runs_avx2() {
    unsigned a = 0, b = 0, c = 0, d = 0;
    (void)a;
    (void)d;
#ifdef _MSC_VER
    // The intrinsic fills r in the order EAX, EBX, ECX, EDX, so ECX is r[2] and EBX is r[1].
    int r[4];
    __cpuid(r, 0);
    if (r[0] < 7) return false;
    __cpuid(r, 1);
    c = static_cast<unsigned>(r[2]);
#else
    // Leaf 7, read last, holds the AVX2 and BMI1 bits, so a processor whose highest leaf is lower
    // is refused here.
    if (__get_cpuid_max(0, nullptr) < 7) return false;
    __get_cpuid(1, &a, &b, &c, &d);
#endif
    const bool osxsave = c & (1U << 27), popcnt = c & (1U << 23), avx = c & (1U << 28);
    // This return must precede xgetbv, which is an invalid instruction unless the system has set
    // OSXSAVE.
    if (!osxsave || !popcnt || !avx) return false;
    // The system must save the vector registers (XMM and YMM state).
#ifdef _MSC_VER
    const unsigned long long enabled = _xgetbv(0);
    __cpuidex(r, 7, 0);
    b = static_cast<unsigned>(r[1]);
#else
    unsigned low = 0, high = 0;
    __asm__ volatile("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
    const unsigned long long enabled = (static_cast<unsigned long long>(high) << 32) | low;
    __get_cpuid_count(7, 0, &a, &b, &c, &d);
#endif
    // Both bits are needed: a mask of 3 gives 3 & 6 = 2, so the answer is false.
    if ((enabled & 6) != 6) return false;
    const bool avx2 = b & (1U << 5), bmi1 = b & (1U << 3);
    return avx2 && bmi1;
}

}  // namespace didired::simd
#endif
