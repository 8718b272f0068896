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

// Whether encoding into |out| does nothing: a null output, or a |textLength| of 0, which
// encodedLength() gives for no bytes and for a text too long to count.
inline bool encodesNothing(const char* out, size_t textLength) {
    return out == nullptr || textLength == 0;
}

// Whether decoding |length| characters into |out| does nothing: a null output, or a length
// that is 0 or no multiple of 4.
inline bool decodesNothing(const unsigned char* out, size_t length) {
    return out == nullptr || length == 0 || length % 4 != 0;
}

// The pads that shorten the result of a text of |length| characters, a multiple of 4 and at
// least 4: only the last two characters, each on its own; a pad anywhere else decodes as six
// zero bits like any character outside the alphabet.
inline size_t padsAtEnd(const char* in, size_t length) {
    return size_t{in[length - 1] == kPad} + size_t{in[length - 2] == kPad};
}

// The whole buffer on the scalar loops alone, without an indirect call: the exports' path for
// the smallest calls (Dispatch.h).
size_t encodeScalar(const unsigned char* in, char* out, size_t length);
size_t decodeScalar(const char* in, unsigned char* out, size_t length);

// The whole buffer on |kernel|: the exports pass the dispatch's choice, tests and benchmarks
// each kernel in turn. Inline, so that an export's call reaches the kernel in one jump; the
// kernel comes after the exports' own arguments, which then stay in their registers.
inline size_t encodeWith(const unsigned char* in, char* out, size_t length, const Kernel& kernel) {
    const size_t textLength = encodedLength(length);
    if (encodesNothing(out, textLength)) return 0;
    return kernel.encode(in, out, length, textLength);
}

inline size_t decodeWith(const char* in, unsigned char* out, size_t length, const Kernel& kernel) {
    if (decodesNothing(out, length)) return 0;
    return kernel.decode(in, out, length, decodedCapacity(length) - padsAtEnd(in, length));
}

}  // namespace base64
}  // namespace android
