// Every kernel against the scalar reference on random input: the same characters and
// count when encoding, the same bytes and count when decoding, at any alignment and
// length, with pads, characters outside the alphabet and high bytes anywhere.

#include <quorvel_vendor.h>

#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "codec/Driver.h"
#include "codec/KernelTable.h"

namespace {

void check(bool condition) {
    if (!condition) abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace android::base64;
    if (size == 0) return 0;
    // The first byte picks a misalignment of the rest.
    const size_t offset = data[0] % 16;
    std::vector<uint8_t> buffer(offset + size - 1);
    if (size > 1) memcpy(buffer.data() + offset, data + 1, size - 1);
    const uint8_t* in = buffer.data() + offset;
    const size_t length = size - 1;

    const unsigned long textLength = android::Base64_OutputSize(true, length);
    std::vector<char> expectedText(textLength + 1, 0x5a);
    const unsigned long encoded = encode(scalarKernel(), in, expectedText.data(), length);
    // The input read as text, cut to whole groups so that it decodes.
    const auto* text = reinterpret_cast<const char*>(in);
    const unsigned long textIn = length / 4 * 4;
    std::vector<unsigned char> expectedBytes(android::Base64_OutputSize(false, textIn) + 1, 0x5a);
    const unsigned long decoded = decode(scalarKernel(), text, expectedBytes.data(), textIn);

    for (const Kernel* kernel : supportedKernels()) {
        std::vector<char> chars(textLength + 1, 0x5a);
        check(encode(*kernel, in, chars.data(), length) == encoded);
        check(chars == expectedText);
        std::vector<unsigned char> bytes(expectedBytes.size(), 0x5a);
        check(decode(*kernel, text, bytes.data(), textIn) == decoded);
        check(bytes == expectedBytes);
    }
    return 0;
}
