// SPDX-License-Identifier: Apache-2.0
/*
 * The dash-padded Base64 alphabet and its length arithmetic, shared by the encoder, the
 * decoder and the helpers built on them.
 */

#pragma once

#include <array>
#include <limits>

namespace android {
namespace base64 {

// RFC 4648 section 4, in value order.
inline constexpr char kAlphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
static_assert(sizeof(kAlphabet) == 64 + 1);

// Stands where RFC 4648 puts "=".
inline constexpr char kPad = '-';

// The longest input whose text length, 4 * ceil(n / 3), still fits in a size_t, as wide as the
// exports' unsigned long on every ABI.
inline constexpr size_t kMaxEncodableLength = std::numeric_limits<size_t>::max() / 4 * 3;

// Text length for |n| bytes, or 0 when it does not fit.
constexpr size_t encodedLength(size_t n) {
    if (n > kMaxEncodableLength) return 0;
    return (n + 2) / 3 * 4;  // n + 2 cannot wrap below the limit
}

// Room for the bytes of any text of |length| characters: 3 per whole group of four.
constexpr size_t decodedCapacity(size_t length) {
    return length / 4 * 3;
}

// Maps a character, taken as an unsigned byte, to its 6-bit value. The pad and every code
// outside the alphabet map to 0, so that any text decodes to defined bytes.
inline constexpr std::array<unsigned char, 256> kDecodeTable = [] {
    std::array<unsigned char, 256> table{};
    for (unsigned char value = 0; value < 64; ++value) {
        table[static_cast<unsigned char>(kAlphabet[value])] = value;
    }
    return table;
}();

}  // namespace base64
}  // namespace android
