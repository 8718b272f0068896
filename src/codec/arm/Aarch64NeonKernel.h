// SPDX-License-Identifier: Apache-2.0
// The AArch64 NEON kernel: 48 bytes into 64 characters a step, and back. NEON is part of
// AArch64, so the kernel is there wherever the build targets AArch64.

#pragma once

#include <stddef.h>

#include "codec/Kernel.h"

#if defined(__aarch64__)
#define QUORVEL_AARCH64_NEON_KERNEL 1
#endif

namespace android {
namespace base64 {

namespace neon64 {
inline constexpr size_t kStepGroups = 16;     // four 16-byte vectors of characters
inline constexpr size_t kStoreAlignment = 1;  // it stores wherever the output lies
}  // namespace neon64

#if defined(QUORVEL_AARCH64_NEON_KERNEL)
extern const Kernel kNeon64Kernel;
#endif

}  // namespace base64
}  // namespace android
