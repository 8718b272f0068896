// SPDX-License-Identifier: Apache-2.0
// Every kernel, and the exports that hand the bulk to one, against the scalar loops through
// the whole-buffer codec: every length up to well past each kernel's loops, with the output at
// every offset from a cache line, within a page and across a page boundary, guarded on both
// sides (support/GuardedOutput.h), and each input a heap buffer of exactly its size, so that
// AddressSanitizer sees a read past it. Encoding and decoding are the two rows of one table.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "codec/Alphabet.h"
#include "codec/Driver.h"
#include "codec/KernelTable.h"
#include "support/GuardedOutput.h"
#include "support/TestBytes.h"
#include "support/TestCodecs.h"

namespace android {
namespace base64 {
namespace {

using Bytes = std::vector<unsigned char>;

// Past the groups that align a kernel's stores, sixteen of its steps: two of any kernel's
// longest loop iterations (four steps, and on AArch64 six groups more) and every rest of them.
size_t mostGroups() {
    size_t most = 0;
    for (const Kernel* kernel : kernelTable()) {
        most = std::max(most, kernel->storeAlignment - 1 + 16 * kernel->stepGroups);
    }
    return most;
}

Bytes randomBytes(size_t size, PseudoRandom& random) {
    Bytes bytes(size);
    for (unsigned char& byte : bytes) byte = static_cast<unsigned char>(random());
    return bytes;
}

// Every length whose whole groups reach mostGroups(), with each of the 0, 1 or 2 bytes past
// them that the last group finishes with pads.
std::vector<Bytes> encodeInputs() {
    PseudoRandom random(14);
    std::vector<Bytes> inputs;
    for (size_t length = 0; length <= 3 * mostGroups() + 2; ++length) {
        inputs.push_back(randomBytes(length, random));
    }
    return inputs;
}

std::vector<Bytes> decodeInputs() {
    std::vector<Bytes> inputs;
    // Every count of groups up to mostGroups() before the last one, and that one with 0, 1
    // and 2 pads (with 2, the kernel's room is the least it may have): half the characters
    // from the alphabet, half any code at all.
    PseudoRandom random(14);
    for (size_t groups = 1; groups <= mostGroups() + 1; ++groups) {
        for (size_t pads = 0; pads <= 2; ++pads) {
            Bytes text(4 * groups);
            for (unsigned char& c : text) {
                c = static_cast<unsigned char>(random() % 2 ? kAlphabet[random() % 64] : random());
            }
            std::fill(text.end() - static_cast<ptrdiff_t>(pads), text.end(), kPad);
            inputs.push_back(std::move(text));
        }
    }
    // Every code at each of the four places of a group, all within a kernel's vector steps:
    // the edges of the ranges that a kernel translates by lookups or comparisons, "*" and
    // "+", "9" and ":", "@" and "A", "z" and "{", 0x7f and 0x80, are where it can go wrong.
    // A last group after them, so that the 1024 codes all stay clear of the text's end.
    Bytes everyCode;
    for (unsigned round = 0; round < 4; ++round) {
        for (unsigned code = 0; code < 256; ++code) {
            everyCode.push_back(static_cast<unsigned char>(code + round));  // a place a round
        }
    }
    everyCode.insert(everyCode.end(), {'Q', 'U', 'J', 'D'});
    inputs.push_back(std::move(everyCode));
    // Every code at every position of a long text, the pad and high bytes among them, cut
    // at lengths that end at ever other places of the kernels' steps.
    for (unsigned shift = 0; shift < 7; ++shift) {
        Bytes characters(1024);
        for (size_t i = 0; i < characters.size(); ++i) {
            characters[i] = static_cast<unsigned char>(i * 7 + shift);
        }
        for (size_t length = 4; length <= characters.size(); length += 44) {
            inputs.emplace_back(characters.begin(), characters.begin() + length);
        }
    }
    return inputs;
}

// One direction of the codec: its inputs, the room for an input's output, and the whole
// buffer on the scalar loops and on the codec under test.
struct Direction {
    const char* name;
    const char* inputUnit;
    std::vector<Bytes> (*inputs)();
    size_t (*room)(size_t length);
    size_t (*scalar)(const unsigned char* in, unsigned char* out, size_t length);
    size_t (*run)(const Codec& codec, const unsigned char* in, unsigned char* out, size_t length);
};

void PrintTo(const Direction& direction, std::ostream* out) {
    *out << direction.name;
}

constexpr Direction kDirections[] = {
        {"encode", "bytes", encodeInputs, encodedLength,
         [](const unsigned char* in, unsigned char* out, size_t length) {
             return encodeScalar(in, reinterpret_cast<char*>(out), length);
         },
         [](const Codec& codec, const unsigned char* in, unsigned char* out, size_t length)
                 -> size_t { return codec.encode(in, reinterpret_cast<char*>(out), length); }},
        {"decode", "characters", decodeInputs, decodedCapacity,
         [](const unsigned char* in, unsigned char* out, size_t length) {
             return decodeScalar(reinterpret_cast<const char*>(in), out, length);
         },
         [](const Codec& codec, const unsigned char* in, unsigned char* out,
            size_t length) -> size_t {
             return codec.decode(reinterpret_cast<const char*>(in), out, length);
         }},
};

// |input| on |codec| gives what it gives on the scalar loops, into room of exactly that
// size, at every place of |out|, and writes nothing outside that room.
testing::AssertionResult agreesWherever(const Codec& codec, const Direction& direction,
                                        const Bytes& input, GuardedOutput& out) {
    Bytes expected(direction.room(input.size()));
    expected.resize(direction.scalar(input.data(), expected.data(), input.size()));
    const std::unique_ptr<unsigned char[]> in(new unsigned char[input.size()]);
    std::copy(input.begin(), input.end(), in.get());
    for (bool acrossPages : {false, true}) {
        for (size_t offset = 0; offset < GuardedOutput::kOffsets; ++offset) {
            unsigned char* const at = out.place(offset, expected.size(), acrossPages);
            const android::quorvel::Size returned =
                    direction.run(codec, in.get(), at, input.size());
            const bool rightOutput = out.contents() == expected;
            const bool guardsIntact = out.guardsIntact();
            if (returned != expected.size() || !rightOutput || !guardsIntact) {
                return testing::AssertionFailure()
                       << direction.name << " of " << input.size() << " " << direction.inputUnit
                       << " on " << codec.name << ", output at offset " << offset
                       << (acrossPages ? " across a page boundary" : " within a page")
                       << ": returned " << returned << " for " << expected.size()
                       << (rightOutput ? "" : ", output wrong")
                       << (guardsIntact ? "" : ", written outside the output");
            }
        }
    }
    return testing::AssertionSuccess();
}

testing::AssertionResult agreesWherever(const Codec& codec, const Direction& direction,
                                        const std::vector<Bytes>& inputs) {
    size_t capacity = 0;
    for (const Bytes& input : inputs) capacity = std::max(capacity, direction.room(input.size()));
    GuardedOutput out(capacity);
    for (const Bytes& input : inputs) {
        const testing::AssertionResult result = agreesWherever(codec, direction, input, out);
        if (!result) return result;
    }
    return testing::AssertionSuccess();
}

class KernelAgreement : public testing::TestWithParam<std::tuple<Codec, Direction>> {
  protected:
    void SetUp() override {
        const Codec& codec = std::get<0>(GetParam());
        if (!codec.runs()) GTEST_SKIP() << "this CPU cannot run the " << codec.name << " kernel";
    }
};

INSTANTIATE_TEST_SUITE_P(BesideTheScalarKernel, KernelAgreement,
                         testing::Combine(testing::ValuesIn(codecsBesideTheScalarKernel()),
                                          testing::ValuesIn(kDirections)),
                         [](const testing::TestParamInfo<KernelAgreement::ParamType>& info) {
                             return std::get<0>(info.param).name + "_" +
                                    std::get<1>(info.param).name;
                         });

TEST_P(KernelAgreement, GivesWhatTheScalarLoopsGiveWhereverItsOutputLies) {
    const auto& [codec, direction] = GetParam();
    // The offsets reach every way a kernel can align its stores.
    if (codec.kernel != nullptr) {
        ASSERT_LE(codec.kernel->storeAlignment, GuardedOutput::kOffsets) << codec.name;
    }
    EXPECT_TRUE(agreesWherever(codec, direction, direction.inputs()));
}

}  // namespace
}  // namespace base64
}  // namespace android
