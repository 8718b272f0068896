// Every vector kernel against the scalar one through the whole-buffer codec: every input
// length up to several vector steps, each output at every alignment to 64 bytes, every
// buffer a heap block of exactly the size the call may touch, so that AddressSanitizer
// catches a read or write past it.

#include <gtest/gtest.h>
#include <string.h>

#include <algorithm>
#include <memory>
#include <new>
#include <random>
#include <string>
#include <vector>

#include "codec/Alphabet.h"
#include "codec/Driver.h"
#include "codec/KernelTable.h"
#include "support/TestCodecs.h"

namespace android {
namespace base64 {
namespace {

// Output alignments 0 to kAlignments - 1: a kernel may align its stores to its vector's width,
// up to 64 bytes, so that each of them takes another way through its first groups.
constexpr size_t kAlignments = 64;
constexpr unsigned char kSentinel = 0x5a;

// Room for |size| elements at |alignment| bytes past a multiple of 64: the tail of one heap
// block of exactly alignment + size bytes, so that AddressSanitizer sees a write past its
// end, with the bytes before it set to a sentinel that shows a write before its start.
template <typename T>
class RoomAt {
  public:
    RoomAt(size_t alignment, size_t size)
        : alignment_(alignment),
          size_(size),
          block_(static_cast<unsigned char*>(
                  ::operator new[](alignment + size * sizeof(T), std::align_val_t{64}))) {
        memset(block_, kSentinel, alignment);
    }
    ~RoomAt() { ::operator delete[](block_, std::align_val_t{64}); }
    RoomAt(const RoomAt&) = delete;
    RoomAt& operator=(const RoomAt&) = delete;

    T* data() { return reinterpret_cast<T*>(block_ + alignment_); }
    std::vector<T> contents() { return std::vector<T>(data(), data() + size_); }
    bool headUntouched() const {
        return std::all_of(block_, block_ + alignment_,
                           [](unsigned char byte) { return byte == kSentinel; });
    }

  private:
    const size_t alignment_, size_;
    unsigned char* const block_;
};

template <typename T>
std::unique_ptr<T[]> exactCopy(const std::vector<T>& from) {
    std::unique_ptr<T[]> copy(new T[from.size()]);
    if (!from.empty()) memcpy(copy.get(), from.data(), from.size());
    return copy;
}

// Every row of the table but the scalar kernel's, the reference.
std::vector<Codec> vectorKernels() {
    std::vector<Codec> kernels = codecsBesideTheScalarKernel();
    kernels.erase(std::remove_if(kernels.begin(), kernels.end(),
                                 [](const Codec& codec) { return codec.viaExports; }),
                  kernels.end());
    return kernels;
}

class KernelAgreement : public OnEachCodec {};

INSTANTIATE_TEST_SUITE_P(VectorKernels, KernelAgreement, testing::ValuesIn(vectorKernels()),
                         codecName);
// A build with the scalar kernel alone has nothing to compare.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(KernelAgreement);

// Compares the decoding of |text| on |kernel|, at every output alignment, with the scalar
// kernel's.
void expectDecodesLikeScalar(const Kernel& kernel, const std::vector<char>& text,
                             const std::string& what) {
    std::vector<unsigned char> expected(decodedCapacity(text.size()));
    const unsigned long decoded = decode(scalarKernel(), text.data(), expected.data(), text.size());
    expected.resize(decoded);
    const std::unique_ptr<char[]> in = exactCopy(text);
    for (size_t alignment = 0; alignment < kAlignments; ++alignment) {
        RoomAt<unsigned char> out(alignment, decoded);
        ASSERT_EQ(decode(kernel, in.get(), out.data(), text.size()), decoded)
                << what << ", output at " << alignment;
        EXPECT_EQ(out.contents(), expected) << what << ", output at " << alignment;
        EXPECT_TRUE(out.headUntouched()) << what << ", output at " << alignment;
    }
}

constexpr size_t kLongest = 7 * 96 + 3;  // past several pairs of steps and a single step

TEST_P(KernelAgreement, EncodesEveryLengthAtEveryAlignmentAsTheScalarKernelDoes) {
    const Kernel& kernel = *GetParam().kernel;
    std::mt19937 random(14);
    for (size_t length = 0; length <= kLongest; ++length) {
        std::vector<unsigned char> bytes(length);
        for (unsigned char& byte : bytes) byte = static_cast<unsigned char>(random());
        const unsigned long textLength = encodedLength(length);
        std::vector<char> expected(textLength);
        encode(scalarKernel(), bytes.data(), expected.data(), length);

        const std::unique_ptr<unsigned char[]> in = exactCopy(bytes);
        for (size_t alignment = 0; alignment < kAlignments; ++alignment) {
            RoomAt<char> out(alignment, textLength);
            ASSERT_EQ(encode(kernel, in.get(), out.data(), length), textLength)
                    << length << " bytes, output at " << alignment;
            EXPECT_EQ(out.contents(), expected) << length << " bytes, output at " << alignment;
            EXPECT_TRUE(out.headUntouched()) << length << " bytes, output at " << alignment;
        }
    }
}

// Half the characters from the alphabet, half any code at all, pads at the end or not.
TEST_P(KernelAgreement, DecodesEveryLengthAtEveryAlignmentAsTheScalarKernelDoes) {
    std::mt19937 random(14);
    for (size_t length = 4; length <= kLongest / 3 * 4; length += 4) {
        std::vector<char> text(length);
        for (char& c : text) {
            c = random() % 2 ? kAlphabet[random() % 64] : static_cast<char>(random());
        }
        if (length % 3 != 0) text[length - 1] = kPad;
        if (length % 5 == 0) text[length - 2] = kPad;
        expectDecodesLikeScalar(*GetParam().kernel, text, std::to_string(length) + " chars");
    }
}

// Every code at each of the four places of a group, all within a kernel's vector steps: the
// edges of the ranges that a kernel translates by lookups or comparisons, "*" and "+", "9"
// and ":", "@" and "A", "z" and "{", 0x7f and 0x80, are where it can go wrong.
TEST_P(KernelAgreement, DecodesEveryCodeAtEveryPlaceAsTheScalarKernelDoes) {
    std::vector<char> text;
    for (unsigned round = 0; round < 4; ++round) {
        for (unsigned code = 0; code < 256; ++code) {
            text.push_back(static_cast<char>((code + round) % 256));  // one place on each round
        }
    }
    // A last group after them, so that the 1024 codes all stay clear of the text's end.
    text.insert(text.end(), {'Q', 'U', 'J', 'D'});
    expectDecodesLikeScalar(*GetParam().kernel, text, "every code");
}

}  // namespace
}  // namespace base64
}  // namespace android
