// SPDX-License-Identifier: Apache-2.0
// A check that the exports take the path that the dispatch chose: where the chosen kernel is
// not the scalar one, encoding and decoding 64 KiB through the exports must run at least
// kLeast times as fast as the scalar loops, which every vector kernel beats there by far
// more. The export is called first, so that a path that reaches the kernel only on its first
// call fails too. Each round times both in turn, and each keeps its best round, so that a
// busy machine slows both alike. Prints what it measured; exits 1 where an export is too slow,
// and 77, ctest's skip, where the CPU runs only the scalar kernel.
//
// usage: codec_export_path_check

#include <quorvel_vendor.h>
#include <stdio.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "codec/Dispatch.h"
#include "codec/Driver.h"
#include "codec/ScalarKernel.h"

namespace {

constexpr size_t kBytes = size_t{64} * 1024;
constexpr int kRounds = 40, kCalls = 10;
constexpr double kLeast = 1.5;

// The best round's nanoseconds per call of |call|.
template <typename Call>
double bestOf(double best, Call call) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kCalls; ++i) call();
    const std::chrono::duration<double, std::nano> spent = std::chrono::steady_clock::now() - start;
    return std::min(best, spent.count() / kCalls);
}

bool check(const char* direction, double exports, double scalar) {
    const double ratio = scalar / exports;
    const bool fast = ratio >= kLeast;
    printf("%s 64 KiB: exports %.0f ns, scalar loops %.0f ns: %.2fx (at least %.1fx) %s\n",
           direction, exports, scalar, ratio, kLeast, fast ? "ok" : "TOO SLOW");
    return fast;
}

}  // namespace

int main() {
    std::vector<unsigned char> bytes(kBytes), decoded(kBytes);
    for (size_t i = 0; i < kBytes; ++i) bytes[i] = static_cast<unsigned char>(i * 167 + 13);
    std::vector<char> text(android::Base64_OutputSize(true, kBytes));
    const size_t textLength = text.size();
    volatile size_t sink = 0;
    double encodeExports = 1e18, encodeScalar = 1e18, decodeExports = 1e18, decodeScalar = 1e18;
    for (int round = 0; round < kRounds; ++round) {
        encodeExports = bestOf(encodeExports, [&] {
            sink = sink + android::Base64_Encode(bytes.data(), text.data(), kBytes);
        });
        encodeScalar = bestOf(encodeScalar, [&] {
            sink = sink + android::base64::encodeScalar(bytes.data(), text.data(), kBytes);
        });
        decodeExports = bestOf(decodeExports, [&] {
            sink = sink + android::Base64_Decode(text.data(), decoded.data(), textLength);
        });
        decodeScalar = bestOf(decodeScalar, [&] {
            sink = sink + android::base64::decodeScalar(text.data(), decoded.data(), textLength);
        });
    }
    const android::base64::Kernel& chosen = android::base64::chosenKernel();
    printf("the dispatch's kernel: %s\n", chosen.name);
    if (&chosen == &android::base64::kScalarKernel) {
        printf("skipped: this CPU runs only the scalar kernel, so no path is faster\n");
        return 77;
    }
    const bool encodes = check("encode", encodeExports, encodeScalar);
    const bool decodes = check("decode", decodeExports, decodeScalar);
    return encodes && decodes ? 0 : 1;
}
