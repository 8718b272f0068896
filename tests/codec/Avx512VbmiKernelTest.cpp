// The AVX-512 VBMI kernel on its own, through the driver, whose calls it takes whole. Short
// texts go a step at a time in masked loads and stores; longer ones align their stores,
// depending on where the output lies: on the address modulo 64, and on whether the output
// reaches into another page; how they finish depends on the number of groups modulo 64. So
// it runs at every output address modulo 64, within one page and across a page boundary, at
// every byte count up to past a 64-group block after the aligning steps of the longer texts
// by any rest, against the scalar kernel. The input is a heap buffer of exactly its size, so
// that AddressSanitizer sees a read past it; guard bytes on both sides of the output show a
// write outside it.

#include <gtest/gtest.h>
#include <stdint.h>

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <random>
#include <vector>

#include "codec/Alphabet.h"
#include "codec/Driver.h"
#include "codec/KernelTable.h"

namespace android {
namespace base64 {
namespace {

constexpr size_t kShortGroups = 256;  // the longest short text's, 1024 characters
constexpr size_t kMostGroups = kShortGroups + 63 + 64 + 64 + 63;
constexpr size_t kPage = 4096;
constexpr unsigned char kGuard = 0xa5;

#if defined(__x86_64__)
const Kernel* kernelOrNull() {
    return avx512VbmiKernel();
}
constexpr char kSkipped[] =
        "This CPU or operating system has no AVX-512 VBMI: the avx512vbmi kernel cannot run "
        "here, and its own tests are skipped.";
#else
const Kernel* kernelOrNull() {
    return nullptr;
}
constexpr char kSkipped[] =
        "The avx512vbmi kernel is for x86-64 only and this build has none: its own tests are "
        "skipped.";
#endif

// Room for an output placed |offset| bytes past a multiple of 64, either within a page or
// across a page boundary, with guard bytes on both sides.
class GuardedOutput {
  public:
    GuardedOutput() : storage_(new unsigned char[5 * kPage]) {
        const auto base = reinterpret_cast<uintptr_t>(storage_.get());
        boundary_ = storage_.get() + 2 * kPage - base % kPage;
    }

    unsigned char* place(size_t offset, size_t size, bool acrossPages) {
        data_ = acrossPages ? boundary_ - 64 * (1 + size / 128) + offset : boundary_ + 64 + offset;
        size_ = size;
        std::fill(data_ - 64, data_ + size + 64, kGuard);
        return data_;
    }

    std::vector<unsigned char> contents(size_t size) const { return {data_, data_ + size}; }
    bool guardsIntact() const {
        const auto isGuard = [](unsigned char byte) { return byte == kGuard; };
        return std::all_of(data_ - 64, data_, isGuard) &&
               std::all_of(data_ + size_, data_ + size_ + 64, isGuard);
    }

