// SPDX-License-Identifier: Apache-2.0
// Where an x86 encoder's stores can be aligned: the SSSE3 and AVX2 encoder (EncoderLoop.h)
// and the AVX-512 VBMI one align the characters that they store the same way.

#pragma once

#include <stddef.h>
#include <stdint.h>

#include "codec/AlwaysInline.h"

namespace android {
namespace base64 {
namespace x86 {

// The groups to encode before the characters at |out| reach a multiple of |Alignment| bytes,
// each group being 4 of them: none where |out| is not a multiple of 4 bytes past one, as no
// whole number of groups gets there.
template <size_t Alignment>
QUORVEL_ALWAYS_INLINE size_t groupsToAlignment(const char* out) {
    const size_t misalignment = reinterpret_cast<uintptr_t>(out) % Alignment;
    return misalignment % 4 == 0 ? (Alignment - misalignment) % Alignment / 4 : 0;
}

}  // namespace x86
}  // namespace base64
}  // namespace android
