// SPDX-License-Identifier: Apache-2.0
/*
 * The whole-buffer codec: the contract of Base64_Encode() and Base64_Decode(). Each direction
 * makes its checks and computes its length, then hands the whole buffer to a kernel.
 */

#pragma once

#include <stddef.h>

#include "codec/Alphabet.h"
#include "codec/Kernel.h"

namespace android {
namespace base64 {

// The text's length for |length| bytes, or 0 where the call does nothing: a null output, no
// bytes, or a text too long to count.
inline size_t textLengthOf(const char* out, size_t length) {
    return out == nullptr ? 0 : encodedLength(length);
}

// The decoded length of the |length| characters at |in|, or 0 where the call does nothing: a
// null output, or a length that is 0 or no multiple of 4. Only the last two characters
// shorten the result, each on its own; a pad anywhere else decodes as six zero bits like any
// character outside the alphabet.
inline size_t decodedLengthOf(const char* in, const unsigned char* out, size_t length) {
    if (out == nullptr || length == 0 || length % 4 != 0) return 0;
    return decodedCapacity(length) - (in[length - 1] == kPad) - (in[length - 2] == kPad);
}

// The whole buffer on the scalar loops alone, without an indirect call: the exports' path for
// the smallest calls (Dispatch.h).
size_t encodeScalar(const unsigned char* in, char* out, size_t length);
size_t decodeScalar(const char* in, unsigned char* out, size_t length);

// The whole buffer on |kernel|: the exports pass the dispatch's choice, tests and benchmarks
// each kernel in turn. Inline, so that an export's call reaches the kernel in one jump; the
// kernel comes after the exports' own arguments, which then stay in their registers.
inline size_t encodeWith(const unsigned char* in, char* out, size_t length, const Kernel& kernel) {
    const size_t textLength = textLengthOf(out, length);
    return textLength == 0 ? 0 : kernel.encode(in, out, length, textLength);
}

inline size_t decodeWith(const char* in, unsigned char* out, size_t length, const Kernel& kernel) {
    const size_t decoded = decodedLengthOf(in, out, length);
    return decoded == 0 ? 0 : kernel.decode(in, out, length, decoded);
}

}  // namespace base64
}  // namespace android
