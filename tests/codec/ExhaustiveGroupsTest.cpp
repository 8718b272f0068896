// Every group at every place of every kernel's loops, both ways: all 2^24 values of a 3-byte
// group, and so all 64^4 groups of four alphabet characters, against the scalar loops.
//
// A kernel's output for a group depends only on that group's bytes and on where in the
// kernel's code the group falls: which lane of which step of a loop's iteration, a group on
// the general-purpose registers, a group of the first steps that align the stores, of a
// masked few, of the overlapping last step. So each of those places is given every value.
//
// The design. One buffer holds the groups of every value, value f(i mod 2^24) at group i,
// f a bijection (multiplying by an odd number modulo 2^24), and its text from the scalar
// loops, computed once. A sweep is a call shape: n groups a call, the output at a fixed
// address modulo a page (so that the groups that align the stores, and the way through a
// page boundary, are the same on every call), and calls whose first groups run from 0 to
// 2^24 on, |stride| apart, over |rounds| rounds, round r starting at group r. The call at
// group g puts the group of value f(g + j) at its j-th group; its output is compared whole
// with the scalar text (or bytes) from group g on.
//  - A place met once a call, at its j-th group: with rounds == stride, g runs over every
//    start from 0 to 2^24, and so the place sees every value. A call shape with n groups
//    costs n * 2^24 groups, so these shapes are the shortest that reach their places.
//  - A loop whose places repeat every P groups, M iterations a call: with P rounds and a
//    stride of at most M * P groups, the values that a place sees in consecutive calls
//    (r + k * stride + j + m * P, for r < P and m < M) run on without a gap, from 0 to 2^24.
//    Such a sweep costs about P * 2^24 groups whatever the length of its calls, which is
//    chosen so as to run the loop (not so long that it takes another one, for instance).
// The sweeps of each kernel follow its loops; kernelPlaces() lists them, from the constants
// that the kernels' headers give. A kernel that this list does not know fails the test, so
// that a new kernel gets its sweeps.

#include <gtest/gtest.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "codec/Driver.h"
#include "codec/Kernel.h"
#include "codec/ScalarKernel.h"
#include "codec/arm/Aarch64NeonKernel.h"
#include "codec/arm/Arm32NeonKernel.h"
#include "codec/x86/Avx2Kernel.h"
#include "codec/x86/Avx512VbmiKernel.h"
#include "codec/x86/Ssse3Kernel.h"
#if defined(QUORVEL_AARCH64_NEON_KERNEL)
#include "codec/arm/Aarch64NeonEncodeIterations.h"
#endif
#include "support/TestCodecs.h"

#if defined(__SANITIZE_ADDRESS__)
#define QUORVEL_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUORVEL_TEST_ASAN 1
#endif
#endif
#if defined(__SANITIZE_THREAD__)
#define QUORVEL_TEST_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define QUORVEL_TEST_TSAN 1
#endif
#endif

