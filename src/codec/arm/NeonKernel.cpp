// The NEON kernel: 48 bytes into 64 characters a step, and back. NEON is part of AArch64,
// so there it is chosen at compile time; the structured loads and stores de-interleave
// and re-interleave the groups, and table lookups translate 16 characters at a time.
//
// bench/arm/neon-mca.py measures these loops on the device's cores. What shaped them:
// - The loops advance pointers to an end pointer: one compare an iteration, and no size
//   arithmetic in them for the device's integer-overflow sanitizer to check.
// - Several steps an iteration, all loads first: on the in-order Cortex-A55 the later
//   loads' latency then hides behind the earlier steps' work. The rest goes a step at a
//   time.
// - The encoder keeps the structured load and store and the 64-entry lookups: on
//   Neoverse-N1 they are the cheapest way to spread, translate and gather the groups. They
//   keep its two vector pipes busy while its integer pipes idle, so each iteration also
//   encodes four groups with the scalar kernel's pair table on the general-purpose
//   registers: 12 bytes more for no vector work. More groups than that would cost the
//   Cortex-A55 and the A57 model (whose dispatch they fill) more than they save N1
//   (README.md, AArch64).

#include "codec/KernelTable.h"

#if defined(__aarch64__)

#include <arm_neon.h>

#include <string.h>

#include "codec/Alphabet.h"
#include "codec/ScalarLoops.h"
#include "codec/arm/NeonGroups.h"

namespace android {
namespace base64 {
namespace {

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

// A group's four characters, from a load of the group and the byte after it, looked up
// twelve bits at a time in the scalar kernel's pair table. Only that 8 KiB table: the
// scalar loops' second one would add 16 KiB beside the stream in a little core's L1.
inline uint32_t charsOfGroupAt(const unsigned char* in) {
    uint32_t word;
    memcpy(&word, in, sizeof(word));
    const uint32_t group = __builtin_bswap32(word) >> 8;  // its first byte in bits 16 to 23
    return scalar::kCharPairs[group >> 12] | uint32_t{scalar::kCharPairs[group & 0xfff]} << 16;
}

// The main loop's iteration: four groups on the general-purpose registers, then five NEON
// steps, 252 bytes into 336 characters.
constexpr size_t kScalarGroups = 4;
constexpr int kVectorSteps = 5;
constexpr size_t kIterationBytes = 3 * kScalarGroups + 48 * kVectorSteps;

inline void encodeIteration(const unsigned char* in, unsigned char* out,
                            const uint8x16x4_t& alphabet) {
    uint32_t chars[kScalarGroups];
    // The last group's load reads the first byte of the NEON steps'.
    for (size_t i = 0; i < kScalarGroups; ++i) chars[i] = charsOfGroupAt(in + 3 * i);
    in += 3 * kScalarGroups;
    uint8x16x3_t bytes[kVectorSteps];
    for (int i = 0; i < kVectorSteps; ++i) bytes[i] = vld3q_u8(in + 48 * i);
    memcpy(out, chars, sizeof(chars));
    out += sizeof(chars);
    for (int i = 0; i < kVectorSteps; ++i) vst4q_u8(out + 64 * i, charsOf(bytes[i], alphabet));
}

size_t encodeNeon(const unsigned char* in, size_t groups, char* text) {
    const size_t length = groups * 3;
    const uint8x16x4_t alphabet = vld1q_u8_x4(reinterpret_cast<const unsigned char*>(kAlphabet));
    auto* out = reinterpret_cast<unsigned char*>(text);
    const unsigned char* const start = in;
    const size_t bulk = length / kIterationBytes * kIterationBytes;
    const unsigned char* const bulkEnd = in + bulk;
    const unsigned char* const end = bulkEnd + (length - bulk) / 48 * 48;
    for (; in != bulkEnd; in += kIterationBytes, out += kIterationBytes / 3 * 4) {
        encodeIteration(in, out, alphabet);
    }
    for (; in != end; in += 48, out += 64) encodeStep(in, out, alphabet);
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

// |Steps| steps of 64 characters into 48 bytes each.
template <int Steps>
inline void decodeSteps(const unsigned char* in, unsigned char* out, const DecodeTables& tables) {
    uint8x16x4_t chars[Steps];
    for (int i = 0; i < Steps; ++i) chars[i] = vld4q_u8(in + 64 * i);
    for (int i = 0; i < Steps; ++i) vst3q_u8(out + 48 * i, bytesOf(chars[i], tables));
}

size_t decodeNeon(const char* text, size_t groups, unsigned char* out) {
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

constexpr Kernel kNeon = {"neon", encodeNeon, decodeNeon};

}  // namespace

const Kernel* neonKernel() {
    return &kNeon;
}

}  // namespace base64
}  // namespace android

#endif
