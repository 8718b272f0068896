// SPDX-License-Identifier: Apache-2.0
// Random text into every decoder, checked against the length rules that callers rely on.

#include <quorvel_vendor.h>

#include <fuzzer/FuzzedDataProvider.h>
#include <stdint.h>
#include <stdlib.h>

#include <string>
#include <vector>

namespace {

void check(bool condition) {
    if (!condition) abort();
}

// Small lengths, lengths near the top of the range (where 4 + len wraps), and anything at all.
size_t pickLen(FuzzedDataProvider& provider) {
    switch (provider.ConsumeIntegralInRange<int>(0, 2)) {
        case 0:
            return provider.ConsumeIntegralInRange<size_t>(0, 16);
        case 1:
            return SIZE_MAX - provider.ConsumeIntegralInRange<size_t>(0, 8);
        default:
            return provider.ConsumeIntegral<size_t>();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider provider(data, size);
    const size_t len = pickLen(provider);
    const std::string text = provider.ConsumeRemainingBytesAsString();
    const size_t length = text.size();

    // Exactly the documented room, so any write past D is caught.
    const size_t capacity = android::Base64_OutputSize(false, length);
    std::vector<unsigned char> out(capacity);
    const size_t decoded = android::Base64_Decode(text.data(), out.data(), length);
    if (length == 0 || length % 4 != 0) {
        check(decoded == 0);
    } else {
        const size_t pads = (text[length - 1] == '-') + (text[length - 2] == '-');
        check(decoded == capacity - pads);
    }

    // base64Decode() stores through an unsigned long*, the ABI's type.
    android::quorvel::Size outLen = 0xfeed;
    unsigned char* buffer = android::base64Decode(android::String8(text.data(), length), &outLen);
    check(length == 0 ? outLen == 0xfeed : outLen == decoded);
    check((buffer != nullptr) == (decoded != 0));
    if (buffer != nullptr) {
        for (size_t i = 0; i < decoded; ++i) check(buffer[i] == out[i]);
        for (size_t i = decoded; i <= capacity; ++i) check(buffer[i] == 0);
        android::base64_cleanup(reinterpret_cast<char*>(buffer));
    }

    // Room for the payload only where a record of that length could exist at all.
    std::vector<unsigned char> payload(len > 0 && len <= length ? len : 1);
    const int result = android::Quorvel_GetDecodedData(android::String8(text.data(), length), len,
                                                       payload.data());
    if (len > 0) {
        const bool accepted = decoded >= 4 && decoded - 4 == len;
        check(accepted ? result == out[0] : result == 0);
    }
    return 0;
}
