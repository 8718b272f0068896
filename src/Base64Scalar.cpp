// The portable scalar kernel: table-driven, a few lookups per group and wide stores. It is
// the reference for every other kernel.

#include <stdint.h>
#include <string.h>

#include <array>

#include "Base64Alphabet.h"
#include "Base64Kernels.h"

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__,
              "the tables below lay out bytes for little-endian stores");

namespace android {
namespace base64 {
namespace {

// Twelve bits to their two characters, the first in the low byte.
constexpr std::array<uint16_t, 4096> kPairs = [] {
    std::array<uint16_t, 4096> pairs{};
    for (unsigned i = 0; i < 4096; ++i) {
        pairs[i] = static_cast<uint16_t>(static_cast<unsigned char>(kAlphabet[i >> 6]) |
                                         static_cast<unsigned char>(kAlphabet[i & 0x3f]) << 8);
    }
    return pairs;
}();

// A character's 6-bit value placed where it lands in a group's three bytes, for each of the
// four positions in the group, laid out for a little-endian 32-bit store. Characters
// outside the alphabet, the pad among them, contribute nothing.
struct DecodeTables {
    uint32_t at[4][256];
};

constexpr DecodeTables kPlaced = [] {
    DecodeTables tables{};
    for (unsigned c = 0; c < 256; ++c) {
        const uint32_t v = kDecodeTable[c];
        tables.at[0][c] = v << 2;
        tables.at[1][c] = v >> 4 | (v & 0x0f) << 12;
        tables.at[2][c] = (v >> 2) << 8 | (v & 0x03) << 22;
        tables.at[3][c] = v << 16;
    }
    return tables;
}();

// A group's bytes from its four characters, taken in memory order from a little-endian word.
inline uint32_t placedChars(uint32_t four) {
    return kPlaced.at[0][four & 0xff] | kPlaced.at[1][(four >> 8) & 0xff] |
           kPlaced.at[2][(four >> 16) & 0xff] | kPlaced.at[3][four >> 24];
}

uint32_t placedGroup(const unsigned char* in) {
    uint32_t four;
    memcpy(&four, in, sizeof(four));
    return placedChars(four);
}

// Two groups' six bytes, from one 8-byte load of their characters.
inline uint64_t placedGroupPair(const unsigned char* in) {
    uint64_t eight;
    memcpy(&eight, in, sizeof(eight));
    return placedChars(static_cast<uint32_t>(eight)) | uint64_t{placedChars(eight >> 32)} << 24;
}

// The same pairs, already in the upper half of a 32-bit word.
constexpr std::array<uint32_t, 4096> kHighPairs = [] {
    std::array<uint32_t, 4096> pairs{};
    for (unsigned i = 0; i < 4096; ++i) pairs[i] = uint32_t{kPairs[i]} << 16;
    return pairs;
}();

// A group's 24 bits, its first byte at the top, into its four characters.
uint32_t charsOfGroup(unsigned group) {
    return kPairs[group >> 12] | kHighPairs[group & 0xfff];
}

uint64_t charsOfSixBytes(const unsigned char* in) {
    uint64_t word;
    memcpy(&word, in, sizeof(word));
    word = __builtin_bswap64(word);  // the first byte in the top bits
    return charsOfGroup(word >> 40) | uint64_t{charsOfGroup((word >> 16) & 0xffffff)} << 32;
}

// Returned by value rather than through a reference argument, so that both pointers stay in
// registers across the loops below.
struct Position {
    const unsigned char* in;
    char* out;
};

// Encodes the whole groups of [in, end) and returns where it stopped in both buffers.
inline Position encodeGroups(const unsigned char* in, const unsigned char* end, char* out) {
    // Six bytes into eight characters from each 8-byte load, whose last two bytes must
    // exist; two such steps an iteration.
    for (; end - in >= 14; in += 12, out += 16) {
        for (int step = 0; step < 2; ++step) {
            const uint64_t chars = charsOfSixBytes(in + 6 * step);
            memcpy(out + 8 * step, &chars, sizeof(chars));
        }
    }
    for (; end - in >= 3; in += 3, out += 4) {
        const uint32_t chars = charsOfGroup(in[0] << 16 | in[1] << 8 | in[2]);
        memcpy(out, &chars, sizeof(chars));
    }
    return {in, out};
}

size_t encodeScalar(const unsigned char* in, size_t length, char* out) {
    return encodeGroups(in, in + length, out).in - in;
}

size_t decodeScalar(const char* text, size_t groups, unsigned char* out) {
    const auto* in = reinterpret_cast<const unsigned char*>(text);
    size_t done = 0;
    // Four groups an iteration, from two 8-byte loads (fewer loads than one per character)
    // and stored as two 8 bytes, the second 6 bytes on: the 2 past their 12 must lie within
    // the 3 * groups + 1 bytes of room.
    for (; groups - done >= 5; done += 4, in += 16, out += 12) {
        const uint64_t first = placedGroupPair(in), second = placedGroupPair(in + 8);
        memcpy(out, &first, sizeof(first));
        memcpy(out + 6, &second, sizeof(second));
    }
    // Each group stores four bytes; the fourth is the next group's first, or the spare
    // byte after the last.
    for (; done < groups; ++done, in += 4, out += 3) {
        const uint32_t bytes = placedGroup(in);
        memcpy(out, &bytes, sizeof(bytes));
    }
    return done;
}

}  // namespace

const Kernel kScalarKernel = {"scalar", encodeScalar, decodeScalar};

const Kernel& scalarKernel() {
    return kScalarKernel;
}

unsigned long encodeWith(const Kernel& kernel, const unsigned char* in, char* out,
                         unsigned long length) {
    const unsigned long textLength = encodedLength(length);
    if (out == nullptr || textLength == 0) return 0;

    const unsigned char* const end = in + length;
    // The scalar kernel's work is all done below, without an indirect call.
    if (&kernel != &kScalarKernel) {
        const size_t done = kernel.encode(in, length, out);
        in += done;
        out += done / 3 * 4;
    }
    const Position rest = encodeGroups(in, end, out);
    in = rest.in;
    out = rest.out;
    // The last one or two bytes: the missing ones count as zero, and each missing byte
    // turns one trailing character into the pad.
    if (end - in == 1) {
        const uint32_t chars = kPairs[in[0] << 4] | uint32_t{kPad} << 16 | uint32_t{kPad} << 24;
        memcpy(out, &chars, sizeof(chars));
    } else if (end - in == 2) {
        const unsigned group = in[0] << 8 | in[1];
        const uint32_t chars = kPairs[group >> 4] |
                               uint32_t{static_cast<unsigned char>(kAlphabet[(group & 0x0f) << 2])}
                                       << 16 |
                               uint32_t{kPad} << 24;
        memcpy(out, &chars, sizeof(chars));
    }
    return textLength;
}

unsigned long decodeWith(const Kernel& kernel, const char* in, unsigned char* out,
                         unsigned long length) {
    if (out == nullptr || length == 0 || length % 4 != 0) return 0;

    // Only the last two characters shorten the result, each on its own; a pad anywhere
    // else decodes as six zero bits like any character outside the alphabet.
    const unsigned long pads = (in[length - 1] == kPad) + (in[length - 2] == kPad);
    const unsigned long decoded = decodedCapacity(length) - pads;

    // All groups but the last, which yields one byte less for each pad that shortens the
    // result, and which always writes its first byte: the spare byte the kernels may use.
    const size_t groups = length / 4 - 1;
    size_t done = &kernel == &kScalarKernel ? 0 : kernel.decode(in, groups, out);
    done += decodeScalar(in + done * 4, groups - done, out + done * 3);

    const uint32_t last = placedGroup(reinterpret_cast<const unsigned char*>(in) + groups * 4);
    out += groups * 3;
    out[0] = static_cast<unsigned char>(last);
    if (pads < 2) out[1] = static_cast<unsigned char>(last >> 8);
    if (pads < 1) out[2] = static_cast<unsigned char>(last >> 16);
    return decoded;
}

}  // namespace base64
}  // namespace android
