// The buffer codec's exports: the size rule, the encoder and the decoder on buffers that the
// caller owns, and the decoding table with its release.

#include <quorvel_vendor.h>

#include <string.h>

#include <new>

#include "codec/Alphabet.h"
#include "codec/Dispatch.h"
#include "codec/Driver.h"

namespace android {

using base64::kDecodeTable;

// NOLINTBEGIN(google-runtime-int): the exports' lengths are unsigned long, by their ABI,
// and so are the lengths that these pass on.

unsigned long Base64_OutputSize(bool encode, unsigned long length) {
    return encode ? base64::encodedLength(length) : base64::decodedCapacity(length);
}

// Small inputs are left to the scalar loops, without consulting the dispatch.
unsigned long Base64_Encode(const unsigned char* in, char* out, unsigned long length) {
    return length < base64::kBulkThreshold
                   ? base64::encodeScalar(in, out, length)
                   : base64::encodeWith(base64::activeKernel(), in, out, length);
}

unsigned long Base64_Decode(const char* in, unsigned char* out, unsigned long length) {
    return length < base64::kBulkThreshold
                   ? base64::decodeScalar(in, out, length)
                   : base64::decodeWith(base64::activeKernel(), in, out, length);
}

// NOLINTEND(google-runtime-int)

char* build_decoding_table() {
    char* table = new (std::nothrow) char[kDecodeTable.size()];
    if (table != nullptr) memcpy(table, kDecodeTable.data(), kDecodeTable.size());
    return table;
}

void base64_cleanup(char* buffer) {
    delete[] buffer;
}

}  // namespace android
