// SPDX-License-Identifier: Apache-2.0
// Two builds of libquorvel_vendor.so side by side, through their exports, at every placement
// of the buffers: encoding and decoding at 30 B to 1 MiB, each size at 4 input offsets times
// 64 output offsets (every offset modulo 64, spread over a page). At each placement the
// baseline and the candidate are timed in turn, in alternating order, for several rounds;
// each keeps its best round. The table gives, for each size, the geometric mean of the
// per-placement speed ratios (baseline time over candidate time, above 1 is faster) with
// their range, and the mean times. Every placement's result is compared too: both builds
// must write the same characters and bytes.
//
//   codec_placement_bench BASELINE.so CANDIDATE.so [ROUNDS] [SIZE...]
//
// Run it pinned to a quiet core; bench/codec/run-placement.sh builds both libraries and
// runs it. Passing two copies of one library shows the noise.

#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace {

// The exports' length type, unsigned long by their ABI, spelled here rather than taken from
// the header so that this builds against the sources of any revision.
using Length = unsigned long;  // NOLINT(google-runtime-int): the exports' ABI type
using EncodeFn = Length (*)(const unsigned char*, char*, Length);
using DecodeFn = Length (*)(const char*, unsigned char*, Length);

// The exports' mangled names: android::Base64_Encode and android::Base64_Decode.
constexpr char kEncodeName[] = "_ZN7android13Base64_EncodeEPKhPcm";
constexpr char kDecodeName[] = "_ZN7android13Base64_DecodeEPKcPhm";

constexpr size_t kDefaultSizes[] = {30, 47, 100, 200, 512, 4096, 65536, 1 << 20};
constexpr size_t kInputOffsets[] = {0, 1029, 2058, 3087};  // 0, 5, 10 and 15 modulo 64
constexpr size_t kOutputOffsets = 64;                      // k * 65: k modulo 64
constexpr size_t kPage = 4096;

struct Library {
    EncodeFn encode;
    DecodeFn decode;
};

Library open(const char* path) {
    void* handle = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        (void)fprintf(stderr, "%s\n", dlerror());
        exit(1);
    }
    Library library{reinterpret_cast<EncodeFn>(dlsym(handle, kEncodeName)),
                    reinterpret_cast<DecodeFn>(dlsym(handle, kDecodeName))};
    if (library.encode == nullptr || library.decode == nullptr) {
        (void)fprintf(stderr, "%s: the exports are missing\n", path);
        exit(1);
    }
    return library;
}

double nowNs() {
    timespec t;
    (void)clock_gettime(CLOCK_MONOTONIC, &t);  // cannot fail for CLOCK_MONOTONIC
    return t.tv_sec * 1e9 + t.tv_nsec;
}

// A page-aligned block with room for |size| bytes at any offset below a page.
struct Block {
    unsigned char* base;
    explicit Block(size_t size)
        : base(static_cast<unsigned char*>(
                  aligned_alloc(kPage, (size + 2 * kPage) / kPage * kPage))) {}
    ~Block() { free(base); }
    Block(const Block&) = delete;
    Block& operator=(const Block&) = delete;
};

struct Result {
    double logRatioSum = 0, minRatio = 1e9, maxRatio = 0, baseNs = 0, candNs = 0;
    size_t placements = 0;
    void add(double base, double cand) {
        const double ratio = base / cand;
        logRatioSum += std::log(ratio);
        minRatio = std::min(minRatio, ratio);
        maxRatio = std::max(maxRatio, ratio);
        baseNs += base;
        candNs += cand;
        ++placements;
    }
};

// How one placement is timed: |rounds| rounds of |iterations| calls on |length| bytes or
// characters.
struct Batch {
    size_t length;
    size_t iterations;
    int rounds;
};

