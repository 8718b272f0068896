// SPDX-License-Identifier: Apache-2.0
// The SSSE3 kernel (x86-64): 12 bytes into 16 characters a step, and back.

#pragma once

#include <stddef.h>

#include "codec/Kernel.h"

namespace android {
namespace base64 {

namespace ssse3 {
inline constexpr size_t kStepGroups = 4;       // a 16-byte vector of characters
inline constexpr size_t kStoreAlignment = 16;  // the vector's width
}  // namespace ssse3

#if defined(__x86_64__)
extern const Kernel kSsse3Kernel;
#endif

}  // namespace base64
}  // namespace android
