// SPDX-License-Identifier: Apache-2.0
// The whole-buffer codec: the checks and the lengths, then the kernel.

#include "codec/Driver.h"

#include "codec/Alphabet.h"
#include "codec/ScalarKernel.h"

namespace android {
namespace base64 {

namespace {

// The text's length for |length| bytes, or 0 where the call does nothing: a null output, no
// bytes, or a text too long to count.
size_t textLengthOf(const char* out, size_t length) {
    return out == nullptr ? 0 : encodedLength(length);
}

// The decoded length of the |length| characters at |in|, or 0 where the call does nothing: a
// null output, or a length that is 0 or no multiple of 4. Only the last two characters
// shorten the result, each on its own; a pad anywhere else decodes as six zero bits like any
// character outside the alphabet.
size_t decodedLengthOf(const char* in, const unsigned char* out, size_t length) {
    if (out == nullptr || length == 0 || length % 4 != 0) return 0;
    return decodedCapacity(length) - (in[length - 1] == kPad) - (in[length - 2] == kPad);
}

}  // namespace

size_t encodeScalar(const unsigned char* in, char* out, size_t length) {
    const size_t textLength = textLengthOf(out, length);
    return textLength == 0 ? 0 : scalar::encode(in, out, length, textLength);
}

size_t decodeScalar(const char* in, unsigned char* out, size_t length) {
    const size_t decoded = decodedLengthOf(in, out, length);
    return decoded == 0 ? 0 : scalar::decode(in, out, length, decoded);
}

size_t encodeWith(const Kernel& kernel, const unsigned char* in, char* out, size_t length) {
    const size_t textLength = textLengthOf(out, length);
    return textLength == 0 ? 0 : kernel.encode(in, out, length, textLength);
}

size_t decodeWith(const Kernel& kernel, const char* in, unsigned char* out, size_t length) {
    const size_t decoded = decodedLengthOf(in, out, length);
    return decoded == 0 ? 0 : kernel.decode(in, out, length, decoded);
}

}  // namespace base64
}  // namespace android
