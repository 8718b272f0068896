// SPDX-License-Identifier: Apache-2.0
// The whole-buffer codec on the scalar loops: the checks and the lengths, then the loops.

#include "codec/Driver.h"

#include "codec/ScalarLoops.h"

namespace android {
namespace base64 {

size_t encodeScalar(const unsigned char* in, char* out, size_t length) {
    const size_t textLength = encodedLength(length);
    if (encodesNothing(out, textLength)) return 0;
    scalar::encodeRest(in, in + length, out);
    return textLength;
}

// The pads go to the scalar loops as they are, not as a length for them to count back from.
size_t decodeScalar(const char* in, unsigned char* out, size_t length) {
    if (decodesNothing(out, length)) return 0;
    const size_t pads = padsAtEnd(in, length), decoded = decodedCapacity(length) - pads;
    scalar::decodeRest(reinterpret_cast<const unsigned char*>(in), length / 4, 0, pads, out);
    return decoded;
}

}  // namespace base64
}  // namespace android
