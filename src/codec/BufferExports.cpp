// The buffer codec's exports: the size rule, the encoder and the decoder on buffers that the
// caller owns, and the decoding table with its release.

#include <quorvel_vendor.h>

#include <string.h>

#include <new>

#include "codec/Alphabet.h"
#include "codec/AlwaysInline.h"
#include "codec/Dispatch.h"
#include "codec/Driver.h"

namespace android {

using base64::kDecodeTable;

// NOLINTBEGIN(google-runtime-int): the exports' lengths are unsigned long, by their ABI,
// and so are the lengths that these pass on.

unsigned long Base64_OutputSize(bool encode, unsigned long length) {
    return encode ? base64::encodedLength(length) : base64::decodedCapacity(length);
}

namespace {

// Where the active kernel does whole buffers, every call that reaches here goes to it.
// Otherwise small inputs are left to the scalar loops. The kernel comes last, as in the calls
// that it makes.
QUORVEL_ALWAYS_INLINE unsigned long encodeOn(const unsigned char* in, char* out,
                                             unsigned long length, const base64::Kernel& kernel) {
    if (base64::kHasWholeBufferKernel && kernel.encodeWhole != nullptr) {
        return base64::encodeWholeWith(in, out, length, kernel);
    }
    return length < base64::kBulkThreshold ? base64::encodeScalar(in, out, length)
                                           : base64::encodeBulkWith(in, out, length, kernel);
}

QUORVEL_ALWAYS_INLINE unsigned long decodeOn(const char* in, unsigned char* out,
                                             unsigned long length, const base64::Kernel& kernel) {
    if (base64::kHasWholeBufferKernel && kernel.decodeWhole != nullptr) {
        return base64::decodeWholeWith(in, out, length, kernel);
    }
    return length < base64::kBulkThreshold ? base64::decodeScalar(in, out, length)
                                           : base64::decodeBulkWith(in, out, length, kernel);
}

// The first call: the dispatch chooses, and its choice takes the call.
__attribute__((noinline)) unsigned long encodeOnFirstUse(const unsigned char* in, char* out,
                                                         unsigned long length) {
    return encodeOn(in, out, length, base64::activeKernel());
}

__attribute__((noinline)) unsigned long decodeOnFirstUse(const char* in, unsigned char* out,
                                                         unsigned long length) {
    return decodeOn(in, out, length, base64::activeKernel());
}

}  // namespace

// The smallest inputs go to the scalar loops without consulting the dispatch. Every path
// ends in a jump to the driver, so none saves registers.
constexpr size_t kScalarBelow =
        base64::kHasWholeBufferKernel ? base64::kWholeBufferFrom : base64::kBulkThreshold;

unsigned long Base64_Encode(const unsigned char* in, char* out, unsigned long length) {
    if (__builtin_expect(length < kScalarBelow, 1)) return base64::encodeScalar(in, out, length);
    const base64::Kernel* kernel = base64::activeKernelOnceChosen.load(std::memory_order_acquire);
    if (__builtin_expect(kernel == nullptr, 0)) return encodeOnFirstUse(in, out, length);
    return encodeOn(in, out, length, *kernel);
}

unsigned long Base64_Decode(const char* in, unsigned char* out, unsigned long length) {
    if (__builtin_expect(length < kScalarBelow, 1)) return base64::decodeScalar(in, out, length);
    const base64::Kernel* kernel = base64::activeKernelOnceChosen.load(std::memory_order_acquire);
    if (__builtin_expect(kernel == nullptr, 0)) return decodeOnFirstUse(in, out, length);
    return decodeOn(in, out, length, *kernel);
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
