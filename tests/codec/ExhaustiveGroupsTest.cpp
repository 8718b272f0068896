// SPDX-License-Identifier: Apache-2.0
// Every group at every place of every kernel's code, both ways: all 2^24 values of a 3-byte
// group, and so all 64^4 groups of four alphabet characters, against the scalar loops; and
// every value of a last group short of bytes, or ending in pads, wherever it can fall.
//
// A kernel's output for a group depends only on that group's bytes and on where in the
// kernel's code the group falls: which lane of which step of a loop's iteration, a group on
// the general-purpose registers, a group of the first steps that align the stores, of a
// masked step of so many groups, of the overlapping last step; and, for the last group, how
// many bytes it is short of or pads it ends in. So each of those places is given every value.
//
// The design. One buffer holds the groups of every value, value f(i mod 2^24) at group i,
// f a bijection (multiplying by an odd number modulo 2^24), and its text from the scalar
// loops, computed once. A sweep is a call shape: n groups a call, the output at a fixed
// address modulo a page (so that the groups that align the stores, and the way through a
// page boundary, are the same on every call), and calls whose first groups run from 0 to
// 2^24 on, |stride| apart, over |rounds| rounds, round r starting at group r. The call at
// group g puts the group of value f(g + j) at its j-th group; its output is compared whole
// with the scalar text (or bytes) from group g on, and the bytes just past it must be left
// as they were.
//  - A place met once a call, at its j-th group: with a stride of 1 and one round, g runs
//    over every start from 0 to 2^24, and so the place sees every value. A call shape with n
//    groups costs n * 2^24 groups, so these shapes are the shortest that reach their places;
//    consecutive calls share all groups but one, which stay in the cache.
//  - A loop whose places repeat every P groups, M iterations a call: with P rounds and a
//    stride of at most M * P groups, the values that a place sees in consecutive calls
//    (r + k * stride + j + m * P, for r < P and m < M) run on without a gap, from 0 to 2^24.
//    Such a sweep costs about P * 2^24 groups whatever the length of its calls, which is
//    chosen so as to run the loop (not so long that it takes another one, for instance).
//  - The last group short of one or two bytes (encoding) keeps the top 16 or 8 bits of its
//    value; ending in one or two pads (decoding), the top 18 or 12, as 3 or 2 characters.
//    For each value v of those bits, the call whose last group is the one of value v and
//    zeros, f^-1(v << (24 - bits)): its input copied, cut short or its last characters made
//    pads, then compared with the scalar loops on that same input. At most 2^18 calls.
// The sweeps of each kernel follow its code; kernelPlaces() lists them, from the constants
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

#include "codec/Alphabet.h"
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
#include "support/Sanitizers.h"
#include "support/TestCodecs.h"

