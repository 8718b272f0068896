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

uint32_t placedGroup(const unsigned char* in) {
    return kPlaced.at[0][in[0]] | kPlaced.at[1][in[1]] | kPlaced.at[2][in[2]] |
           kPlaced.at[3][in[3]];
}

size_t encodeScalar(const unsigned char* in, size_t length, char* out) {
    size_t done = 0;
    // Six bytes a step from one 8-byte load; the two bytes past them must exist.
    for (; length - done >= 8; done += 6, out += 8) {
        uint64_t word;
        memcpy(&word, in + done, sizeof(word));
        word = __builtin_bswap64(word);  // the first byte in the top bits
        const uint64_t chars = uint64_t{kPairs[(word >> 52) & 0xfff]} |
                               uint64_t{kPairs[(word >> 40) & 0xfff]} << 16 |
                               uint64_t{kPairs[(word >> 28) & 0xfff]} << 32 |
                               uint64_t{kPairs[(word >> 16) & 0xfff]} << 48;
        memcpy(out, &chars, sizeof(chars));
    }
    for (; length - done >= 3; done += 3, out += 4) {
        const unsigned group = in[done] << 16 | in[done + 1] << 8 | in[done + 2];
        const uint32_t chars = uint32_t{kPairs[group >> 12]} | uint32_t{kPairs[group & 0xfff]}
                                                                       << 16;
        memcpy(out, &chars, sizeof(chars));
    }
    return done;
}

size_t decodeScalar(const char* text, size_t groups, unsigned char* out) {
    const auto* in = reinterpret_cast<const unsigned char*>(text);
    // Each group stores four bytes; the fourth is the next group's first, or the spare
    // byte that the caller provides after the last.
    for (size_t i = 0; i < groups; ++i, in += 4, out += 3) {
        const uint32_t bytes = placedGroup(in);
        memcpy(out, &bytes, sizeof(bytes));
    }
    return groups;
}

constexpr Kernel kScalar = {"scalar", encodeScalar, decodeScalar};

}  // namespace

const Kernel& scalarKernel() {
    return kScalar;
}

unsigned long encodeWith(const Kernel& kernel, const unsigned char* in, char* out,
                         unsigned long length) {
    const unsigned long textLength = encodedLength(length);
    if (out == nullptr || textLength == 0) return 0;

    size_t done = kernel.encode(in, length, out);
    done += encodeScalar(in + done, length - done, out + done / 3 * 4);
    // The last one or two bytes: the missing ones count as zero, and each missing byte
    // turns one trailing character into the pad.
    out += done / 3 * 4;
    in += done;
    if (length - done == 1) {
        out[0] = kAlphabet[in[0] >> 2];
        out[1] = kAlphabet[(in[0] & 0x03) << 4];
        out[2] = kPad;
        out[3] = kPad;
    } else if (length - done == 2) {
        out[0] = kAlphabet[in[0] >> 2];
        out[1] = kAlphabet[(in[0] & 0x03) << 4 | in[1] >> 4];
        out[2] = kAlphabet[(in[1] & 0x0f) << 2];
        out[3] = kPad;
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
    size_t done = kernel.decode(in, groups, out);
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
