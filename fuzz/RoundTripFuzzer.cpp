// SPDX-License-Identifier: Apache-2.0
// Random bytes encoded and decoded back, at both levels, must come back unchanged.

#include <quorvel_vendor.h>

#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "support/Sentinel.h"

namespace {

void check(bool condition) {
    if (!condition) abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const size_t textLength = android::Base64_OutputSize(true, size);
    std::vector<char> text(textLength + 1, static_cast<char>(kSentinel));
    check(android::Base64_Encode(data, text.data(), size) == (size == 0 ? 0 : textLength));
    // The extra character must survive, since the encoder adds no terminating zero.
    check(text[textLength] == static_cast<char>(kSentinel));

    // Room is three bytes per four characters, pads included, so it can exceed size: 4 bytes give
    // 8 characters and room for 6, and the two pads bring the decoded count back to 4.
    std::vector<unsigned char> back(android::Base64_OutputSize(false, textLength));
    check(android::Base64_Decode(text.data(), back.data(), textLength) == size);
    // An empty vector's data() may be null, which memcmp must not be given even for zero bytes.
    check(size == 0 || memcmp(back.data(), data, size) == 0);

    const android::String8 encoded = android::base64Encode(data, size);
    check(encoded.length() == (size == 0 ? 0 : textLength));
    check(memcmp(encoded.c_str(), text.data(), encoded.length()) == 0);
    // Empty text decodes to a null buffer, which the check below would abort on.
    if (size == 0) return 0;

    // base64Decode() stores through an unsigned long*, the ABI's type.
    android::quorvel::Size outLen = 0;
    unsigned char* decoded = android::base64Decode(encoded, &outLen);
    check(decoded != nullptr && outLen == size && memcmp(decoded, data, size) == 0);
    android::base64_cleanup(reinterpret_cast<char*>(decoded));
    return 0;
}
