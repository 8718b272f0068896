// SPDX-License-Identifier: Apache-2.0
// The whole-buffer codec on the scalar loops: the checks and the lengths, then the loops.

#include "codec/Driver.h"

#include "codec/ScalarLoops.h"

namespace android {
namespace base64 {

size_t encodeScalar(const unsigned char* in, char* out, size_t length) {
    const size_t textLength = textLengthOf(out, length);
    return textLength == 0 ? 0 : scalar::encode(in, out, length, textLength);
}

size_t decodeScalar(const char* in, unsigned char* out, size_t length) {
    const size_t decoded = decodedLengthOf(in, out, length);
    return decoded == 0 ? 0 : scalar::decode(in, out, length, decoded);
}

}  // namespace base64
}  // namespace android
