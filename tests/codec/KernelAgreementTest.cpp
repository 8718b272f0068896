// Every vector kernel against the scalar one through the whole-buffer codec: every input
// length up to several vector steps, each in a heap buffer of exactly the size the call may
// touch, so that AddressSanitizer catches a read or write past it.

#include <gtest/gtest.h>
#include <string.h>

#include <memory>
#include <random>
#include <vector>

#include "codec/Alphabet.h"
#include "codec/Driver.h"
#include "codec/KernelTable.h"

namespace android {
namespace base64 {
namespace {

std::vector<const Kernel*> vectorKernels() {
    std::vector<const Kernel*> kernels = supportedKernels();
    kernels.pop_back();  // the scalar one, the reference
    return kernels;
}

template <typename T>
std::unique_ptr<T[]> exactCopy(const std::vector<T>& from) {
    std::unique_ptr<T[]> copy(new T[from.size()]);
    if (!from.empty()) memcpy(copy.get(), from.data(), from.size());
    return copy;
}

// Compares the decoding of |text| on every vector kernel with the scalar kernel's.
void expectDecodesLikeScalar(const std::vector<char>& text, const char* what) {
    std::vector<unsigned char> expected(decodedCapacity(text.size()));
    const unsigned long decoded = decode(scalarKernel(), text.data(), expected.data(), text.size());
    expected.resize(decoded);
    const std::unique_ptr<char[]> in = exactCopy(text);
    for (const Kernel* kernel : vectorKernels()) {
        std::unique_ptr<unsigned char[]> out(new unsigned char[decoded]);
        ASSERT_EQ(decode(*kernel, in.get(), out.get(), text.size()), decoded)
                << kernel->name << ", " << what;
        EXPECT_EQ(std::vector<unsigned char>(out.get(), out.get() + decoded), expected)
                << kernel->name << ", " << what;
    }
}

constexpr size_t kLongest = 7 * 96 + 3;  // past several pairs of steps and a single step

TEST(KernelAgreement, EncodesEveryLengthAsTheScalarKernelDoes) {
    std::mt19937 random(14);
    for (size_t length = 0; length <= kLongest; ++length) {
        std::vector<unsigned char> bytes(length);
        for (unsigned char& byte : bytes) byte = static_cast<unsigned char>(random());
        const unsigned long textLength = encodedLength(length);
        std::vector<char> expected(textLength);
        encode(scalarKernel(), bytes.data(), expected.data(), length);

        const std::unique_ptr<unsigned char[]> in = exactCopy(bytes);
        for (const Kernel* kernel : vectorKernels()) {
            std::unique_ptr<char[]> out(new char[textLength]);
            ASSERT_EQ(encode(*kernel, in.get(), out.get(), length), textLength)
                    << kernel->name << ", " << length << " bytes";
            EXPECT_EQ(std::vector<char>(out.get(), out.get() + textLength), expected)
                    << kernel->name << ", " << length << " bytes";
        }
    }
}

// Half the characters from the alphabet, half any code at all, pads at the end or not.
TEST(KernelAgreement, DecodesEveryLengthAsTheScalarKernelDoes) {
    std::mt19937 random(14);
    for (size_t length = 4; length <= kLongest / 3 * 4; length += 4) {
        std::vector<char> text(length);
        for (char& c : text) {
            c = random() % 2 ? kAlphabet[random() % 64] : static_cast<char>(random());
        }
        if (length % 3 != 0) text[length - 1] = kPad;
        if (length % 5 == 0) text[length - 2] = kPad;
        expectDecodesLikeScalar(text, std::to_string(length).c_str());
    }
}

// Every code at each of the four places of a group, all within a kernel's vector steps: the
// edges of the ranges that a kernel translates by lookups or comparisons, "*" and "+", "9"
// and ":", "@" and "A", "z" and "{", 0x7f and 0x80, are where it can go wrong.
TEST(KernelAgreement, DecodesEveryCodeAtEveryPlaceAsTheScalarKernelDoes) {
    std::vector<char> text;
    for (unsigned round = 0; round < 4; ++round) {
        for (unsigned code = 0; code < 256; ++code) {
            text.push_back(static_cast<char>((code + round) % 256));  // one place on each round
        }
    }
    // The last group goes to the driver's scalar finish; the 1024 codes all stay in the bulk.
    text.insert(text.end(), {'Q', 'U', 'J', 'D'});
    expectDecodesLikeScalar(text, "every code");
}

}  // namespace
}  // namespace base64
}  // namespace android
