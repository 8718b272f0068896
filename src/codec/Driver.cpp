// SPDX-License-Identifier: Apache-2.0
// The whole-buffer codec: the checks and the lengths, a kernel for the bulk, the scalar loops
// for what it leaves, and the last group with its pads.

#include "codec/Driver.h"

#include <stdint.h>
#include <string.h>

#include "codec/Alphabet.h"
#include "codec/AlwaysInline.h"
#include "codec/LineAligned.h"
#include "codec/ScalarLoops.h"

namespace android {
namespace base64 {

namespace {

// The whole groups of [in, end), then the last one or two bytes, if any: the missing ones
// count as zero, and each missing byte turns one trailing character into the pad.
QUORVEL_ALWAYS_INLINE void encodeRest(const unsigned char* in, const unsigned char* const end,
                                      char* out) {
    const scalar::EncodePosition rest = scalar::encodeWholeGroups(in, end, out);
    in = rest.in;
    out = rest.out;
    if (end - in == 1) {
        const uint32_t chars = scalar::kCharPairs[in[0] << 4] |
                               uint32_t{static_cast<unsigned char>(kPad)} << 16 |
                               uint32_t{static_cast<unsigned char>(kPad)} << 24;
        memcpy(out, &chars, sizeof(chars));
    } else if (end - in == 2) {
        const unsigned group = in[0] << 8 | in[1];
        const uint32_t chars = scalar::kCharPairs[group >> 4] |
                               uint32_t{static_cast<unsigned char>(kAlphabet[(group & 0x0f) << 2])}
                                       << 16 |
                               uint32_t{static_cast<unsigned char>(kPad)} << 24;
        memcpy(out, &chars, sizeof(chars));
    }
}

// All groups but the last, from |done| on, then the last, which yields one byte less for
// each pad that shortens the result. The last group always writes its first byte: the
// spare byte that the loops before it may use.
// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): two counts of groups, at one call.
QUORVEL_ALWAYS_INLINE void decodeRest(const unsigned char* in, size_t groups, size_t done,
                                      size_t pads, unsigned char* out) {
    scalar::decodeWholeGroups(in + done * 4, groups - done, out + done * 3);
    const uint32_t last = scalar::bytesOfGroupAt(in + groups * 4);
    out += groups * 3;
    out[0] = static_cast<unsigned char>(last);
    if (pads < 2) out[1] = static_cast<unsigned char>(last >> 8);
    if (pads < 1) out[2] = static_cast<unsigned char>(last >> 16);
}

// The pads that shorten the result of a text of |length| characters, a multiple of 4 and at
// least 4: only the last two characters, each on its own; a pad anywhere else decodes as six
// zero bits like any character outside the alphabet.
QUORVEL_ALWAYS_INLINE size_t padsAtEnd(const unsigned char* in, size_t length) {
    return (in[length - 1] == kPad) + (in[length - 2] == kPad);
}

// The whole buffer: checks and lengths, then the bulk on |kernel|, if any, then the rest on
// the scalar loops. Forced inline, so that each entry point below gets its own copy, and the
// one without a kernel has no call in it.
QUORVEL_ALWAYS_INLINE size_t encodeBuffer(const Kernel* kernel, const unsigned char* in, char* out,
                                          size_t length) {
    const size_t textLength = encodedLength(length);
    if (out == nullptr || textLength == 0) return 0;
    const size_t done = kernel != nullptr ? kernel->encode(in, length / 3, out) : 0;
    encodeRest(in + done * 3, in + length, out + done * 4);
    return textLength;
}

QUORVEL_ALWAYS_INLINE size_t decodeBuffer(const Kernel* kernel, const char* text,
                                          unsigned char* out, size_t length) {
    if (out == nullptr || length == 0 || length % 4 != 0) return 0;
    const auto* in = reinterpret_cast<const unsigned char*>(text);
    const size_t pads = padsAtEnd(in, length);
    const size_t decoded = decodedCapacity(length) - pads;

    const size_t groups = length / 4 - 1;
    const size_t done = kernel != nullptr ? kernel->decode(text, groups, out) : 0;
    decodeRest(in, groups, done, pads, out);
    return decoded;
}

}  // namespace

// Each one apart, so that the exports only jump to them: a small input's path then saves no
// registers for a call that it does not make.
QUORVEL_LINE_ALIGNED size_t encodeScalar(const unsigned char* in, char* out, size_t length) {
    return encodeBuffer(nullptr, in, out, length);
}

QUORVEL_LINE_ALIGNED size_t decodeScalar(const char* in, unsigned char* out, size_t length) {
    return decodeBuffer(nullptr, in, out, length);
}

size_t encodeWith(const Kernel& kernel, const unsigned char* in, char* out, size_t length) {
    if (kHasWholeBufferKernel && kernel.encodeWhole != nullptr) {
        return encodeWholeWith(in, out, length, kernel);
    }
    return encodeBuffer(&kernel, in, out, length);
}

size_t decodeWith(const Kernel& kernel, const char* in, unsigned char* out, size_t length) {
    if (kHasWholeBufferKernel && kernel.decodeWhole != nullptr) {
        return decodeWholeWith(in, out, length, kernel);
    }
    return decodeBuffer(&kernel, in, out, length);
}

size_t encodeBulkWith(const unsigned char* in, char* out, size_t length, const Kernel& kernel) {
    return encodeBuffer(&kernel, in, out, length);
}

size_t decodeBulkWith(const char* in, unsigned char* out, size_t length, const Kernel& kernel) {
    return decodeBuffer(&kernel, in, out, length);
}

// The checks and the lengths, and the kernel's call as the last step: these save no
// registers.
size_t encodeWholeWith(const unsigned char* in, char* out, size_t length, const Kernel& kernel) {
    const size_t textLength = encodedLength(length);
    if (out == nullptr || textLength == 0) return 0;
    return kernel.encodeWhole(in, out, length, textLength);
}

size_t decodeWholeWith(const char* text, unsigned char* out, size_t length, const Kernel& kernel) {
    if (out == nullptr || length == 0 || length % 4 != 0) return 0;
    const auto* in = reinterpret_cast<const unsigned char*>(text);
    return kernel.decodeWhole(text, out, length, decodedCapacity(length) - padsAtEnd(in, length));
}

}  // namespace base64
}  // namespace android
