// SPDX-License-Identifier: Apache-2.0
// The codec against OpenSSL's Base64 on random data: the same text but for the pad, and the
// same bytes back.

#include <quorvel_vendor.h>

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/TestBytes.h"
#include "support/TestCodecs.h"

namespace android {
namespace {

class OpenSslDifferential : public OnEachCodec {};

INSTANTIATE_TEST_SUITE_P(AllKernels, OpenSslDifferential, testing::ValuesIn(allCodecs()),
                         codecName);

TEST_P(OpenSslDifferential, EncodeAndDecodeAgreeOnEveryLength) {
    const Codec& codec = GetParam();
    PseudoRandom random(20261222);
    for (size_t n = 0; n <= 1000; ++n) {
        std::vector<unsigned char> bytes(n);
        std::generate(bytes.begin(), bytes.end(),
                      [&] { return static_cast<unsigned char>(random()); });

        std::string reference(Base64_OutputSize(true, n) + 1, '\0');
        const int referenceLength = EVP_EncodeBlock(
                reinterpret_cast<unsigned char*>(reference.data()), bytes.data(), n);
        reference.resize(referenceLength);
        std::replace(reference.begin(), reference.end(), '=', '-');

        // Exact sizes on both sides, so that AddressSanitizer sees any access past either end.
        const Result<std::string> encoded = codec.encodeExact(bytes);
        ASSERT_EQ(reference.size(), encoded.returned) << n;
        ASSERT_EQ(reference, encoded.output) << n;
        if (n == 0) continue;
        const std::string& text = encoded.output;

        // OpenSSL counts the pad's bytes too; compare the bytes that the text stands for.
        std::string padded = text;
        std::replace(padded.begin(), padded.end(), '-', '=');
        std::vector<unsigned char> expected(Base64_OutputSize(false, text.size()));
        ASSERT_EQ(static_cast<int>(expected.size()),
                  EVP_DecodeBlock(expected.data(),
                                  reinterpret_cast<const unsigned char*>(padded.data()),
                                  padded.size()));
        expected.resize(n);
        ASSERT_EQ(bytes, expected) << n;

        const Result<std::vector<unsigned char>> decoded = codec.decodeExact(text, n);
        ASSERT_EQ(n, decoded.returned) << n;
        ASSERT_EQ(expected, decoded.output) << n;
    }
}

}  // namespace
}  // namespace android
