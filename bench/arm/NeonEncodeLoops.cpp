// SPDX-License-Identifier: Apache-2.0
// Encoding loops measured beside the NEON kernel's own (src/codec/arm/Aarch64NeonKernel.cpp), for
// bench/arm/neon-mca.py, which costs each one's inner loop on every model; docs/neon.md
// gives their figures. Each is a whole kernel's encoder: its main loop, then single steps
// for what is left, all written with intrinsics, so that the compiler chooses their order.

#include "NeonEncodeLoops.h"

#if defined(__aarch64__)

#include <arm_neon.h>
#include <string.h>

#include <array>

#include "codec/Alphabet.h"
#include "codec/ScalarLoops.h"

namespace android {
namespace base64 {
namespace loops {
namespace {

uint8x16x4_t alphabet() {
    return vld1q_u8_x4(reinterpret_cast<const unsigned char*>(kAlphabet));
}

// The 6-bit values of 16 groups, from their de-interleaved bytes.
inline uint8x16x4_t valuesOf(const uint8x16x3_t& bytes) {
    uint8x16x4_t values;
    values.val[0] = vshrq_n_u8(bytes.val[0], 2);
    values.val[1] = vorrq_u8(vshlq_n_u8(vandq_u8(bytes.val[0], vdupq_n_u8(0x03)), 4),
                             vshrq_n_u8(bytes.val[1], 4));
    values.val[2] = vorrq_u8(vshlq_n_u8(vandq_u8(bytes.val[1], vdupq_n_u8(0x0f)), 2),
                             vshrq_n_u8(bytes.val[2], 6));
    values.val[3] = vandq_u8(bytes.val[2], vdupq_n_u8(0x3f));
    return values;
}

// Each value's character by a 64-entry lookup.
inline uint8x16x4_t lookedUp(const uint8x16x4_t& values, const uint8x16x4_t& table) {
    uint8x16x4_t chars;
    for (int i = 0; i < 4; ++i) chars.val[i] = vqtbl4q_u8(table, values.val[i]);
    return chars;
}

// Each value's character as the value plus its range's offset: 0 to 25 are letters from
// 'A', 26 to 51 from 'a', 52 to 61 digits, 62 '+' and 63 '/'. The index of the offset is
// 0, 1, or 2 to 13 (the value less 50) for the three ranges and the values above.
inline uint8x16_t byRangeOffset(uint8x16_t values, uint8x16_t offsets) {
    const uint8x16_t index =
            vsubq_u8(vqsubq_u8(values, vdupq_n_u8(51)), vcgtq_u8(values, vdupq_n_u8(25)));
    return vaddq_u8(values, vqtbl1q_u8(offsets, index));
}

uint8x16_t rangeOffsets() {
    static constexpr auto kOffsets = [] {
        std::array<unsigned char, 16> offsets{};
        offsets[0] = 'A';
        offsets[1] = 'a' - 26;
        for (int i = 2; i < 12; ++i) offsets[i] = static_cast<unsigned char>('0' - 52);
        offsets[12] = static_cast<unsigned char>('+' - 62);
        offsets[13] = static_cast<unsigned char>('/' - 63);
        return offsets;
    }();
    return vld1q_u8(kOffsets.data());
}

inline void step(const unsigned char* in, unsigned char* out, const uint8x16x4_t& table) {
    vst4q_u8(out, lookedUp(valuesOf(vld3q_u8(in)), table));
}

// A group's four characters, from a load of the group and the byte after it.
inline uint32_t charsOfGroupAt(const unsigned char* in) {
    uint32_t word;
    memcpy(&word, in, sizeof(word));
    const uint32_t group = __builtin_bswap32(word) >> 8;
    return scalar::kCharPairs[group >> 12] | uint32_t{scalar::kCharPairs[group & 0xfff]} << 16;
}

// Two groups' eight characters, from the 8 bytes that end with them.
inline uint64_t charsOfTwoGroupsEndingAt(const unsigned char* end) {
    uint64_t word;
    memcpy(&word, end - 8, sizeof(word));
    word = __builtin_bswap64(word);
    const auto first = static_cast<uint32_t>(word >> 24) & 0xffffff;
    const auto second = static_cast<uint32_t>(word) & 0xffffff;
    const uint32_t firstChars =
            scalar::kCharPairs[first >> 12] | uint32_t{scalar::kCharPairs[first & 0xfff]} << 16;
    const uint32_t secondChars =
            scalar::kCharPairs[second >> 12] | uint32_t{scalar::kCharPairs[second & 0xfff]} << 16;
    return firstChars | uint64_t{secondChars} << 32;
}

// The single steps after a main loop that stopped at |in|, |out|; returns the groups done.
size_t finish(const unsigned char* start, const unsigned char* in, unsigned char* out,
              size_t groups, const uint8x16x4_t& table) {
    const unsigned char* const end = start + groups * 3;
    for (; end - in >= 48; in += 48, out += 64) step(in, out, table);
    return static_cast<size_t>(in - start) / 3;
}

// |Steps| steps an iteration, all loads first.
template <int Steps>
size_t stepsAllLoadsFirst(const unsigned char* in, size_t groups, char* text) {
    const uint8x16x4_t table = alphabet();
    auto* out = reinterpret_cast<unsigned char*>(text);
    const unsigned char* const start = in;
    const unsigned char* const bulkEnd = in + groups / (16 * Steps) * (48 * Steps);
    for (; in != bulkEnd; in += 48 * Steps, out += 64 * Steps) {
        uint8x16x3_t bytes[Steps];
        for (int i = 0; i < Steps; ++i) bytes[i] = vld3q_u8(in + 48 * i);
        for (int i = 0; i < Steps; ++i) vst4q_u8(out + 64 * i, lookedUp(valuesOf(bytes[i]), table));
    }
    return finish(start, in, out, groups, table);
}

}  // namespace

// Four steps an iteration, all loads first: the loop before the groups on the
// general-purpose registers were added.
size_t fourSteps(const unsigned char* in, size_t groups, char* out) {
    return stepsAllLoadsFirst<4>(in, groups, out);
}

// Four groups on the general-purpose registers, then five steps, all loads first: the loop
// before the one in assembly.
size_t fourGroupsFiveSteps(const unsigned char* in, size_t groups, char* text) {
    constexpr size_t kIterationBytes = 4 * 3 + 5 * 48;
    const uint8x16x4_t table = alphabet();
    auto* out = reinterpret_cast<unsigned char*>(text);
    const unsigned char* const start = in;
    const unsigned char* const bulkEnd = in + groups * 3 / kIterationBytes * kIterationBytes;
    for (; in != bulkEnd; in += kIterationBytes, out += kIterationBytes / 3 * 4) {
        uint32_t chars[4];
        for (size_t i = 0; i < 4; ++i) chars[i] = charsOfGroupAt(in + 3 * i);
        uint8x16x3_t bytes[5];
        for (int i = 0; i < 5; ++i) bytes[i] = vld3q_u8(in + 12 + 48 * i);
        memcpy(out, chars, sizeof(chars));
        for (int i = 0; i < 5; ++i) {
            vst4q_u8(out + 16 + 64 * i, lookedUp(valuesOf(bytes[i]), table));
        }
    }
    return finish(start, in, out, groups, table);
}

// The kernel's iteration, four steps then six groups, loaded in pairs, with intrinsics and
// plain C++ in the order of the kernel's reference: the loads, each step, the groups.
size_t fourStepsSixGroups(const unsigned char* in, size_t groups, char* text) {
    constexpr size_t kIterationBytes = 4 * 48 + 6 * 3;
    const uint8x16x4_t table = alphabet();
    auto* out = reinterpret_cast<unsigned char*>(text);
    const unsigned char* const start = in;
    const unsigned char* const bulkEnd = in + groups * 3 / kIterationBytes * kIterationBytes;
    for (; in != bulkEnd; in += kIterationBytes, out += kIterationBytes / 3 * 4) {
        uint8x16x3_t bytes[4];
        for (int i = 0; i < 4; ++i) bytes[i] = vld3q_u8(in + 48 * i);
        for (int i = 0; i < 4; ++i) vst4q_u8(out + 64 * i, lookedUp(valuesOf(bytes[i]), table));
        for (int i = 0; i < 3; ++i) {
            const uint64_t chars = charsOfTwoGroupsEndingAt(in + 4 * 48 + 6 * (i + 1));
            memcpy(out + 4 * 64 + 8 * i, &chars, sizeof(chars));
        }
    }
    return finish(start, in, out, groups, table);
}

// Two steps an iteration, the last of each step's four lookups by its range offset.
size_t twoStepsOneByOffset(const unsigned char* in, size_t groups, char* text) {
    const uint8x16x4_t table = alphabet();
    const uint8x16_t offsets = rangeOffsets();
    auto* out = reinterpret_cast<unsigned char*>(text);
    const unsigned char* const start = in;
    const unsigned char* const bulkEnd = in + groups / 32 * 96;
    for (; in != bulkEnd; in += 96, out += 128) {
        const uint8x16x3_t bytes[2] = {vld3q_u8(in), vld3q_u8(in + 48)};
        for (int i = 0; i < 2; ++i) {
            const uint8x16x4_t values = valuesOf(bytes[i]);
            uint8x16x4_t chars;
            for (int j = 0; j < 3; ++j) chars.val[j] = vqtbl4q_u8(table, values.val[j]);
            chars.val[3] = byRangeOffset(values.val[3], offsets);
            vst4q_u8(out + 64 * i, chars);
        }
    }
    return finish(start, in, out, groups, table);
}

EncodeLoops encodeLoops() {
    static constexpr EncodeLoop kLoops[] = {
            {"fourSteps", fourSteps},
            {"fourGroupsFiveSteps", fourGroupsFiveSteps},
            {"fourStepsSixGroups", fourStepsSixGroups},
            {"twoStepsOneByOffset", twoStepsOneByOffset},
    };
    return {kLoops, sizeof(kLoops) / sizeof(kLoops[0])};
}

}  // namespace loops
}  // namespace base64
}  // namespace android

#else

namespace android {
namespace base64 {
namespace loops {

EncodeLoops encodeLoops() {
    return {nullptr, 0};
}

}  // namespace loops
}  // namespace base64
}  // namespace android

#endif
