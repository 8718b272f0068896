#include <quorvel_vendor.h>

#include <stdint.h>
#include <string.h>

#include <new>

#include "Base64Alphabet.h"

namespace android {

using base64::kAlphabet;
using base64::kDecodeTable;
using base64::kPad;

unsigned long Base64_OutputSize(bool encode, unsigned long length) {
    return encode ? base64::encodedLength(length) : base64::decodedCapacity(length);
}

unsigned long Base64_Encode(const unsigned char* in, char* out, unsigned long length) {
    const unsigned long textLength = base64::encodedLength(length);
    if (out == nullptr || textLength == 0) return 0;

    const unsigned char* const end = in + length;
    while (end - in >= 3) {
        const uint32_t group = uint32_t{in[0]} << 16 | uint32_t{in[1]} << 8 | in[2];
        out[0] = kAlphabet[group >> 18];
        out[1] = kAlphabet[(group >> 12) & 0x3f];
        out[2] = kAlphabet[(group >> 6) & 0x3f];
        out[3] = kAlphabet[group & 0x3f];
        in += 3;
        out += 4;
    }
    // The last one or two bytes: the missing ones count as zero, and each missing byte
    // turns one trailing character into the pad.
    if (end - in == 1) {
        out[0] = kAlphabet[in[0] >> 2];
        out[1] = kAlphabet[(in[0] & 0x03) << 4];
        out[2] = kPad;
        out[3] = kPad;
    } else if (end - in == 2) {
        out[0] = kAlphabet[in[0] >> 2];
        out[1] = kAlphabet[(in[0] & 0x03) << 4 | in[1] >> 4];
        out[2] = kAlphabet[(in[1] & 0x0f) << 2];
        out[3] = kPad;
    }
    return textLength;
}

namespace {

uint32_t decodeGroup(const char* in) {
    const auto value = [in](int i) {
        return uint32_t{kDecodeTable[static_cast<unsigned char>(in[i])]};
    };
    return value(0) << 18 | value(1) << 12 | value(2) << 6 | value(3);
}

}  // namespace

unsigned long Base64_Decode(const char* in, unsigned char* out, unsigned long length) {
    if (out == nullptr || length == 0 || length % 4 != 0) return 0;

    // Only the last two characters shorten the result, each on its own; a pad anywhere
    // else decodes as six zero bits like any character outside the alphabet.
    const unsigned long pads = (in[length - 1] == kPad) + (in[length - 2] == kPad);
    const unsigned long decoded = base64::decodedCapacity(length) - pads;

    const char* const last = in + length - 4;
    for (; in != last; in += 4, out += 3) {
        const uint32_t group = decodeGroup(in);
        out[0] = static_cast<unsigned char>(group >> 16);
        out[1] = static_cast<unsigned char>(group >> 8);
        out[2] = static_cast<unsigned char>(group);
    }
    // The last group yields one byte less for each pad that shortens the result.
    const uint32_t group = decodeGroup(in);
    out[0] = static_cast<unsigned char>(group >> 16);
    if (pads < 2) out[1] = static_cast<unsigned char>(group >> 8);
    if (pads < 1) out[2] = static_cast<unsigned char>(group);
    return decoded;
}

char* build_decoding_table() {
    char* table = new (std::nothrow) char[kDecodeTable.size()];
    if (table != nullptr) memcpy(table, kDecodeTable.data(), kDecodeTable.size());
    return table;
}

void base64_cleanup(char* buffer) {
    delete[] buffer;
}

}  // namespace android
