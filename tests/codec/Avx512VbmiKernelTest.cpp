// The AVX-512 VBMI kernel on its own: where it aligns its stores and how it finishes depend on
// the output's address modulo 64 and on the number of groups modulo 64, so it runs at every
// output address modulo 64 and at every group count up to past the point where decoding
// starts to align (256 groups) by any rest, against the scalar kernel. The input is a heap
// buffer of exactly its size, so that AddressSanitizer sees a read past it; guard bytes on
// both sides of the output show a write outside it.

#include <gtest/gtest.h>
#include <stdint.h>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

#include "codec/KernelTable.h"

namespace android {
namespace base64 {
namespace {

constexpr size_t kMostGroups = 256 + 64;
constexpr unsigned char kGuard = 0xa5;

const Kernel* kernelOrNull() {
#if defined(__x86_64__)
    return avx512VbmiKernel();
#else
    return nullptr;
#endif
}

// An output buffer of |size| bytes that starts |offset| bytes past a multiple of 64, with
// guard bytes on both sides.
class GuardedOutput {
  public:
    GuardedOutput(size_t offset, size_t size)
        : storage_(new unsigned char[kRoom + size]), size_(size) {
        const auto base = reinterpret_cast<uintptr_t>(storage_.get());
        data_ = storage_.get() + 64 + (64 - base % 64) % 64 + offset;
        std::fill(storage_.get(), storage_.get() + kRoom + size, kGuard);
    }

    unsigned char* data() { return data_; }
    std::vector<unsigned char> contents(size_t size) const { return {data_, data_ + size}; }
    bool guardsIntact() const {
        const auto isGuard = [](unsigned char byte) { return byte == kGuard; };
        return std::all_of(storage_.get(), data_, isGuard) &&
               std::all_of(data_ + size_, storage_.get() + kRoom + size_, isGuard);
    }

  private:
    static constexpr size_t kRoom = 64 + 63 + 63 + 64;  // guards, aligning, offset, guards

    std::unique_ptr<unsigned char[]> storage_;
    unsigned char* data_;
    size_t size_;
};

std::unique_ptr<unsigned char[]> randomBytes(size_t size, unsigned seed) {
    std::mt19937 random(seed);
    std::unique_ptr<unsigned char[]> bytes(new unsigned char[size]);
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<unsigned char>(random());
    return bytes;
}

TEST(Avx512VbmiKernel, EncodesAtEveryOutputAlignmentAsTheScalarKernelDoes) {
    const Kernel* kernel = kernelOrNull();
    if (kernel == nullptr) {
        GTEST_SKIP() << "This CPU or operating system has no AVX-512 VBMI: the avx512vbmi "
                        "kernel cannot run here, and its own tests are skipped.";
    }
    const std::unique_ptr<unsigned char[]> bytes = randomBytes(3 * kMostGroups, 19);
    for (size_t groups = 0; groups <= kMostGroups; ++groups) {
        const std::unique_ptr<unsigned char[]> in(new unsigned char[3 * groups]);
        std::copy(bytes.get(), bytes.get() + 3 * groups, in.get());
        std::vector<char> expected(4 * groups);
        ASSERT_EQ(groups, scalarKernel().encode(in.get(), groups, expected.data()));
        for (size_t offset = 0; offset < 64; ++offset) {
            GuardedOutput out(offset, 4 * groups);
            ASSERT_EQ(groups,
                      kernel->encode(in.get(), groups, reinterpret_cast<char*>(out.data())));
            ASSERT_EQ(std::vector<unsigned char>(expected.begin(), expected.end()),
                      out.contents(4 * groups))
                    << groups << " groups at offset " << offset;
            ASSERT_TRUE(out.guardsIntact()) << groups << " groups at offset " << offset;
        }
    }
}

// Every code, the pad and codes from 128 up among them, anywhere in the text.
TEST(Avx512VbmiKernel, DecodesAtEveryOutputAlignmentAsTheScalarKernelDoes) {
    const Kernel* kernel = kernelOrNull();
    if (kernel == nullptr) {
        GTEST_SKIP() << "This CPU or operating system has no AVX-512 VBMI: the avx512vbmi "
                        "kernel cannot run here, and its own tests are skipped.";
    }
    const std::unique_ptr<unsigned char[]> codes = randomBytes(4 * kMostGroups, 19);
    for (size_t groups = 0; groups <= kMostGroups; ++groups) {
        const std::unique_ptr<char[]> in(new char[4 * groups]);
        std::copy(codes.get(), codes.get() + 4 * groups, in.get());
        std::vector<unsigned char> expected(3 * groups + 1);
        ASSERT_EQ(groups, scalarKernel().decode(in.get(), groups, expected.data()));
        expected.pop_back();  // the spare byte, which a kernel may write anything to
        for (size_t offset = 0; offset < 64; ++offset) {
            GuardedOutput out(offset, 3 * groups + 1);
            ASSERT_EQ(groups, kernel->decode(in.get(), groups, out.data()));
            ASSERT_EQ(expected, out.contents(3 * groups))
                    << groups << " groups at offset " << offset;
            ASSERT_TRUE(out.guardsIntact()) << groups << " groups at offset " << offset;
        }
    }
}

}  // namespace
}  // namespace base64
}  // namespace android