namespace android {
namespace base64 {
namespace {

constexpr size_t kValues = size_t{1} << 24;
constexpr size_t kPage = 4096;

// One call shape over the buffer of every value.
struct Sweep {
    const char* place;  // the places of the kernel's code that it reaches
    size_t groups;      // n, a call's groups
    size_t stride;      // between the first groups of consecutive calls
    size_t rounds;      // round r starts at group r
    size_t outAt;       // the output's address modulo a page
};

// A loop whose places repeat every |period| groups, run on calls of |groups| groups that
// spend at most |outside| of them elsewhere: |period| rounds, the stride the whole periods
// of the loop's least run.
Sweep loopSweep(const char* place, size_t groups, size_t period, size_t outside, size_t outAt = 0) {
    return {place, groups, (groups - outside) / period * period, period, outAt};
}

// Places met once a call.
Sweep onceSweep(const char* place, size_t groups, size_t outAt = 0) {
    return {place, groups, groups, groups, outAt};
}

// The calls of the steady loops: long enough that their runs dwarf the rest, short enough
// that the AVX-512 encoder takes its loop without prefetches.
constexpr size_t kLoopCall = size_t{1} << 17;
static_assert(kLoopCall < avx512vbmi::kPrefetchFromGroups, "the loop without prefetches");
constexpr size_t kLongestCall = 2 * avx512vbmi::kPrefetchFromGroups;

struct KernelPlaces {
    std::vector<Sweep> encode, decode;
};

// Each kernel's loops, as its source has them (a decode call of n groups leaves the kernel
// n - 1 of them; the driver does the last one).
bool kernelPlaces(const Kernel& kernel, KernelPlaces& places) {
    const std::string name = kernel.name;
    const size_t step = kernel.stepGroups;
    if (name == "ssse3" || name == "avx2") {
        // Encoding: the groups up to the stores' alignment one by one (the most of them, the
        // output 4 bytes past an aligned address), a first step that reads nothing before
        // the input, pairs of steps, an odd step; the driver the last two groups. Decoding:
        // pairs of steps, an odd step, the driver the rest.
        const size_t leading = kernel.storeAlignment / 4 - 1;
        places.encode = {
                loopSweep("the loop of two steps", kLoopCall, 2 * step, 4 * step),
                onceSweep("the groups to the alignment, the first step and the odd one",
                          leading + 2 * step + 2, 4),
        };
        places.decode = {
                loopSweep("the loop of two steps", kLoopCall, 2 * step, 4 * step),
                onceSweep("the odd step", 2 * step + 1),
        };
        return true;
    }
    if (name == "avx512vbmi") {
        // Encoding: fewer groups than a step, masked; where the output reaches into another
        // page, the groups to a multiple of 64 bytes in one masked step (the most, 15, with
        // the output 4 bytes past a cache line); pairs of steps, with prefetches on a large
        // input and without; single steps; the last step, overlapping the one before. The
        // masked few are swept at 15 groups, every lane but the last under the mask; fewer
        // differ only in the mask, and the agreement test has every count of them.
        const size_t leading = kernel.storeAlignment / 4 - 1;
        places.encode = {
                onceSweep("fewer groups than a step", step - 1),
                loopSweep("the loop of two steps", kLoopCall, 2 * step, 4 * step),
                loopSweep("the loop of two steps with prefetches", kLongestCall, 2 * step,
                          2 * avx512vbmi::kPrefetchGroupsAhead),
                onceSweep("the groups to the alignment, single steps, the overlapping last step",
                          leading + 2 * step + 2 * step + 5, kPage - 64 + 4),
        };
        // Decoding: fewer groups than a step, masked; where the bytes reach into another
        // page, up to 63 groups to a multiple of 64 bytes, in steps and then a masked few
        // (63 with the output 3 bytes past a cache line), then four steps stored as three
        // cache lines; pairs of steps (where the bytes stay within a page); single steps; the
        // last step, overlapping the one before.
        places.decode = {
                onceSweep("fewer groups than a step", step),
                loopSweep("the loop of four steps into three cache lines", kLoopCall, 4 * step,
                          8 * step),
                loopSweep("the loop of two steps, within a page", (kPage - 16) / 3, 2 * step,
                          4 * step),
                onceSweep("the groups to the alignment, single steps, the overlapping last step",
                          63 + 4 * step + 2 * step + 5 + 1, kPage - 64 + 3),
        };
        return true;
    }
#if defined(QUORVEL_AARCH64_NEON_KERNEL)
    if (name == "neon64") {
        // Encoding: iterations of four steps and six groups on the general-purpose
        // registers, then up to four single steps, the driver the rest. Decoding: four steps
        // an iteration, then up to three single steps.
        const size_t iteration = neon::kIterationBytes / 3;
        places.encode = {
                loopSweep("the iterations of four steps and six groups", kLoopCall, iteration,
                          2 * iteration),
                loopSweep("the single steps", 4 * step, step, 0),
        };
        places.decode = {
                loopSweep("the loop of four steps", kLoopCall, 4 * step, 8 * step),
                loopSweep("the single steps", 3 * step + 1, step, 1),
        };
        return true;
    }
#endif
    if (name == "neon32") {
        // Encoding: pairs of steps, then a single step. Decoding: one step an iteration.
        places.encode = {
                loopSweep("the loop of two steps", kLoopCall, 2 * step, 4 * step),
                loopSweep("the single step", step, step, 0),
        };
        places.decode = {loopSweep("the loop of single steps", kLoopCall, step, 2 * step)};
        return true;
    }
    return false;
}

// ThreadSanitizer makes every access a call, and AddressSanitizer's checks run emulated on
// the ARM builds: there the sweeps cover a sixteenth of the values, spread over all of them
// by f. The checks of each access do not depend on the values; the builds without them sweep
// them all.
#if defined(QUORVEL_TEST_TSAN) || \
        (defined(QUORVEL_TEST_ASAN) && (defined(__aarch64__) || defined(__arm__)))
constexpr size_t kCovered = kValues / 16;
#define QUORVEL_SWEEP_NAME ReducedToOneValueIn16
#else
constexpr size_t kCovered = kValues;
#define QUORVEL_SWEEP_NAME EveryValue
#endif

// Every value, at group i the value f(i mod 2^24), with groups to spare for the last calls;
// and its text from the scalar loops.
struct ValueBuffer {
    static constexpr size_t kGroups = kCovered + kLongestCall + kPage;
    std::unique_ptr<unsigned char[]> bytes{new unsigned char[3 * kGroups]};
    std::unique_ptr<char[]> text{new char[4 * kGroups]};

