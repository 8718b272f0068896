// SPDX-License-Identifier: Apache-2.0
/*
 * The scalar kernel's loops and tables, inline: the scalar kernel (ScalarKernel.cpp) is
 * the rest below over the whole buffer, the driver's scalar entries (Driver.cpp) run it
 * without an indirect call, and each vector kernel finishes with it where its steps stop.
 *
 * Encoding looks up twelve bits at a time in a table of character pairs; decoding looks up
 * each character in a table of its value already shifted to where it lands in its group's
 * three bytes, so that a group is four lookups and three ORs. Both store whole words.
 */

#pragma once

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <array>

#include "codec/Alphabet.h"
#include "codec/AlwaysInline.h"

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__,
              "the tables below lay out bytes for little-endian stores");

namespace android {
namespace base64 {
namespace scalar {

// Twelve bits to their two characters, the first in the low byte.
inline constexpr std::array<uint16_t, 4096> kCharPairs = [] {
    std::array<uint16_t, 4096> pairs{};
    for (unsigned i = 0; i < 4096; ++i) {
        pairs[i] = static_cast<uint16_t>(static_cast<unsigned char>(kAlphabet[i >> 6]) |
                                         static_cast<unsigned char>(kAlphabet[i & 0x3f]) << 8);
    }
    return pairs;
}();

// The same pairs, already in the upper half of a 32-bit word.
inline constexpr std::array<uint32_t, 4096> kHighCharPairs = [] {
    std::array<uint32_t, 4096> pairs{};
    for (unsigned i = 0; i < 4096; ++i) pairs[i] = uint32_t{kCharPairs[i]} << 16;
    return pairs;
}();

// For each of the four positions in a group, a character's 6-bit value at the bits that it
// takes in the group's three bytes, as a little-endian word holds them. Characters outside
// the alphabet, the pad among them, contribute nothing.
struct ValueBitsTables {
    uint32_t atPosition[4][256];
};

inline constexpr ValueBitsTables kValueBits = [] {
    ValueBitsTables tables{};
    for (unsigned c = 0; c < 256; ++c) {
        const uint32_t v = kDecodeTable[c];
        tables.atPosition[0][c] = v << 2;
        tables.atPosition[1][c] = v >> 4 | (v & 0x0f) << 12;
        tables.atPosition[2][c] = (v >> 2) << 8 | (v & 0x03) << 22;
        tables.atPosition[3][c] = v << 16;
    }
    return tables;
}();

// A group's 24 bits, its first byte at the top, as its four characters in a word.
QUORVEL_ALWAYS_INLINE uint32_t charsOfGroup(uint32_t group) {
    return kCharPairs[group >> 12] | kHighCharPairs[group & 0xfff];
}

// The eight characters of the six bytes at |in|, which reads the two bytes after them too.
QUORVEL_ALWAYS_INLINE uint64_t charsOfSixBytesAt(const unsigned char* in) {
    uint64_t word;
    memcpy(&word, in, sizeof(word));
    word = __builtin_bswap64(word);  // the first byte in the top bits
    return charsOfGroup(static_cast<uint32_t>(word >> 40)) |
           uint64_t{charsOfGroup(static_cast<uint32_t>(word >> 16) & 0xffffff)} << 32;
}

// A group's three bytes, in the low three bytes of a word, from its four characters as a
// little-endian word holds them.
QUORVEL_ALWAYS_INLINE uint32_t bytesOfChars(uint32_t chars) {
    return kValueBits.atPosition[0][chars & 0xff] | kValueBits.atPosition[1][(chars >> 8) & 0xff] |
           kValueBits.atPosition[2][(chars >> 16) & 0xff] | kValueBits.atPosition[3][chars >> 24];
}

QUORVEL_ALWAYS_INLINE uint32_t bytesOfGroupAt(const unsigned char* in) {
    uint32_t chars;
    memcpy(&chars, in, sizeof(chars));
    return bytesOfChars(chars);
}

// Two groups' six bytes, in the low six bytes, from one 8-byte load of their characters.
QUORVEL_ALWAYS_INLINE uint64_t bytesOfTwoGroupsAt(const unsigned char* in) {
    uint64_t chars;
    memcpy(&chars, in, sizeof(chars));
    return bytesOfChars(static_cast<uint32_t>(chars)) |
           uint64_t{bytesOfChars(static_cast<uint32_t>(chars >> 32))} << 24;
}

// Where a loop stopped in both buffers. Returned by value rather than through reference
// arguments, so that both pointers stay in registers across the loops.
struct EncodePosition {
    const unsigned char* in;
    char* out;
};

// Encodes the whole groups of [in, end) into 4 characters each from |out| on.
QUORVEL_ALWAYS_INLINE EncodePosition encodeWholeGroups(const unsigned char* in,
                                                       const unsigned char* end, char* out) {
    // Six bytes into eight characters from each 8-byte load, whose last two bytes must
    // exist; two such steps an iteration.
    for (; end - in >= 14; in += 12, out += 16) {
        const uint64_t first = charsOfSixBytesAt(in), second = charsOfSixBytesAt(in + 6);
        memcpy(out, &first, sizeof(first));
        memcpy(out + 8, &second, sizeof(second));
    }
    for (; end - in >= 3; in += 3, out += 4) {
        const uint32_t chars = charsOfGroup(uint32_t{in[0]} << 16 | uint32_t{in[1]} << 8 | in[2]);
        memcpy(out, &chars, sizeof(chars));
    }
    return {in, out};
}

// Decodes |groups| whole groups at |in| into 3 bytes each at |out|, which has room for
// 3 * groups + 1 bytes: each group stores a whole word, whose fourth byte is the next
// group's first, or the spare byte after the last.
QUORVEL_ALWAYS_INLINE void decodeWholeGroups(const unsigned char* in, size_t groups,
                                             unsigned char* out) {
    // Four groups an iteration. With 64-bit registers: from two 8-byte loads, stored as two
    // 8-byte words, the second 6 bytes on; the 2 past their 12 must lie within the room, so
    // one group more must follow. With 32-bit registers an 8-byte word takes two of them, and
    // that loop needs more than there are: each group is stored as a whole word, as below.
    if constexpr (sizeof(uintptr_t) >= sizeof(uint64_t)) {
        for (; groups >= 5; groups -= 4, in += 16, out += 12) {
            const uint64_t first = bytesOfTwoGroupsAt(in), second = bytesOfTwoGroupsAt(in + 8);
            memcpy(out, &first, sizeof(first));
            memcpy(out + 6, &second, sizeof(second));
        }
    } else {
        for (; groups >= 4; groups -= 4, in += 16, out += 12) {
            const uint32_t first = bytesOfGroupAt(in), second = bytesOfGroupAt(in + 4),
                           third = bytesOfGroupAt(in + 8), fourth = bytesOfGroupAt(in + 12);
            memcpy(out, &first, sizeof(first));
            memcpy(out + 3, &second, sizeof(second));
            memcpy(out + 6, &third, sizeof(third));
            memcpy(out + 9, &fourth, sizeof(fourth));
        }
    }
    for (; groups > 0; --groups, in += 4, out += 3) {
        const uint32_t bytes = bytesOfGroupAt(in);
        memcpy(out, &bytes, sizeof(bytes));
    }
}

// The rest of a text from |in| on, the bytes up to |end|: the whole groups, then the last
// one or two bytes, if any. The missing ones count as zero, and each missing byte turns one
// trailing character into the pad.
QUORVEL_ALWAYS_INLINE void encodeRest(const unsigned char* in, const unsigned char* const end,
                                      char* out) {
    const EncodePosition rest = encodeWholeGroups(in, end, out);
    in = rest.in;
    out = rest.out;
    if (end - in == 1) {
        const uint32_t chars = kCharPairs[in[0] << 4] |
                               uint32_t{static_cast<unsigned char>(kPad)} << 16 |
                               uint32_t{static_cast<unsigned char>(kPad)} << 24;
        memcpy(out, &chars, sizeof(chars));
    } else if (end - in == 2) {
        const unsigned group = in[0] << 8 | in[1];
        const uint32_t chars = kCharPairs[group >> 4] |
                               uint32_t{static_cast<unsigned char>(kAlphabet[(group & 0x0f) << 2])}
                                       << 16 |
                               uint32_t{static_cast<unsigned char>(kPad)} << 24;
        memcpy(out, &chars, sizeof(chars));
    }
}

// The rest of a text of |groups| groups from group |done| on: the whole groups before the
// last, then the last, which yields one byte less for each of the |pads| that shorten the
// result. The last group always writes its first byte: the spare byte that the loops before
// it may use.
// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): two counts of groups and one of pads.
QUORVEL_ALWAYS_INLINE void decodeRest(const unsigned char* in, size_t groups, size_t done,
                                      size_t pads, unsigned char* out) {
    decodeWholeGroups(in + done * 4, groups - 1 - done, out + done * 3);
    const uint32_t last = bytesOfGroupAt(in + (groups - 1) * 4);
    out += (groups - 1) * 3;
    out[0] = static_cast<unsigned char>(last);
    if (pads < 2) out[1] = static_cast<unsigned char>(last >> 8);
    if (pads < 1) out[2] = static_cast<unsigned char>(last >> 16);
}

// The pads of a text of |groups| groups that decodes into |decoded| bytes.
QUORVEL_ALWAYS_INLINE size_t padsOf(size_t groups, size_t decoded) {
    return 3 * groups - decoded;
}

// A vector kernel's whole buffer, as Kernel.h defines the kernels' calls: |bulk| encodes
// whole groups from the start, as many as its steps take, and returns how many; the scalar
// loops do the rest, the last group and its pads included.
template <size_t (*bulk)(const unsigned char* in, size_t groups, char* out)>
// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): the kernels' call (Kernel.h).
size_t encodeAfter(const unsigned char* in, char* out, size_t length, size_t textLength) {
    const size_t done = bulk(in, length / 3, out);
    encodeRest(in + 3 * done, in + length, out + 4 * done);
    return textLength;
}

// The same for decoding: |bulk| decodes whole groups of all but the last, as many as its
// steps take, and returns how many; the scalar loops decode the rest.
template <size_t (*bulk)(const char* in, size_t groups, unsigned char* out)>
// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): the kernels' call (Kernel.h).
size_t decodeAfter(const char* in, unsigned char* out, size_t length, size_t decoded) {
    const size_t groups = length / 4;
    const size_t done = bulk(in, groups - 1, out);
    decodeRest(reinterpret_cast<const unsigned char*>(in), groups, done, padsOf(groups, decoded),
               out);
    return decoded;
}

// The scalar kernel's whole buffer, as Kernel.h defines the kernels' calls.
// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): the kernels' call (Kernel.h).
QUORVEL_ALWAYS_INLINE size_t encode(const unsigned char* in, char* out, size_t length,
                                    size_t textLength) {
    encodeRest(in, in + length, out);
    return textLength;
}

// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): the kernels' call (Kernel.h).
QUORVEL_ALWAYS_INLINE size_t decode(const char* in, unsigned char* out, size_t length,
                                    size_t decoded) {
    decodeRest(reinterpret_cast<const unsigned char*>(in), length / 4, 0,
               padsOf(length / 4, decoded), out);
    return decoded;
}

}  // namespace scalar
}  // namespace base64
}  // namespace android
