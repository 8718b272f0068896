// SPDX-License-Identifier: Apache-2.0
/*
 * The whole-buffer codec: the contract of Base64_Encode() and Base64_Decode(), with the bulk
 * of the groups left to a kernel and the rest done by the scalar loops.
 */

#pragma once

#include <stddef.h>

#include "codec/Kernel.h"

namespace android {
namespace base64 {

// Below this many bytes (encoding) or characters (decoding) a vector kernel that leaves the
// last group to the driver would do one or two steps at most, too few to be worth its call:
// the exports leave such inputs to the scalar loops alone, unless the active kernel does
// whole buffers (Kernel.h). The results are the same either way.
inline constexpr size_t kBulkThreshold = 48;

// Below this many bytes or characters the exports leave even a kernel that does whole
// buffers out: its masked store reaches 64 bytes, masked off or not, and a load of any of
// them that follows soon, such as the next call's input beside a caller's output on its
// stack, waits for the store to complete. That wait outweighs so few groups' scalar loops.
inline constexpr size_t kWholeBufferFrom = 16;

// The whole buffer on the scalar loops alone.
size_t encodeScalar(const unsigned char* in, char* out, size_t length);
size_t decodeScalar(const char* in, unsigned char* out, size_t length);

// The whole buffer on |kernel| where it does whole buffers, or else its bulk on |kernel|:
// the exports pass activeKernel(), tests and benchmarks each kernel in turn.
size_t encodeWith(const Kernel& kernel, const unsigned char* in, char* out, size_t length);
size_t decodeWith(const Kernel& kernel, const char* in, unsigned char* out, size_t length);

// The whole buffer on a |kernel| that does whole buffers (Kernel.h), or its bulk on a kernel
// that leaves the last group to the driver: the exports' paths there, for a kernel of the
// one kind or the other. The kernel comes last, so that the exports pass their own arguments
// on where they are.
size_t encodeWholeWith(const unsigned char* in, char* out, size_t length, const Kernel& kernel);
size_t decodeWholeWith(const char* in, unsigned char* out, size_t length, const Kernel& kernel);
size_t encodeBulkWith(const unsigned char* in, char* out, size_t length, const Kernel& kernel);
size_t decodeBulkWith(const char* in, unsigned char* out, size_t length, const Kernel& kernel);

}  // namespace base64
}  // namespace android
