// SPDX-License-Identifier: Apache-2.0
// AddressSanitizer and HWAddressSanitizer (Android's memory sanitizer on arm64) see what the
// AArch64 NEON encoder's assembly reads and writes: they check none of an assembly block's
// accesses themselves, so the encoder checks the block's whole input and output before it
// runs. Here the input or the output of exactly one iteration of that
// block is a byte short, the last one, so that only a check of all that the block touches
// reports it.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "codec/Driver.h"
#include "codec/arm/Aarch64NeonKernel.h"
#include "support/Sanitizers.h"

#if defined(QUORVEL_AARCH64_NEON_KERNEL)
#include "codec/arm/Aarch64NeonEncodeIterations.h"
#endif

#if defined(QUORVEL_AARCH64_NEON_KERNEL) && \
        (defined(QUORVEL_TEST_ASAN) || defined(QUORVEL_TEST_HWASAN))

namespace android {
namespace base64 {
namespace {

// The bytes of one iteration: the kernel leaves the driver nothing, and the iteration's
// last store, the assembly's, writes the output's last byte.
constexpr size_t kBytes = neon::kIterationBytes;
constexpr size_t kChars = kBytes / 3 * 4;

struct Shortage {
    const char* name;
    size_t inputBytes, outputBytes;
};

void PrintTo(const Shortage& shortage, std::ostream* out) {
    *out << "the " << shortage.name << " a byte short";
}

// The child that dies is a fork of the test, not a new process: the emulator that runs a
// cross build's tests runs a fork, but a new process of the test's executable would need one
// of its own.
class Aarch64NeonAsan : public testing::TestWithParam<Shortage> {};

INSTANTIATE_TEST_SUITE_P(OneByteShort, Aarch64NeonAsan,
                         testing::Values(Shortage{"input", kBytes - 1, kChars},
                                         Shortage{"output", kBytes, kChars - 1}),
                         [](const testing::TestParamInfo<Shortage>& info) {
                             return info.param.name;
                         });

// What each sanitizer calls an access past a heap buffer.
#if defined(QUORVEL_TEST_HWASAN)
constexpr char kReport[] = "HWAddressSanitizer: tag-mismatch";
#else
constexpr char kReport[] = "AddressSanitizer: .*(heap-buffer-overflow|unknown-crash)";
#endif

TEST_P(Aarch64NeonAsan, ReportsTheIterationsAccessPastTheBuffer) {
    const std::unique_ptr<unsigned char[]> in(new unsigned char[GetParam().inputBytes]());
    const std::unique_ptr<char[]> out(new char[GetParam().outputBytes]);
    EXPECT_DEATH(encodeWith(in.get(), out.get(), kBytes, kNeon64Kernel), kReport);
}

}  // namespace
}  // namespace base64
}  // namespace android

#endif
