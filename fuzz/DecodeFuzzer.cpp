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

// Small lengths, lengths near 2^64 (where 4 + len wraps), and anything at all.
unsigned long pickLen(FuzzedDataProvider& provider) {
    switch (provider.ConsumeIntegralInRange<int>(0, 2)) {
        case 0:
            return provider.ConsumeIntegralInRange<unsigned long>(0, 16);
        case 1:
            return ~0ul - provider.ConsumeIntegralInRange<unsigned long>(0, 8);
        default:
            return provider.ConsumeIntegral<unsigned long>();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider provider(data, size);
    const unsigned long len = pickLen(provider);
    const std::string text = provider.ConsumeRemainingBytesAsString();
    const unsigned long length = text.size();

    // Exactly the documented room, so any write past D is caught.
    const unsigned long capacity = android::Base64_OutputSize(false, length);
    std::vector<unsigned char> out(capacity);
    const unsigned long decoded = android::Base64_Decode(text.data(), out.data(), length);
    if (length == 0 || length % 4 != 0) {
        check(decoded == 0);
    } else {
        const unsigned long pads = (text[length - 1] == '-') + (text[length - 2] == '-');
        check(decoded == capacity - pads);
    }

    unsigned long outLen = 0xfeed;
    unsigned char* buffer = android::base64Decode(android::String8(text.data(), length), &outLen);
    check(length == 0 ? outLen == 0xfeed : outLen == decoded);
    check((buffer != nullptr) == (decoded != 0));
    if (buffer != nullptr) {
        for (unsigned long i = 0; i < decoded; ++i) check(buffer[i] == out[i]);
        for (unsigned long i = decoded; i <= capacity; ++i) check(buffer[i] == 0);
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
