// SPDX-License-Identifier: Apache-2.0
// The 32-bit ARM NEON kernel: 48 bytes into 64 characters a step, and back, like the AArch64
// kernel. An arm64 device's 32-bit processes run on its ARMv8-A cores, all of which have
// NEON, and Soong's arch variants for them turn it on (-mfpu=neon or the like); so a 32-bit
// ARM build has the kernel wherever the compiler targets NEON.

#pragma once

#include <stddef.h>

#include "codec/Kernel.h"

#if defined(__arm__) && defined(__ARM_NEON)
#define QUORVEL_ARM32_NEON_KERNEL 1
#endif

namespace android {
namespace base64 {

namespace neon32 {
inline constexpr size_t kStepGroups = 16;     // four 16-byte vectors of characters
inline constexpr size_t kStoreAlignment = 1;  // it stores wherever the output lies
}  // namespace neon32

#if defined(QUORVEL_ARM32_NEON_KERNEL)
extern const Kernel kNeon32Kernel;
#endif

}  // namespace base64
}  // namespace android
