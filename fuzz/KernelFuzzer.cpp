// SPDX-License-Identifier: Apache-2.0
// Every kernel against the scalar reference on random input: the same characters and
// count when encoding, the same bytes and count when decoding, at any alignment and
// length, with pads, characters outside the alphabet and high bytes anywhere.

#include <quorvel_vendor.h>

#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <vector>

#include "codec/Driver.h"
#include "codec/KernelTable.h"
#include "codec/ScalarKernel.h"
#include "support/Sentinel.h"

namespace {

void check(bool condition) {
    if (!condition) abort();
}

template <typename T>
bool untouched(const T* from, size_t size) {
    return std::all_of(from, from + size, [](T byte) { return byte == T(kSentinel); });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using android::base64::decodeScalar;
    using android::base64::decodeWith;
    using android::base64::encodeScalar;
    using android::base64::encodeWith;
    using android::base64::Kernel;
    using android::base64::kernelTable;
    using android::base64::kScalarKernel;
    if (size == 0) return 0;
    // The first byte picks a misalignment of the rest, by its low three bits, and of the
    // outputs, by its high five, in steps of two bytes up to 62: a kernel may align its
    // stores to up to 64 bytes (its storeAlignment).
    const size_t offset = data[0] % 8, outOffset = size_t{data[0]} / 8 * 2;
    std::vector<uint8_t> buffer(offset + size - 1);
    if (size > 1) memcpy(buffer.data() + offset, data + 1, size - 1);
    const uint8_t* in = buffer.data() + offset;
    const size_t length = size - 1;

    const size_t textLength = android::Base64_OutputSize(true, length);
    std::vector<char> expectedText(textLength + 1, static_cast<char>(kSentinel));
    const size_t encoded = encodeScalar(in, expectedText.data(), length);
    // The input read as text, cut to whole groups so that it decodes.
    const auto* text = reinterpret_cast<const char*>(in);
    const size_t textIn = length / 4 * 4;
    std::vector<unsigned char> expectedBytes(android::Base64_OutputSize(false, textIn) + 1,
                                             kSentinel);
    const size_t decoded = decodeScalar(text, expectedBytes.data(), textIn);

    for (const Kernel* kernel : kernelTable()) {
        if (kernel == &kScalarKernel || !kernel->supported()) continue;  // the reference
        // The sentinels around each output show a write past either end.
        std::vector<char> chars(outOffset + textLength + 1, static_cast<char>(kSentinel));
        check(encodeWith(in, chars.data() + outOffset, length, *kernel) == encoded);
        check(std::equal(expectedText.begin(), expectedText.end(), chars.begin() + outOffset));
        check(untouched(chars.data(), outOffset));
        std::vector<unsigned char> bytes(outOffset + expectedBytes.size(), kSentinel);
        check(decodeWith(text, bytes.data() + outOffset, textIn, *kernel) == decoded);
        check(std::equal(expectedBytes.begin(), expectedBytes.end(), bytes.begin() + outOffset));
        check(untouched(bytes.data(), outOffset));
    }
    return 0;
}
