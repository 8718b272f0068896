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

// NOLINTBEGIN(google-runtime-int): the exports' lengths are unsigned long, by their ABI,
// and so are the lengths that these pass on.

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
                                      unsigned long pads, unsigned char* out) {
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
QUORVEL_ALWAYS_INLINE unsigned long padsAtEnd(const unsigned char* in, unsigned long length) {
    return (in[length - 1] == kPad) + (in[length - 2] == kPad);
}

// The whole buffer: checks and lengths, then the bulk on |kernel|, if any, then the rest on
// the scalar loops. Forced inline, so that each entry point below gets its own copy, and the
// one without a kernel has no call in it.
QUORVEL_ALWAYS_INLINE unsigned long encodeBuffer(const Kernel* kernel, const unsigned char* in,
                                                 char* out, unsigned long length) {
    const unsigned long textLength = encodedLength(length);
    if (out == nullptr || textLength == 0) return 0;
    const size_t done = kernel != nullptr ? kernel->encode(in, length / 3, out) : 0;
    encodeRest(in + done * 3, in + length, out + done * 4);
    return textLength;
}

QUORVEL_ALWAYS_INLINE unsigned long decodeBuffer(const Kernel* kernel, const char* text,
                                                 unsigned char* out, unsigned long length) {
    if (out == nullptr || length == 0 || length % 4 != 0) return 0;
    const auto* in = reinterpret_cast<const unsigned char*>(text);
    const unsigned long pads = padsAtEnd(in, length);
    const unsigned long decoded = decodedCapacity(length) - pads;

    const size_t groups = length / 4 - 1;
    const size_t done = kernel != nullptr ? kernel->decode(text, groups, out) : 0;
    decodeRest(in, groups, done, pads, out);
    return decoded;
}

}  // namespace

// Each one apart, so that the exports only jump to them: a small input's path then saves no
// registers for a call that it does not make.
QUORVEL_LINE_ALIGNED unsigned long encodeScalar(const unsigned char* in, char* out,
                                                unsigned long length) {
    return encodeBuffer(nullptr, in, out, length);
}

QUORVEL_LINE_ALIGNED unsigned long decodeScalar(const char* in, unsigned char* out,
                                                unsigned long length) {
    return decodeBuffer(nullptr, in, out, length);
}

unsigned long encodeWith(const Kernel& kernel, const unsigned char* in, char* out,
                         unsigned long length) {
    if (kHasWholeBufferKernel && kernel.encodeWhole != nullptr) {
        return encodeWholeWith(in, out, length, kernel);
    }
    return encodeBuffer(&kernel, in, out, length);
}

unsigned long decodeWith(const Kernel& kernel, const char* in, unsigned char* out,
                         unsigned long length) {
    if (kHasWholeBufferKernel && kernel.decodeWhole != nullptr) {
        return decodeWholeWith(in, out, length, kernel);
    }
    return decodeBuffer(&kernel, in, out, length);
}

unsigned long encodeBulkWith(const unsigned char* in, char* out, unsigned long length,
                             const Kernel& kernel) {
    return encodeBuffer(&kernel, in, out, length);
}

unsigned long decodeBulkWith(const char* in, unsigned char* out, unsigned long length,
                             const Kernel& kernel) {
    return decodeBuffer(&kernel, in, out, length);
}

// The checks and the lengths, and the kernel's call as the last step: these save no
// registers.
unsigned long encodeWholeWith(const unsigned char* in, char* out, unsigned long length,
                              const Kernel& kernel) {
    const unsigned long textLength = encodedLength(length);
    if (out == nullptr || textLength == 0) return 0;
    return kernel.encodeWhole(in, out, length, textLength);
}

unsigned long decodeWholeWith(const char* text, unsigned char* out, unsigned long length,
                              const Kernel& kernel) {
    if (out == nullptr || length == 0 || length % 4 != 0) return 0;
    const auto* in = reinterpret_cast<const unsigned char*>(text);
    return kernel.decodeWhole(text, out, length, decodedCapacity(length) - padsAtEnd(in, length));
}

// NOLINTEND(google-runtime-int)

}  // namespace base64
}  // namespace android
