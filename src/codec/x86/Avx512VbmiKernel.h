// SPDX-License-Identifier: Apache-2.0
// The AVX-512 VBMI kernel (x86-64): 48 bytes into 64 characters a step, and back, over the
// whole buffer, the last group and its pads included.

#pragma once

#include <stddef.h>

#include "codec/Kernel.h"

namespace android {
namespace base64 {

namespace avx512vbmi {
inline constexpr size_t kStepGroups = 16;  // a 64-byte vector of characters
// Where the output reaches into another page, its stores go to multiples of a cache line,
// which cross no page.
inline constexpr size_t kStoreAlignment = 64;

// From this many groups on, the input and its characters no longer fit in a core's L2
// cache: the encoder then asks for the lines kPrefetchGroupsAhead groups ahead.
// docs/avx512-kernel.md gives the figures behind both.
inline constexpr size_t kPrefetchFromGroups = (768 << 10) / 3;
inline constexpr size_t kPrefetchGroupsAhead = 1024;

// Texts up to this many characters go a step at a time from masked loads, without aligning
// their stores; longer ones align them where the output reaches into another page.
inline constexpr size_t kShortText = 1024;
}  // namespace avx512vbmi

#if defined(__x86_64__)
extern const Kernel kAvx512VbmiKernel;
#endif

}  // namespace base64
}  // namespace android
