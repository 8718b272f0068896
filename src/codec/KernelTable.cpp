// SPDX-License-Identifier: Apache-2.0
// The table of kernels, fastest first.

#include "codec/KernelTable.h"

#include "codec/ScalarKernel.h"
#include "codec/arm/Aarch64NeonKernel.h"
#include "codec/arm/Arm32NeonKernel.h"
#include "codec/x86/Avx2Kernel.h"
#include "codec/x86/Avx512VbmiKernel.h"
#include "codec/x86/Ssse3Kernel.h"

namespace android {
namespace base64 {
namespace {

// Adding a kernel is one row here, where its architecture's rows stand.
constexpr const Kernel* kRows[] = {
#if defined(__x86_64__)
        &kAvx512VbmiKernel,
        &kAvx2Kernel,
        &kSsse3Kernel,
#elif defined(QUORVEL_AARCH64_NEON_KERNEL)
        &kNeon64Kernel,
#elif defined(QUORVEL_ARM32_NEON_KERNEL)
        &kNeon32Kernel,
#endif
        &kScalarKernel,
};

}  // namespace

KernelTable kernelTable() {
    return {kRows, sizeof(kRows) / sizeof(kRows[0])};
}

}  // namespace base64
}  // namespace android
