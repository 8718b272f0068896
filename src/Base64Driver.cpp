// The whole-buffer codec: the checks and the lengths, a kernel for the bulk, the scalar loops
// for what it leaves, and the last group with its pads.

#include "Base64Driver.h"

#include <stdint.h>
#include <string.h>

#include "Base64Alphabet.h"
#include "Base64Scalar.h"

namespace android {
namespace base64 {

unsigned long encodeWith(const Kernel* kernel, const unsigned char* in, char* out,
                         unsigned long length) {
    const unsigned long textLength = encodedLength(length);
    if (out == nullptr || textLength == 0) return 0;

    const unsigned char* const end = in + length;
    if (kernel != nullptr) {
        const size_t done = kernel->encode(in, length, out);
        in += done;
        out += done / 3 * 4;
    }
    const scalar::EncodePosition rest = scalar::encodeWholeGroups(in, end, out);
    in = rest.in;
    out = rest.out;
    // The last one or two bytes: the missing ones count as zero, and each missing byte
    // turns one trailing character into the pad.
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
    return textLength;
}

unsigned long decodeWith(const Kernel* kernel, const char* text, unsigned char* out,
                         unsigned long length) {
    if (out == nullptr || length == 0 || length % 4 != 0) return 0;
    const auto* in = reinterpret_cast<const unsigned char*>(text);

    // Only the last two characters shorten the result, each on its own; a pad anywhere
    // else decodes as six zero bits like any character outside the alphabet.
    const unsigned long pads = (in[length - 1] == kPad) + (in[length - 2] == kPad);
    const unsigned long decoded = decodedCapacity(length) - pads;

    // All groups but the last, which yields one byte less for each pad that shortens the
    // result, and which always writes its first byte: the spare byte the loops may use.
    const size_t groups = length / 4 - 1;
    const size_t done = kernel != nullptr ? kernel->decode(text, groups, out) : 0;
    scalar::decodeWholeGroups(in + done * 4, groups - done, out + done * 3);

    const uint32_t last = scalar::bytesOfGroupAt(in + groups * 4);
    out += groups * 3;
    out[0] = static_cast<unsigned char>(last);
    if (pads < 2) out[1] = static_cast<unsigned char>(last >> 8);
    if (pads < 1) out[2] = static_cast<unsigned char>(last >> 16);
    return decoded;
}

}  // namespace base64
}  // namespace android
