// SPDX-License-Identifier: Apache-2.0
// The AVX-512 VBMI kernel (x86-64): 48 bytes into 64 characters a step, and back, over the
// whole buffer, the last group and its pads included.

#pragma once

#include <stddef.h>

#include "codec/Kernel.h"

namespace android {
namespace base64 {

namespace avx512vbmi {
inline constexpr size_t kStepGroups = 16;     // a 64-byte vector of characters
inline constexpr size_t kStoreAlignment = 1;  // it stores wherever the output lies
}  // namespace avx512vbmi

#if defined(__x86_64__)
extern const Kernel kAvx512VbmiKernel;
#endif

}  // namespace base64
}  // namespace android