    ValueBuffer() {
        for (size_t i = 0; i < kGroups; ++i) {
            const uint32_t value = static_cast<uint32_t>(i * 0x9e3779) % kValues;
            bytes[3 * i] = static_cast<unsigned char>(value >> 16);
            bytes[3 * i + 1] = static_cast<unsigned char>(value >> 8);
            bytes[3 * i + 2] = static_cast<unsigned char>(value);
        }
        encodeScalar(bytes.get(), text.get(), 3 * kGroups);
    }

    static const ValueBuffer& get() {
        static const ValueBuffer values;
        return values;
    }
};

struct PageAlignedFree {
    void operator()(void* block) const { free(block); }
};

// Runs |sweep| on |kernel|, one direction: |in| and |expected| in units of |inSize| and
// |outSize| a group.
template <typename In, typename Out, typename Call>
testing::AssertionResult sweeps(const Kernel& kernel, const char* direction, const Sweep& sweep,
                                const In* in, size_t inSize, const Out* expected, size_t outSize,
                                Call call) {
    const size_t outBytes = outSize * sweep.groups;
    const std::unique_ptr<void, PageAlignedFree> block(
            aligned_alloc(kPage, (outBytes + 2 * kPage) / kPage * kPage));
    Out* const out = reinterpret_cast<Out*>(static_cast<char*>(block.get()) + sweep.outAt);
    for (size_t round = 0; round < sweep.rounds; ++round) {
        for (size_t first = round; first < kCovered; first += sweep.stride) {
            const Out* const want = expected + outSize * first;
            call(in + inSize * first, out, inSize * sweep.groups);
            if (memcmp(out, want, outBytes) == 0) continue;
            size_t group = 0;
            while (memcmp(out + outSize * group, want + outSize * group, outSize) == 0) ++group;
            std::string input;
            for (size_t i = 0; i < inSize; ++i) {
                static const char kHex[] = "0123456789abcdef";
                const auto byte = static_cast<unsigned char>(in[inSize * (first + group) + i]);
                input += {kHex[byte >> 4], kHex[byte & 0xf]};
            }
            return testing::AssertionFailure()
                   << kernel.name << " " << direction << ", " << sweep.place << " (calls of "
                   << sweep.groups << " groups, output at " << sweep.outAt
                   << " modulo a page): wrong at group " << group << " of the call at group "
                   << first << ", input 0x" << input;
        }
    }
    return testing::AssertionSuccess();
}

class ExhaustiveGroups : public OnEachCodec {
  protected:
    void SetUp() override {
        OnEachCodec::SetUp();
        if (IsSkipped()) return;
        ASSERT_TRUE(kernelPlaces(*GetParam().kernel, places_))
                << "no sweeps for the " << GetParam().name << " kernel's loops";
    }
    KernelPlaces places_;
};

// Every kernel but the scalar one, the reference; not the exports, which hand the bulk to
// one of them.
std::vector<Codec> vectorKernels() {
    std::vector<Codec> kernels = codecsBesideTheScalarKernel();
    kernels.erase(std::remove_if(kernels.begin(), kernels.end(),
                                 [](const Codec& codec) { return codec.viaExports; }),
                  kernels.end());
    return kernels;
}

INSTANTIATE_TEST_SUITE_P(QUORVEL_SWEEP_NAME, ExhaustiveGroups, testing::ValuesIn(vectorKernels()),
                         codecName);
// A build with the scalar kernel alone has nothing to sweep.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(ExhaustiveGroups);

TEST_P(ExhaustiveGroups, EncodesEveryGroupAtEveryPlaceAsTheScalarLoopsDo) {
    const Kernel& kernel = *GetParam().kernel;
    const ValueBuffer& values = ValueBuffer::get();
    for (const Sweep& sweep : places_.encode) {
        EXPECT_TRUE(sweeps(kernel, "encoding", sweep, values.bytes.get(), 3, values.text.get(), 4,
                           [&](const unsigned char* in, char* out, size_t length) {
                               encodeWith(kernel, in, out, length);
                           }));
    }
}

TEST_P(ExhaustiveGroups, DecodesEveryGroupAtEveryPlaceAsTheScalarLoopsDo) {
    const Kernel& kernel = *GetParam().kernel;
    const ValueBuffer& values = ValueBuffer::get();
    for (const Sweep& sweep : places_.decode) {
        EXPECT_TRUE(sweeps(kernel, "decoding", sweep, values.text.get(), 4, values.bytes.get(), 3,
                           [&](const char* in, unsigned char* out, size_t length) {
                               decodeWith(kernel, in, out, length);
                           }));
    }
}

}  // namespace
}  // namespace base64
}  // namespace android
