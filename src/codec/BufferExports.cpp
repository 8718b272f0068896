// SPDX-License-Identifier: Apache-2.0
// The buffer codec's exports: the size rule, the encoder and the decoder on buffers that the
// caller owns, and the decoding table with its release.

#include <quorvel_vendor.h>

#include <string.h>

#include <new>

#include "codec/Alphabet.h"
#include "codec/Dispatch.h"
#include "codec/Driver.h"

// The codec counts in size_t, the exports in their ABI's unsigned long: on every ABI that
// Android builds the two have the same width, so a length passes between them unchanged.
static_assert(sizeof(size_t) == sizeof(android::quorvel::Size));

namespace android {

using base64::kDecodeTable;

quorvel::Size Base64_OutputSize(bool encode, quorvel::Size length) {
    return encode ? base64::encodedLength(length) : base64::decodedCapacity(length);
}

// The smallest calls go to the scalar loops without an indirect call, every other call to
// the dispatch's kernel (Dispatch.h): both are jumps, so neither saves registers.
quorvel::Size Base64_Encode(const unsigned char* in, char* out, quorvel::Size length) {
    if (length < base64::kScalarBelow) return base64::encodeScalar(in, out, length);
    return base64::encodeWith(in, out, length, base64::kernelForCall());
}

quorvel::Size Base64_Decode(const char* in, unsigned char* out, quorvel::Size length) {
    if (length < base64::kScalarBelow) return base64::decodeScalar(in, out, length);
    return base64::decodeWith(in, out, length, base64::kernelForCall());
}

char* build_decoding_table() {
    char* table = new (std::nothrow) char[kDecodeTable.size()];
    if (table != nullptr) memcpy(table, kDecodeTable.data(), kDecodeTable.size());
    return table;
}

void base64_cleanup(char* buffer) {
    delete[] buffer;
}

}  // namespace android
