// SPDX-License-Identifier: Apache-2.0
// The 32-bit ARM NEON kernel: 48 bytes into 64 characters a step, and back, like the AArch64
// kernel (Aarch64NeonKernel.cpp), from what AArch32 NEON has. An arm64 device's 32-bit
// processes run on its ARMv8-A cores, all of which have NEON, and Soong's arch variants for
// them turn it on; so the kernel is chosen at compile time wherever the compiler targets NEON.
//
// AArch32 has no 64-entry lookup: vtbl and vtbx look up 8 indexes at a time (a D register)
// in at most 32 entries. A 64-entry lookup is therefore a vtbl of the first 32 entries, which
// gives 0 for an index past them, and a vtbx of the last 32 on the index less 32, which keeps
// that result for an index outside them.
//
// The encoder's structured load and store spread and gather the groups: plain loads with vtbl
// would need more registers than there are. The decoder looks its characters up as plain
// loads hold them, then unzips their values into the groups' four positions. docs/neon.md
// gives the loops' cost on the device's cores and the other loops measured.

#include "codec/arm/Arm32NeonKernel.h"

#if defined(QUORVEL_ARM32_NEON_KERNEL)

#include <arm_neon.h>

#include "codec/Alphabet.h"
#include "codec/ScalarLoops.h"
#include "codec/arm/NeonGroups.h"