// The best time per call of each build's |f| over the batch's rounds, the builds in turn,
// which goes first alternating from round to round.
template <typename Fn, typename In, typename Out>
void timeBoth(Fn baseline, Fn candidate, In in, Out out, const Batch& batch, double* base,
              double* cand) {
    const size_t length = batch.length, iterations = batch.iterations;
    *base = *cand = 1e30;
    for (int round = 0; round < batch.rounds; ++round) {
        for (int turn = 0; turn < 2; ++turn) {
            const bool isBase = (round % 2 == 0) == (turn == 0);
            const Fn f = isBase ? baseline : candidate;
            const double start = nowNs();
            for (size_t i = 0; i < iterations; ++i) f(in, out, length);
            const double perCall = (nowNs() - start) / iterations;
            double& best = isBase ? *base : *cand;
            best = std::min(best, perCall);
        }
    }
}

size_t iterationsFor(size_t size) {
    // About 20 microseconds a batch, from a rough 20 GB/s plus 5 ns a call.
    const double ns = 5 + size / 20.0;
    return std::max<size_t>(1, static_cast<size_t>(20000 / ns));
}

void fail(const char* what, size_t size, size_t in, size_t out) {
    (void)fprintf(stderr,
                  "%s: the builds differ at %zu bytes, input offset %zu, output offset %zu\n", what,
                  size, in, out);
    exit(1);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        (void)fprintf(stderr, "usage: %s BASELINE.so CANDIDATE.so [ROUNDS] [SIZE...]\n", argv[0]);
        return 2;
    }
    const Library base = open(argv[1]), cand = open(argv[2]);
    const int rounds = argc > 3 ? static_cast<int>(strtol(argv[3], nullptr, 10)) : 7;
    std::vector<size_t> sizes;
    for (int i = 4; i < argc; ++i) sizes.push_back(strtoul(argv[i], nullptr, 10));
    if (sizes.empty()) sizes.assign(std::begin(kDefaultSizes), std::end(kDefaultSizes));

    printf("| size | encode: ratio, geomean (range) | ns: base → cand | decode: ratio, geomean "
           "(range) | ns: base → cand |\n|---|---|---|---|---|\n");
    for (const size_t size : sizes) {
        const size_t textSize = (size + 2) / 3 * 4;
        Block bytes(size), text(textSize), outText(textSize), outBytes(size), check(textSize);
        std::mt19937_64 random(size);
        std::vector<unsigned char> source(size);
        for (unsigned char& byte : source) byte = static_cast<unsigned char>(random());
        std::vector<char> encoded(textSize);
        base.encode(source.data(), encoded.data(), size);

        const size_t iterations = iterationsFor(size);
        Result encoding, decoding;
        for (const size_t inOffset : kInputOffsets) {
            unsigned char* const in = bytes.base + inOffset;
            char* const inText = reinterpret_cast<char*>(text.base) + inOffset;
            memcpy(in, source.data(), size);
            memcpy(inText, encoded.data(), textSize);
            for (size_t k = 0; k < kOutputOffsets; ++k) {
                const size_t outOffset = k * 65;
                char* const out = reinterpret_cast<char*>(outText.base) + outOffset;
                unsigned char* const outB = outBytes.base + outOffset;
                char* const other = reinterpret_cast<char*>(check.base) + outOffset;

                // Both builds write the same characters, and decode them to the same bytes.
                if (base.encode(in, other, size) != textSize ||
                    cand.encode(in, out, size) != textSize || memcmp(out, other, textSize) != 0) {
                    fail("encoding", size, inOffset, outOffset);
                }
                if (cand.decode(inText, outB, textSize) != size ||
                    memcmp(outB, source.data(), size) != 0) {
                    fail("decoding", size, inOffset, outOffset);
                }

                double b, c;
                timeBoth(base.encode, cand.encode, in, out, Batch{size, iterations, rounds}, &b,
                         &c);
                encoding.add(b, c);
                timeBoth(base.decode, cand.decode, inText, outB,
                         Batch{textSize, iterations, rounds}, &b, &c);
                decoding.add(b, c);
            }
        }
        const auto row = [](const Result& r) {
            printf(" %.3f× (%.2f–%.2f) | %.2f → %.2f |", std::exp(r.logRatioSum / r.placements),
                   r.minRatio, r.maxRatio, r.baseNs / r.placements, r.candNs / r.placements);
        };
        printf("| %zu B |", size);
        row(encoding);
        row(decoding);
        printf("\n");
        (void)fflush(stdout);
    }
    return 0;
}
