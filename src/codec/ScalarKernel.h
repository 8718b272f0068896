// SPDX-License-Identifier: Apache-2.0
// The portable scalar kernel: the reference that every other kernel must match, and the
// last row of the table.

#pragma once

#include "codec/Kernel.h"
#include "codec/ScalarLoops.h"

namespace android {
namespace base64 {

// It works a group at a time and aligns nothing.
namespace scalar {
inline constexpr size_t kStepGroups = 1;
inline constexpr size_t kStoreAlignment = 1;
}  // namespace scalar

extern const Kernel kScalarKernel;

}  // namespace base64
}  // namespace android