namespace android {
namespace base64 {
namespace {

// A step is 16 groups: 48 bytes, 64 characters.
static_assert(neon32::kStepGroups == 16, "a step is 16 lanes of each of a group's bytes");

// Tables of 16 and 32 entries for vtbl and vtbx, from 16-byte loads: GCC 12 has no vld1_u8_x2
// or vld1_u8_x4 for AArch32.
inline uint8x8x2_t table16At(const unsigned char* entries) {
    const uint8x16_t all = vld1q_u8(entries);
    return {{vget_low_u8(all), vget_high_u8(all)}};
}

inline uint8x8x4_t table32At(const unsigned char* entries) {
    const uint8x8x2_t first = table16At(entries), second = table16At(entries + 16);
    return {{first.val[0], first.val[1], second.val[0], second.val[1]}};
}

// The 8 entries at |indexes| of a 64-entry table in two halves of 32.
inline uint8x8_t lookup64(const uint8x8x4_t& low, const uint8x8x4_t& high, uint8x8_t indexes,
                          uint8x8_t indexesLess32) {
    return vtbx4_u8(vtbl4_u8(low, indexes), high, indexesLess32);
}

struct Alphabet {
    uint8x8x4_t low, high;
};

inline uint8x16_t charsOfValues(uint8x16_t values, const Alphabet& alphabet) {
    const uint8x16_t less32 = vsubq_u8(values, vdupq_n_u8(32));
    return vcombine_u8(
            lookup64(alphabet.low, alphabet.high, vget_low_u8(values), vget_low_u8(less32)),
            lookup64(alphabet.low, alphabet.high, vget_high_u8(values), vget_high_u8(less32)));
}

// The 64 characters of 16 groups, from their de-interleaved bytes: byte 0, 1 and 2 of each.
// Shift-and-insert joins each character's bits from two bytes in one instruction.
inline uint8x16x4_t charsOf(const uint8x16x3_t& bytes, const Alphabet& alphabet) {
    const uint8x16_t sixBits = vdupq_n_u8(0x3f);
    const uint8x16_t values0 = vshrq_n_u8(bytes.val[0], 2);
    const uint8x16_t values1 =
            vandq_u8(vsliq_n_u8(vshrq_n_u8(bytes.val[1], 4), bytes.val[0], 4), sixBits);
    const uint8x16_t values2 =
            vandq_u8(vsliq_n_u8(vshrq_n_u8(bytes.val[2], 6), bytes.val[1], 2), sixBits);
    const uint8x16_t values3 = vandq_u8(bytes.val[2], sixBits);
    return {{charsOfValues(values0, alphabet), charsOfValues(values1, alphabet),
             charsOfValues(values2, alphabet), charsOfValues(values3, alphabet)}};
}

inline void encodeStep(const unsigned char* in, unsigned char* out, const Alphabet& alphabet) {
    vst4q_u8(out, charsOf(vld3q_u8(in), alphabet));
}

// Two steps an iteration, both loads first, so that the second one's latency hides behind
// the first step's work.
inline void encodeTwoSteps(const unsigned char* in, unsigned char* out, const Alphabet& alphabet) {
    const uint8x16x3_t first = vld3q_u8(in), second = vld3q_u8(in + 48);
    vst4q_u8(out, charsOf(first, alphabet));
    vst4q_u8(out + 64, charsOf(second, alphabet));
}

// The whole groups of a step or more, up to the last whole step.
size_t encodeBulk(const unsigned char* in, size_t groups, char* text) {
    const size_t length = groups * 3;
    const auto* characters = reinterpret_cast<const unsigned char*>(kAlphabet);
    const Alphabet alphabet = {table32At(characters), table32At(characters + 32)};
    auto* out = reinterpret_cast<unsigned char*>(text);
    const unsigned char* const start = in;
    const unsigned char* const twoStepsEnd = in + length / 96 * 96;
    const unsigned char* const end = in + length / 48 * 48;
    for (; in != twoStepsEnd; in += 96, out += 128) encodeTwoSteps(in, out, alphabet);
    for (; in != end; in += 48, out += 64) encodeStep(in, out, alphabet);
    return static_cast<size_t>(end - start) / 3;
}

using neon::kFirstLetterRow;
using neon::kFirstSymbol;

// The decoding table's symbols in 16 entries, its letters in two halves of 32.
struct DecodeTables {
    uint8x8x2_t symbols;
    uint8x8x4_t lettersLow, lettersHigh;
};

// Each character's value: its entry of the decoding table. The letters' lookup gives 0 for
// an index past its 64 entries, the symbols' lookup keeps the letters' result for an index
// past its 16, and codes under a table's first wrap around to large indexes. So every code
// outside both ranges, the pad and those from 0x80 up among them, gives 0, as its entry does.
inline uint8x16_t valuesOf(uint8x16_t chars, const DecodeTables& tables) {
    const uint8x16_t letter = vsubq_u8(chars, vdupq_n_u8(kFirstLetterRow));
    const uint8x16_t letterLess32 = vsubq_u8(chars, vdupq_n_u8(kFirstLetterRow + 32));
    const uint8x16_t symbol = vsubq_u8(chars, vdupq_n_u8(kFirstSymbol));
    const uint8x8_t low = vtbx2_u8(lookup64(tables.lettersLow, tables.lettersHigh,
                                            vget_low_u8(letter), vget_low_u8(letterLess32)),
                                   tables.symbols, vget_low_u8(symbol));
    const uint8x8_t high = vtbx2_u8(lookup64(tables.lettersLow, tables.lettersHigh,
                                             vget_high_u8(letter), vget_high_u8(letterLess32)),
                                    tables.symbols, vget_high_u8(symbol));
    return vcombine_u8(low, high);
}

// The 48 bytes of the 16 groups at |in|, de-interleaved: byte 0, 1 and 2 of each. A lookup
// does not care where a character stands, so the four plain loads are looked up as they
// are, and two rounds of unzipping then sort the values by their place in the group: the
// first round parts the even characters from the odd, the second the multiples of four
// from the rest. That costs fewer micro-operations than a structured load, and its lookups
// begin as soon as the first load is in, with no de-interleaving before them.
inline uint8x16x3_t bytesOfStepAt(const unsigned char* in, const DecodeTables& tables) {
    const uint8x16x2_t first =
            vuzpq_u8(valuesOf(vld1q_u8(in), tables), valuesOf(vld1q_u8(in + 16), tables));
    const uint8x16x2_t second =
            vuzpq_u8(valuesOf(vld1q_u8(in + 32), tables), valuesOf(vld1q_u8(in + 48), tables));
    const uint8x16x2_t even = vuzpq_u8(first.val[0], second.val[0]);
    const uint8x16x2_t odd = vuzpq_u8(first.val[1], second.val[1]);
    const uint8x16_t values[4] = {even.val[0], odd.val[0], even.val[1], odd.val[1]};
    return neon::bytesOfValues(values);
}

// One step an iteration: the decoding tables take 10 of the 32 D registers, and the values of
// a second step would not fit beside them.
size_t decodeBulk(const char* text, size_t groups, unsigned char* out) {
    const unsigned char* const table = kDecodeTable.data();
    const DecodeTables tables = {table16At(table + kFirstSymbol),
                                 table32At(table + kFirstLetterRow),
                                 table32At(table + kFirstLetterRow + 32)};
    const auto* in = reinterpret_cast<const unsigned char*>(text);
    const size_t steps = groups / 16;
    const unsigned char* const end = in + steps * 64;
    for (; in != end; in += 64, out += 48) vst3q_u8(out, bytesOfStepAt(in, tables));
    return steps * 16;
}

}  // namespace

constexpr Kernel kNeon32Kernel = {"neon32",
                                  everyCpu,
                                  scalar::encodeAfter<encodeBulk>,
                                  scalar::decodeAfter<decodeBulk>,
                                  neon32::kStepGroups,
                                  neon32::kStoreAlignment};

}  // namespace base64
}  // namespace android

#endif
