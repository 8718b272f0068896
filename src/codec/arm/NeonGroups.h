// SPDX-License-Identifier: Apache-2.0
/*
 * What the AArch64 and the 32-bit ARM NEON kernels share: where the decoding table's
 * entries lie, and how a group's four 6-bit values join into its three bytes. Both are
 * the same operations on both architectures; the lookups around them differ.
 */

#pragma once

#include <arm_neon.h>

namespace android {
namespace base64 {
namespace neon {

// Where the decoding table holds anything but 0: "+" and "/" and the digits, codes 0x2b to
// 0x39, fit in 16 entries from the first; the letters, 0x41 to 0x7a, in the 64 from 0x40.
inline constexpr unsigned char kFirstSymbol = '+';
inline constexpr unsigned char kFirstLetterRow = 0x40;

// The 48 bytes of 16 groups, from their de-interleaved 6-bit values.
inline uint8x16x3_t bytesOfValues(const uint8x16_t (&values)[4]) {
    uint8x16x3_t bytes;
    bytes.val[0] = vorrq_u8(vshlq_n_u8(values[0], 2), vshrq_n_u8(values[1], 4));
    bytes.val[1] = vorrq_u8(vshlq_n_u8(values[1], 4), vshrq_n_u8(values[2], 2));
    bytes.val[2] = vorrq_u8(vshlq_n_u8(values[2], 6), values[3]);
    return bytes;
}

}  // namespace neon
}  // namespace base64
}  // namespace android
