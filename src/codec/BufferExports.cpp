// SPDX-License-Identifier: Apache-2.0
// The buffer codec's exports: the size rule, the encoder and the decoder on buffers that the
// caller owns, and the decoding table with its release.

#include <quorvel_vendor.h>

#include <string.h>

#include <new>

#include "codec/Alphabet.h"
#include "codec/AlwaysInline.h"
#include "codec/Dispatch.h"
#include "codec/Driver.h"
#include "codec/LineAligned.h"

// The codec counts in size_t, the exports in their ABI's unsigned long: on every ABI that
// Android builds the two have the same width, so a length passes between them unchanged.
static_assert(sizeof(size_t) == sizeof(android::quorvel::Size));

namespace android {

using base64::kDecodeTable;

quorvel::Size Base64_OutputSize(bool encode, quorvel::Size length) {
    return encode ? base64::encodedLength(length) : base64::decodedCapacity(length);
}

namespace {

// A call that the cutoff (base64::scalarBelow()) leaves to the chosen kernel: all of it
// where the kernel does whole buffers, else its bulk. The kernel comes last, as in the calls
// that it makes.
QUORVEL_ALWAYS_INLINE quorvel::Size encodeOn(const unsigned char* in, char* out,
                                             quorvel::Size length, const base64::Kernel& kernel) {
    if (base64::kHasWholeBufferKernel && kernel.encodeWhole != nullptr) {
        return base64::encodeWholeWith(in, out, length, kernel);
    }
    return base64::encodeBulkWith(in, out, length, kernel);
}

QUORVEL_ALWAYS_INLINE quorvel::Size decodeOn(const char* in, unsigned char* out,
                                             quorvel::Size length, const base64::Kernel& kernel) {
    if (base64::kHasWholeBufferKernel && kernel.decodeWhole != nullptr) {
        return base64::decodeWholeWith(in, out, length, kernel);
    }
    return base64::decodeBulkWith(in, out, length, kernel);
}

// The first call that the cutoff leaves to the kernel: the dispatch chooses, and the call
// takes the cutoff that comes with the choice.
__attribute__((noinline)) quorvel::Size encodeOnFirstUse(const unsigned char* in, char* out,
                                                         quorvel::Size length) {
    const base64::Kernel& kernel = base64::activeKernel();
    if (length < base64::scalarBelow()) return base64::encodeScalar(in, out, length);
    return encodeOn(in, out, length, kernel);
}

__attribute__((noinline)) quorvel::Size decodeOnFirstUse(const char* in, unsigned char* out,
                                                         quorvel::Size length) {
    const base64::Kernel& kernel = base64::activeKernel();
    if (length < base64::scalarBelow()) return base64::decodeScalar(in, out, length);
    return decodeOn(in, out, length, kernel);
}

}  // namespace

// Inputs under the cutoff go to the scalar loops without reading the chosen kernel. A call
// past it whose cutoff was read before the choice changed it may reach a kernel that leaves
// the last group to the driver with fewer than kBulkThreshold bytes: its bulk there gives
// the same result. Every path ends in a jump to the driver, so none saves registers.
QUORVEL_LINE_ALIGNED quorvel::Size Base64_Encode(const unsigned char* in, char* out,
                                                 quorvel::Size length) {
    if (__builtin_expect(length < base64::scalarBelow(), 1)) {
        return base64::encodeScalar(in, out, length);
    }
    const base64::Kernel* kernel = base64::onceChosen.kernel.load(std::memory_order_acquire);
    if (__builtin_expect(kernel == nullptr, 0)) return encodeOnFirstUse(in, out, length);
    return encodeOn(in, out, length, *kernel);
}

QUORVEL_LINE_ALIGNED quorvel::Size Base64_Decode(const char* in, unsigned char* out,
                                                 quorvel::Size length) {
    if (__builtin_expect(length < base64::scalarBelow(), 1)) {
        return base64::decodeScalar(in, out, length);
    }
    const base64::Kernel* kernel = base64::onceChosen.kernel.load(std::memory_order_acquire);
    if (__builtin_expect(kernel == nullptr, 0)) return decodeOnFirstUse(in, out, length);
    return decodeOn(in, out, length, *kernel);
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
