/*
 * The whole-buffer codec: the contract of Base64_Encode() and Base64_Decode(), with the bulk
 * of the groups left to a kernel and the rest done by the scalar loops.
 */

#pragma once

#include <stddef.h>

#include "codec/Kernel.h"

namespace android {
namespace base64 {

// Below this many bytes (encoding) or characters (decoding) a vector kernel would do one or
// two steps at most, too few to be worth consulting the dispatch: the exports leave such
// inputs to the scalar loops alone. The results are the same either way.
inline constexpr size_t kBulkThreshold = 48;

// NOLINTBEGIN(google-runtime-int): the exports' lengths are unsigned long, by their ABI,
// and so are the lengths that these pass on.

// The whole buffer on the scalar loops alone.
unsigned long encodeScalar(const unsigned char* in, char* out, unsigned long length);
unsigned long decodeScalar(const char* in, unsigned char* out, unsigned long length);

// The whole buffer, its bulk on |kernel|: the exports pass activeKernel(), tests and
// benchmarks each kernel in turn.
unsigned long encodeWith(const Kernel& kernel, const unsigned char* in, char* out,
                         unsigned long length);
unsigned long decodeWith(const Kernel& kernel, const char* in, unsigned char* out,
                         unsigned long length);
// NOLINTEND(google-runtime-int)

}  // namespace base64
}  // namespace android