namespace android {
namespace base64 {
namespace {

constexpr size_t kValues = size_t{1} << 24;
constexpr size_t kPage = 4096;

// f, and its inverse modulo 2^24 (Newton's step doubles the bits that are right, from the 3
// that an odd number's own square gets right).
constexpr uint64_t kSpread = 0x9e3779;
constexpr uint64_t kUnspread = [] {
    uint64_t inverse = kSpread;
    for (int i = 0; i < 3; ++i) inverse = inverse * (2 - kSpread * inverse) % kValues;
    return inverse;
}();
static_assert(kSpread * kUnspread % kValues == 1, "f^-1");

// One call shape over the buffer of every value.
struct Sweep {
    const char* place;  // the places of the kernel's code that it reaches
    size_t groups;      // n, a call's groups
    size_t stride;      // between the first groups of consecutive calls
    size_t rounds;      // round r starts at group r
    size_t outAt;       // the output's address modulo a page
    size_t pads;        // 1 or 2 where the last group is short of bytes or ends in pads
    size_t part;        // one value in |part| (the calls from group 0 to 2^24 / part)
};

// A loop whose places repeat every |period| groups, run on calls of |groups| groups that
// spend at most |outside| of them elsewhere: |period| rounds, the stride the whole periods
// of the loop's least run.
Sweep loopSweep(const char* place, size_t groups, size_t period, size_t outside, size_t outAt = 0) {
    return {place, groups, (groups - outside) / period * period, period, outAt, 0, 1};
}

// Places met once a call.
Sweep onceSweep(const char* place, size_t groups, size_t outAt = 0, size_t part = 1) {
    return {place, groups, 1, 1, outAt, 0, part};
}

// The last of |groups| groups short of |pads| bytes, or ending in |pads| pads.
Sweep lastGroupSweep(const char* place, size_t groups, size_t pads, size_t outAt = 0) {
    return {place, groups, 0, 0, outAt, pads, 1};
}

// The calls of the steady loops: long enough that their runs dwarf the rest.
constexpr size_t kLoopCall = size_t{1} << 17;

struct KernelPlaces {
    std::vector<Sweep> encode, decode;
};

// A masked step of fewer groups computes the same lanes as one of more and differs only in
// its masks. Where a sweep per count of groups would cost many times the rest, every value
// goes to the most groups, and one value in kFewerLanes to each count below.
constexpr size_t kFewerLanes = 16;

// The AVX-512 VBMI kernel's. Past a step, encoding goes a step at a time, decoding four steps
// at a time, then a step at a time, up to the last step, which ends where the buffers end and
// may overlap the step before it; a step or less is one masked step of 1 to 16 groups with
// its pads. Its stores are not aligned, so the output is anywhere (here 1 byte past a page).
void avx512VbmiPlaces(size_t step, KernelPlaces& places) {
    constexpr size_t kUnaligned = 1;
    places.encode.push_back(loopSweep("the loop of steps", kLoopCall, step, step, kUnaligned));
    places.decode.push_back(
            loopSweep("the loop of four steps", kLoopCall, 4 * step, 5 * step, kUnaligned));
    places.decode.push_back(loopSweep("the single steps", 4 * step, step, step, kUnaligned));
    for (std::vector<Sweep>* sweeps : {&places.encode, &places.decode}) {
        sweeps->push_back(onceSweep("a step, then the last step overlapping it", step + 1,
                                    kUnaligned, kFewerLanes));
        for (size_t pads = 1; pads <= 2; ++pads) {
            sweeps->push_back(lastGroupSweep("the last step after a step, its last group", step + 1,
                                             pads, kUnaligned));
        }
        for (size_t groups = 1; groups <= step; ++groups) {
            sweeps->push_back(onceSweep("the masked step", groups, kUnaligned,
                                        groups < step ? kFewerLanes : 1));
            for (size_t pads = 1; pads <= 2; ++pads) {
                sweeps->push_back(lastGroupSweep("the masked step, its last group", groups, pads,
                                                 kUnaligned));
            }
        }
    }
}

// Each kernel's loops, as its source has them (a kernel finishes on the scalar loops where
// its steps stop, and decodes the last group there).
bool kernelPlaces(const Kernel& kernel, KernelPlaces& places) {
    const std::string name = kernel.name;
    const size_t step = kernel.stepGroups;
    if (name == "ssse3" || name == "avx2") {
        // Encoding: a first step wherever the output lies, pairs of steps from the first group
        // whose characters are aligned, an odd step, and the last whole groups as a step that
        // ends where they end, the rest on the scalar loops. The calls of the first step,
        // the odd one and the last one have the output 4 bytes past an aligned address, so
        // that the most groups, step - 1, lie before the alignment. Decoding: pairs of steps,
        // an odd step, the rest on the scalar loops.
        const size_t lastStepCall = 2 * step + 2;
        places.encode = {
                loopSweep("the loop of two steps", kLoopCall, 2 * step, 4 * step),
                onceSweep("the first step, the odd one and the last one", lastStepCall, 4),
        };
        for (size_t pads = 1; pads <= 2; ++pads) {
            places.encode.push_back(
                    lastGroupSweep("the last step, then the last group", lastStepCall, pads, 4));
        }
        places.decode = {
                loopSweep("the loop of two steps", kLoopCall, 2 * step, 4 * step),
                onceSweep("the odd step", 2 * step + 1),
        };
        return true;
    }
    if (name == "avx512vbmi") {
        avx512VbmiPlaces(step, places);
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

// ThreadSanitizer makes every access a call, and AddressSanitizer's and HWAddressSanitizer's
// checks run emulated on the ARM builds: there the sweeps cover a sixteenth of the values,
// spread over all of them by f. The checks of each access do not depend on the values; the
// builds without them sweep them all.
#if defined(QUORVEL_TEST_TSAN) || ((defined(QUORVEL_TEST_ASAN) || defined(QUORVEL_TEST_HWASAN)) && \
                                   (defined(__aarch64__) || defined(__arm__)))
constexpr size_t kCovered = kValues / 16;
#define QUORVEL_SWEEP_NAME ReducedToOneValueIn16
#else
constexpr size_t kCovered = kValues;
#define QUORVEL_SWEEP_NAME EveryValue
#endif

// Every value, at group i the value f(i mod 2^24), with groups to spare for the last calls;
// and its text from the scalar loops.
struct ValueBuffer {
    static constexpr size_t kGroups = kCovered + kLoopCall + kPage;
    std::unique_ptr<unsigned char[]> bytes{new unsigned char[3 * kGroups]};
    std::unique_ptr<char[]> text{new char[4 * kGroups]};

    ValueBuffer() {
        for (size_t i = 0; i < kGroups; ++i) {
            const uint32_t value = static_cast<uint32_t>(i * kSpread % kValues);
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

// The two directions, each with the buffer's side that it starts from, its lengths and its
// last group's bits.
struct Encoding {
    using In = unsigned char;
    using Out = char;
    static constexpr const char* kName = "encoding";
    static constexpr size_t kIn = 3, kOut = 4;
    static const In* from(const ValueBuffer& values) { return values.bytes.get(); }
    static const Out* to(const ValueBuffer& values) { return values.text.get(); }
    static size_t inLength(size_t groups, size_t pads) { return kIn * groups - pads; }
    static size_t outLength(size_t groups, size_t /*pads*/) { return kOut * groups; }
    static unsigned lastGroupBits(size_t pads) { return 24 - 8 * static_cast<unsigned>(pads); }
    static void padIn(In* /*in*/, size_t /*length*/, size_t /*pads*/) {}
    static void run(const Kernel& kernel, const In* in, Out* out, size_t length) {
        encodeWith(in, out, length, kernel);
    }
    static void scalar(const In* in, Out* out, size_t length) { encodeScalar(in, out, length); }
};

struct Decoding {
    using In = char;
    using Out = unsigned char;
    static constexpr const char* kName = "decoding";
    static constexpr size_t kIn = 4, kOut = 3;
    static const In* from(const ValueBuffer& values) { return values.text.get(); }
    static const Out* to(const ValueBuffer& values) { return values.bytes.get(); }
    static size_t inLength(size_t groups, size_t /*pads*/) { return kIn * groups; }
    static size_t outLength(size_t groups, size_t pads) { return kOut * groups - pads; }
    static unsigned lastGroupBits(size_t pads) { return 24 - 6 * static_cast<unsigned>(pads); }
    static void padIn(In* in, size_t length, size_t pads) {
        memset(in + length - pads, kPad, pads);
    }
    static void run(const Kernel& kernel, const In* in, Out* out, size_t length) {
        decodeWith(in, out, length, kernel);
    }
    static void scalar(const In* in, Out* out, size_t length) { decodeScalar(in, out, length); }
};

struct PageAlignedFree {
    void operator()(void* block) const { free(block); }
};

// What a call may not write: the 16 bytes just past its output, which hold kGuard (a store
// past the end starts there).
constexpr uint64_t kGuard = 0xa5a5a5a5a5a5a5a5;

bool guarded(const void* end) {
    uint64_t guard[2];
    memcpy(guard, end, sizeof(guard));
    return guard[0] == kGuard && guard[1] == kGuard;
}

// A sweep's calls go in batches to outputs of their own, a page or more apart, so that no
// call waits for the stores of the one just before to complete, and are checked after the
// batch: as many outputs as the least of kBatch and those that fit in kBatchPages.
constexpr size_t kBatch = 8, kBatchPages = 16;

// The failure of a call at group |first| of a sweep, apart from the sweep's loop, which it
// would burden with its strings.
template <typename Direction>
__attribute__((noinline)) testing::AssertionResult failure(
        const Kernel& kernel, const Sweep& sweep, size_t first, const typename Direction::In* in,
        size_t inLength, const typename Direction::Out* out, const typename Direction::Out* want,
        size_t outLength) {
    auto failed = testing::AssertionFailure();
    failed << kernel.name << " " << Direction::kName << ", " << sweep.place << " (calls of "
           << sweep.groups << " groups";
    if (sweep.pads > 0) failed << ", the last one with " << sweep.pads << " pads";
    failed << ", output at " << sweep.outAt << " modulo a page): ";
    if (memcmp(out, want, outLength) == 0) {
        return failed << "wrote past its output, on the call at group " << first;
    }
    size_t group = 0;
    while (memcmp(out + Direction::kOut * group, want + Direction::kOut * group,
                  std::min(Direction::kOut, outLength - Direction::kOut * group)) == 0) {
        ++group;
    }
    std::string input;
    for (size_t i = Direction::kIn * group; i < std::min(Direction::kIn * (group + 1), inLength);
         ++i) {
        static const char kHex[] = "0123456789abcdef";
        const auto byte = static_cast<unsigned char>(in[i]);
        input += {kHex[byte >> 4], kHex[byte & 0xf]};
    }
    return failed << "wrong at group " << group << " of the call at group " << first << ", input 0x"
                  << input;
}

// Runs |sweep| on |kernel| in one direction.
template <typename Direction>
testing::AssertionResult sweeps(const Kernel& kernel, const Sweep& sweep,
                                const ValueBuffer& values) {
    using In = typename Direction::In;
    using Out = typename Direction::Out;
    const size_t inLength = Direction::inLength(sweep.groups, sweep.pads);
    const size_t outLength = Direction::outLength(sweep.groups, sweep.pads);
    const size_t slotBytes = (sweep.outAt + outLength + 16 + kPage - 1) / kPage * kPage;
    const size_t slots = std::max<size_t>(1, std::min(kBatch, kBatchPages * kPage / slotBytes));
    const std::unique_ptr<void, PageAlignedFree> block(aligned_alloc(kPage, slots * slotBytes));
    Out* outs[kBatch];
    for (size_t slot = 0; slot < slots; ++slot) {
        outs[slot] = reinterpret_cast<Out*>(static_cast<char*>(block.get()) + slot * slotBytes +
                                            sweep.outAt);
        const uint64_t guard[2] = {kGuard, kGuard};
        memcpy(outs[slot] + outLength, guard, sizeof(guard));
    }

    // The batch: each call's first group, input and scalar output.
    size_t firsts[kBatch];
    const In* ins[kBatch];
    const Out* wants[kBatch];
    size_t batch = 0;
    // Runs the batch; returns the first call that failed, or the batch's size.
    const auto run = [&] {
        for (size_t slot = 0; slot < batch; ++slot) {
            Direction::run(kernel, ins[slot], outs[slot], inLength);
        }
        for (size_t slot = 0; slot < batch; ++slot) {
            if (memcmp(outs[slot], wants[slot], outLength) != 0 ||
                !guarded(outs[slot] + outLength)) {
                return slot;
            }
        }
        return batch;
    };
    const auto failed = [&](size_t slot) {
        return failure<Direction>(kernel, sweep, firsts[slot], ins[slot], inLength, outs[slot],
                                  wants[slot], outLength);
    };

    const In* const from = Direction::from(values);
    const size_t end = kCovered / sweep.part;
    if (sweep.pads == 0) {
        const Out* const to = Direction::to(values);
        for (size_t round = 0; round < sweep.rounds; ++round) {
            for (size_t first = round; first < end; first += sweep.stride) {
                firsts[batch] = first;
                ins[batch] = from + Direction::kIn * first;
                wants[batch] = to + Direction::kOut * first;
                if (++batch < slots) continue;
                if (const size_t slot = run(); slot < batch) return failed(slot);
                batch = 0;
            }
        }
    } else {
        // The last group is the one of value v and zeros, for every v of its bits; one that
        // would start a call past those of the buffer is one of the values left out.
        const std::unique_ptr<In[]> in(new In[slots * inLength]);
        const std::unique_ptr<Out[]> want(new Out[slots * outLength]);
        const unsigned bits = Direction::lastGroupBits(sweep.pads);
        for (uint64_t v = 0; v < uint64_t{1} << bits; ++v) {
            size_t last = (v << (24 - bits)) * kUnspread % kValues;
            if (last < sweep.groups - 1) last += kValues;
            const size_t first = last - (sweep.groups - 1);
            if (first >= end) continue;
            In* const copy = in.get() + batch * inLength;
            Out* const scalar = want.get() + batch * outLength;
            memcpy(copy, from + Direction::kIn * first, inLength);
            Direction::padIn(copy, inLength, sweep.pads);
            Direction::scalar(copy, scalar, inLength);
            firsts[batch] = first;
            ins[batch] = copy;
            wants[batch] = scalar;
            if (++batch < slots) continue;
            if (const size_t slot = run(); slot < batch) return failed(slot);
            batch = 0;
        }
    }
    if (const size_t slot = run(); slot < batch) return failed(slot);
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
    for (const Sweep& sweep : places_.encode) {
        EXPECT_TRUE(sweeps<Encoding>(*GetParam().kernel, sweep, ValueBuffer::get()));
    }
}

TEST_P(ExhaustiveGroups, DecodesEveryGroupAtEveryPlaceAsTheScalarLoopsDo) {
    for (const Sweep& sweep : places_.decode) {
        EXPECT_TRUE(sweeps<Decoding>(*GetParam().kernel, sweep, ValueBuffer::get()));
    }
}

}  // namespace
}  // namespace base64
}  // namespace android
