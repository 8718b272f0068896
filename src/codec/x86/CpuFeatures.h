// SPDX-License-Identifier: Apache-2.0
/*
 * What the x86-64 kernels ask of the CPU, each a predicate that a kernel's supported() is.
 * The features go through the compiler's __builtin_cpu_supports(): its runtime (libgcc's or
 * compiler-rt's) reads CPUID once and reports an AVX or AVX-512 feature only where XCR0
 * shows that the operating system saves the registers it needs, without which the
 * instructions fault. The runtime reads CPUID from a constructor; each predicate first asks
 * for that reading, which returns at once when it is done, so that a call from another
 * constructor that runs earlier gets the same answer. Only the feature names that the
 * device's older clang knows are asked (clang 13 refuses "prfchw", for one).
 */

#pragma once

#if defined(__x86_64__)

namespace android {
namespace base64 {
namespace x86 {

inline bool hasSsse3() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("ssse3");
}

inline bool hasAvx2() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
}

// AVX-512 F, BW, VL and VBMI, and BMI2, which every CPU with those has: the kernel's masks
// take BMI2's BZHI.
inline bool hasAvx512Vbmi() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
           __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512vbmi") &&
           __builtin_cpu_supports("bmi2");
}

}  // namespace x86
}  // namespace base64
}  // namespace android

#endif
