// SPDX-License-Identifier: Apache-2.0
// The programs that bench/arm/neon-mca.py runs under qemu:
// - one whole-buffer call for it to trace: encoding 64 KiB, or decoding their text, on the
//   kernel named by the second argument. The script keeps the instructions executed from
//   the entry of probe::encodeCall() or decodeCall() until it returns here.
// - "check-loops": every encoding loop of NeonEncodeLoops.cpp against the scalar kernel, at
//   every length up to a few of their iterations, so that no loop is costed that encodes
//   anything else.
//
// usage: neon_mca_probe encode|decode scalar|neon
//        neon_mca_probe check-loops

#include <stdio.h>
#include <string.h>

#include <vector>

#include "NeonEncodeLoops.h"
#include "codec/Driver.h"
#include "codec/ScalarKernel.h"
#include "codec/arm/Aarch64NeonKernel.h"
#include "codec/arm/Arm32NeonKernel.h"

using android::base64::Kernel;

namespace {

unsigned char bytes[64 * 1024];
char text[(sizeof(bytes) + 2) / 3 * 4];
unsigned char decoded[sizeof(bytes) + 1];

// The groups that |loop| encodes of each length, in buffers of exactly their size, as the
// scalar kernel encodes them, leaving the driver at most a few steps' groups.
bool checkLoops() {
    bool ok = true;
    for (const android::base64::loops::EncodeLoop& loop : android::base64::loops::encodeLoops()) {
        for (size_t groups = 0; groups <= 1024; ++groups) {
            const std::vector<unsigned char> in(bytes, bytes + 3 * groups);
            std::vector<char> expected(4 * groups), out(4 * groups);
            android::base64::encodeScalar(in.data(), expected.data(), 3 * groups);
            const size_t done = loop.encode(in.data(), groups, out.data());
            if (done > groups || groups - done > 256 ||
                memcmp(out.data(), expected.data(), 4 * done) != 0) {
                printf("%s: wrong at %zu groups (encoded %zu)\n", loop.name, groups, done);
                ok = false;
                break;
            }
        }
    }
    return ok;
}

}  // namespace

// The traced calls: the driver's whole call on |kernel|, each in a function of its own, as the
// driver's entries are inline.
namespace probe {

__attribute__((noinline)) size_t encodeCall(const Kernel& kernel) {
    return android::base64::encodeWith(bytes, text, sizeof(bytes), kernel);
}

__attribute__((noinline)) size_t decodeCall(const Kernel& kernel) {
    return android::base64::decodeWith(text, decoded, sizeof(text), kernel);
}

}  // namespace probe

int main(int argc, char** argv) {
    for (size_t i = 0; i < sizeof(bytes); ++i) bytes[i] = static_cast<unsigned char>(i * 167 + 13);
    if (argc == 2 && strcmp(argv[1], "check-loops") == 0) return checkLoops() ? 0 : 1;
    if (argc != 3) return 2;
    const Kernel* kernel = &android::base64::kScalarKernel;
    if (strcmp(argv[2], "neon") == 0) {
        // This architecture's NEON kernel.
#if defined(QUORVEL_AARCH64_NEON_KERNEL)
        kernel = &android::base64::kNeon64Kernel;
#elif defined(QUORVEL_ARM32_NEON_KERNEL)
        kernel = &android::base64::kNeon32Kernel;
#else
        return 2;
#endif
    } else if (strcmp(argv[2], "scalar") != 0) {
        return 2;
    }

    if (strcmp(argv[1], "encode") == 0) {
        return probe::encodeCall(*kernel) == sizeof(text) ? 0 : 1;
    }
    // The text is made by the scalar kernel, outside the traced call.
    android::base64::encodeScalar(bytes, text, sizeof(bytes));
    const size_t length = probe::decodeCall(*kernel);
    return length == sizeof(bytes) && memcmp(decoded, bytes, sizeof(bytes)) == 0 ? 0 : 1;
}
