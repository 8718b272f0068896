// SPDX-License-Identifier: Apache-2.0
// The AVX2 kernel (x86-64): 24 bytes into 32 characters a step, and back.

#pragma once

#include <stddef.h>

#include "codec/Kernel.h"

namespace android {
namespace base64 {

namespace avx2 {
inline constexpr size_t kStepGroups = 8;       // a 32-byte vector of characters
inline constexpr size_t kStoreAlignment = 32;  // the vector's width
}  // namespace avx2

#if defined(__x86_64__)
extern const Kernel kAvx2Kernel;
#endif

}  // namespace base64
}  // namespace android
