// SPDX-License-Identifier: Apache-2.0
// The AArch64 NEON kernel: 48 bytes into 64 characters a step, and back. NEON is part of
// AArch64, so there it is chosen at compile time; the structured loads and stores de-interleave
// and re-interleave the groups, and table lookups translate 16 characters at a time.
// Both directions advance their pointers to an end pointer: one compare an iteration, and no
// size arithmetic in the loops for the device's integer-overflow sanitizer to check.
// docs/neon.md gives the loops' cost on the device's cores and the other loops measured.

#include "codec/arm/Aarch64NeonKernel.h"

#if defined(QUORVEL_AARCH64_NEON_KERNEL)

#include <arm_neon.h>

#include "codec/Alphabet.h"
#include "codec/ScalarLoops.h"
#include "codec/arm/Aarch64NeonEncodeIterations.h"
#include "codec/arm/NeonGroups.h"

namespace android {
namespace base64 {
namespace {

// A step is one structured load or store of 16 lanes: 48 bytes, 64 characters.
static_assert(neon64::kStepGroups == 16, "a step is 16 lanes of each of a group's bytes");

// The 64 characters of 16 groups, from their de-interleaved bytes: byte 0, 1 and 2 of each.
inline uint8x16x4_t charsOf(const uint8x16x3_t& bytes, const uint8x16x4_t& alphabet) {
    uint8x16_t values[4];
    values[0] = vshrq_n_u8(bytes.val[0], 2);
    values[1] = vorrq_u8(vshlq_n_u8(vandq_u8(bytes.val[0], vdupq_n_u8(0x03)), 4),
                         vshrq_n_u8(bytes.val[1], 4));
    values[2] = vorrq_u8(vshlq_n_u8(vandq_u8(bytes.val[1], vdupq_n_u8(0x0f)), 2),
                         vshrq_n_u8(bytes.val[2], 6));
    values[3] = vandq_u8(bytes.val[2], vdupq_n_u8(0x3f));
    uint8x16x4_t chars;
    for (int i = 0; i < 4; ++i) chars.val[i] = vqtbl4q_u8(alphabet, values[i]);
    return chars;
}

// One step: 48 bytes into 64 characters.
inline void encodeStep(const unsigned char* in, unsigned char* out, const uint8x16x4_t& alphabet) {
    vst4q_u8(out, charsOf(vld3q_u8(in), alphabet));
}

// The whole groups of a step or more, up to the last whole step.
size_t encodeBulk(const unsigned char* in, size_t groups, char* text) {
    const size_t length = groups * 3;
    const unsigned char* const start = in;
    const unsigned char* const bulkEnd =
            in + length / neon::kIterationBytes * neon::kIterationBytes;
    const unsigned char* const end = bulkEnd + (length % neon::kIterationBytes) / 48 * 48;
    neon::EncodePosition at =
            neon::encodeIterations(in, bulkEnd, reinterpret_cast<unsigned char*>(text));
    const uint8x16x4_t alphabet = vld1q_u8_x4(reinterpret_cast<const unsigned char*>(kAlphabet));
    for (; at.in != end; at.in += 48, at.out += 64) encodeStep(at.in, at.out, alphabet);
    return static_cast<size_t>(end - start) / 3;
}

using neon::kFirstLetterRow;
using neon::kFirstSymbol;

// The decoding table's symbols in one register, its letters in four.
struct DecodeTables {
    uint8x16_t symbols;
    uint8x16x4_t letters;
};

// Each character's value: its entry of the decoding table. The letters' lookup gives 0 for
// an index past its 64 entries, the symbols' lookup keeps the letters' result for an index
// past its 16, and codes under a table's first wrap around to large indexes. So every code
// outside both ranges, the pad and those from 0x80 up among them, gives 0, as its entry does.
inline uint8x16_t valuesOf(uint8x16_t chars, const DecodeTables& tables) {
    const uint8x16_t letters =
            vqtbl4q_u8(tables.letters, vsubq_u8(chars, vdupq_n_u8(kFirstLetterRow)));
    return vqtbx1q_u8(letters, tables.symbols, vsubq_u8(chars, vdupq_n_u8(kFirstSymbol)));
}

// The 48 bytes of 16 groups, from their de-interleaved characters.
inline uint8x16x3_t bytesOf(const uint8x16x4_t& chars, const DecodeTables& tables) {
    uint8x16_t values[4];
    for (int i = 0; i < 4; ++i) values[i] = valuesOf(chars.val[i], tables);
    return neon::bytesOfValues(values);
}

// |Steps| steps of 64 characters into 48 bytes each, all loads first: an in-order core then
// waits for the later loads while it works on the earlier steps.
template <int Steps>
inline void decodeSteps(const unsigned char* in, unsigned char* out, const DecodeTables& tables) {
    uint8x16x4_t chars[Steps];
    for (int i = 0; i < Steps; ++i) chars[i] = vld4q_u8(in + 64 * i);
    for (int i = 0; i < Steps; ++i) vst3q_u8(out + 48 * i, bytesOf(chars[i], tables));
}

// The whole groups of a step or more, up to the last whole step.
size_t decodeBulk(const char* text, size_t groups, unsigned char* out) {
    const DecodeTables tables = {vld1q_u8(kDecodeTable.data() + kFirstSymbol),
                                 vld1q_u8_x4(kDecodeTable.data() + kFirstLetterRow)};
    const auto* in = reinterpret_cast<const unsigned char*>(text);
    const size_t steps = groups / 16;
    const unsigned char* const fourStepsEnd = in + steps / 4 * 256;
    const unsigned char* const end = in + steps * 64;
    for (; in != fourStepsEnd; in += 256, out += 192) decodeSteps<4>(in, out, tables);
    for (; in != end; in += 64, out += 48) decodeSteps<1>(in, out, tables);
    return steps * 16;
}

}  // namespace

constexpr Kernel kNeon64Kernel = {"neon64",
                                  everyCpu,
                                  scalar::encodeAfter<encodeBulk>,
                                  scalar::decodeAfter<decodeBulk>,
                                  neon64::kStepGroups,
                                  neon64::kStoreAlignment};

}  // namespace base64
}  // namespace android

#endif