  private:
    std::unique_ptr<unsigned char[]> storage_;
    unsigned char* boundary_;  // a page boundary with more than a page on each side
    unsigned char* data_ = nullptr;
    size_t size_ = 0;
};

std::unique_ptr<unsigned char[]> randomBytes(size_t size, unsigned seed) {
    std::mt19937 random(seed);
    std::unique_ptr<unsigned char[]> bytes(new unsigned char[size]);
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<unsigned char>(random());
    return bytes;
}

TEST(Avx512VbmiKernel, EncodesWhereverItsOutputLiesAsTheScalarKernelDoes) {
    const Kernel* kernel = kernelOrNull();
    if (kernel == nullptr) GTEST_SKIP() << kSkipped;
    const std::unique_ptr<unsigned char[]> bytes = randomBytes(3 * kMostGroups + 2, 19);
    GuardedOutput out;
    for (size_t length = 1; length <= 3 * kMostGroups + 2; ++length) {
        const std::unique_ptr<unsigned char[]> in(new unsigned char[length]);
        std::copy(bytes.get(), bytes.get() + length, in.get());
        const size_t textLength = encodedLength(length);
        std::vector<char> chars(textLength);
        ASSERT_EQ(textLength, encode(scalarKernel(), in.get(), chars.data(), length));
        const std::vector<unsigned char> expected(chars.begin(), chars.end());
        for (bool acrossPages : {false, true}) {
            for (size_t offset = 0; offset < 64; ++offset) {
                char* at = reinterpret_cast<char*>(out.place(offset, textLength, acrossPages));
                ASSERT_EQ(textLength, encode(*kernel, in.get(), at, length));
                ASSERT_EQ(expected, out.contents(textLength))
                        << length << " bytes at offset " << offset << ", across pages "
                        << acrossPages;
                ASSERT_TRUE(out.guardsIntact()) << length << " bytes at offset " << offset
                                                << ", across pages " << acrossPages;
            }
        }
    }
}

// From 768 KiB of input on, the encoder first runs a loop that prefetches ahead, then hands
// the rest to its usual loops: at the threshold and on either side of it, with rests that end
// in each of those loops, at a few output offsets. The guards catch a store past the output.
TEST(Avx512VbmiKernel, EncodesLargeInputsAsTheScalarKernelDoes) {
    const Kernel* kernel = kernelOrNull();
    if (kernel == nullptr) GTEST_SKIP() << kSkipped;
    constexpr size_t kPrefetchFrom = (768 << 10) / 3;
    const std::vector<char> guard(64, static_cast<char>(kGuard));
    for (size_t groups : {kPrefetchFrom - 1, kPrefetchFrom, kPrefetchFrom + 1, kPrefetchFrom + 16,
                          kPrefetchFrom + 31}) {
        const size_t length = 3 * groups + groups % 3, textLength = encodedLength(length);
        const std::unique_ptr<unsigned char[]> in = randomBytes(length, 23);
        std::vector<char> expected(textLength);
        ASSERT_EQ(textLength, encode(scalarKernel(), in.get(), expected.data(), length));
        for (size_t offset : {0, 4, 17}) {
            std::vector<char> room(offset + textLength + 64, static_cast<char>(kGuard));
            ASSERT_EQ(textLength, encode(*kernel, in.get(), room.data() + offset, length));
            EXPECT_TRUE(std::equal(room.begin() + offset, room.end() - 64, expected.begin()))
                    << length << " bytes at offset " << offset;
            EXPECT_TRUE(std::equal(room.begin(), room.begin() + offset, guard.begin()) &&
                        std::equal(room.end() - 64, room.end(), guard.begin()))
                    << length << " bytes at offset " << offset;
        }
    }
}

// Every code, the pad and codes from 128 up among them, anywhere in the text, and texts that
// end in no pad, one or two, or a pad only second to last.
TEST(Avx512VbmiKernel, DecodesWhereverItsOutputLiesAsTheScalarKernelDoes) {
    const Kernel* kernel = kernelOrNull();
    if (kernel == nullptr) GTEST_SKIP() << kSkipped;
    const std::unique_ptr<unsigned char[]> codes = randomBytes(4 * kMostGroups, 19);
    GuardedOutput out;
    for (size_t groups = 1; groups <= kMostGroups; ++groups) {
        const size_t length = 4 * groups;
        const std::unique_ptr<char[]> in(new char[length]);
        std::copy(codes.get(), codes.get() + length, in.get());
        if (groups % 3 != 0) in[length - 1] = kPad;
        if (groups % 4 >= 2) in[length - 2] = kPad;
        std::vector<unsigned char> expected(3 * groups);
        expected.resize(decode(scalarKernel(), in.get(), expected.data(), length));
        for (bool acrossPages : {false, true}) {
            for (size_t offset = 0; offset < 64; ++offset) {
                unsigned char* at = out.place(offset, expected.size(), acrossPages);
                ASSERT_EQ(expected.size(), decode(*kernel, in.get(), at, length));
                ASSERT_EQ(expected, out.contents(expected.size()))
                        << groups << " groups at offset " << offset << ", across pages "
                        << acrossPages;
                ASSERT_TRUE(out.guardsIntact()) << groups << " groups at offset " << offset
                                                << ", across pages " << acrossPages;
            }
        }
    }
}

}  // namespace
}  // namespace base64
}  // namespace android
