// SPDX-License-Identifier: Apache-2.0
/*
 * The 16-byte tables of the x86 vector kernels (SSSE3, and AVX2 with one copy per 128-bit
 * lane), after Muła and Lemire, "Faster Base64 Encoding and Decoding using AVX2
 * Instructions" (ACM Transactions on the Web, 2018).
 */

#pragma once

#include <stdint.h>

namespace android {
namespace base64 {
namespace x86 {

// Encoding: 12 input bytes into four 32-bit slots, one group in each, as bytes 1, 0, 2, 1.
// A multiply-high and a multiply-low then bring each 6-bit field to the bottom of a byte.
alignas(16) inline constexpr int8_t kSpreadGroups[16] = {1, 0, 2, 1, 4,  3, 5,  4,
                                                         7, 6, 8, 7, 10, 9, 11, 10};
// The same, for a lane whose 12 bytes start at its byte 4.
alignas(16) inline constexpr int8_t kSpreadGroupsAt4[16] = {5,  4,  6,  5,  8,  7,  9,  8,
                                                            11, 10, 12, 11, 14, 13, 15, 14};
inline constexpr uint32_t kFieldsAC = 0x0fc0fc00, kMultiplyAC = 0x04000040;
inline constexpr uint32_t kFieldsBD = 0x003f03f0, kMultiplyBD = 0x01000010;

// Encoding: 6-bit values are reduced to a range index (a saturating subtract of 51 gives
// 0..51 -> 0, 52..61 -> 1..10, 62 -> 11, 63 -> 12; then one more for 26 and up), and each
// range's characters lie at this offset from their values.
inline constexpr int8_t kRangeBase = 51, kLastCapital = 25;
alignas(16) inline constexpr int8_t kCharOffsets[16] = {
        'A',      'a' - 26, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52,
        '0' - 52, '0' - 52, '0' - 52, '0' - 52, '+' - 62, '/' - 63, 0,        0};

// Decoding: a character's low and high nibbles index these two tables, whose entries share
// a bit exactly when the character is in the alphabet, one bit for each set of low nibbles
// that a high nibble admits: B and F ("+", "/"), 0 to 9 (digits), 1 to F (from "A", from
// "a"), 0 to A (to "Z", to "z"). Every entry is below 0x80, so their AND is positive or 0.
alignas(16) inline constexpr int8_t kAlphabetByLowNibble[16] = {0x0a, 0x0e, 0x0e, 0x0e, 0x0e, 0x0e,
                                                                0x0e, 0x0e, 0x0e, 0x0e, 0x0c, 0x05,
                                                                0x04, 0x04, 0x04, 0x05};
alignas(16) inline constexpr int8_t kAlphabetByHighNibble[16] = {
        0, 0, 0x01, 0x02, 0x04, 0x08, 0x04, 0x08, 0, 0, 0, 0, 0, 0, 0, 0};
// Decoding: the offset from an alphabet character to its value, by high nibble; "/" shares
// its nibble with "+" and takes index 1 instead.
alignas(16) inline constexpr int8_t kValueOffsets[16] = {0, 16, 19, 4, -65, -65, -71, -71,
                                                         0, 0,  0,  0, 0,   0,   0,   0};

// Decoding: four values (a, b, c, d) into 12-bit pairs, then into one 24-bit group per
// 32-bit slot, whose three bytes then go to the front, most significant first.
inline constexpr uint32_t kMergePairs = 0x01400140, kMergeQuads = 0x00011000;
alignas(16) inline constexpr int8_t kGatherBytes[16] = {2, 1,  0,  6,  5,  4,  10, 9,
                                                        8, 14, 13, 12, -1, -1, -1, -1};

}  // namespace x86
}  // namespace base64
}  // namespace android
