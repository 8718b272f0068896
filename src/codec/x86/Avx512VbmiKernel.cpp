// SPDX-License-Identifier: Apache-2.0
// The AVX-512 VBMI kernel: 48 bytes into 64 characters a step, and back, with byte
// permutations that reach across the whole 64-byte register. Compiled on x86-64 with a target
// attribute, so the library still loads on any x86-64 CPU; the dispatch picks it only where
// the CPU has AVX-512 F, BW, VL and VBMI and the operating system saves the registers.
//
// Both directions go a step at a time up to their last step, then finish with that step, the
// last group and its pads included, which ends where the buffers end and is masked where it
// holds less than a step: masked-off bytes are neither read nor written and cannot fault. The bytes
// missing from the last group are masked off its load, so they count as zero, and the pads are put
// into its characters under a mask.

#include "codec/x86/Avx512VbmiKernel.h"

#if defined(__x86_64__)

// GCC 12's AVX-512 intrinsics give their unused merge source a self-initialised value, which
// -Wmaybe-uninitialized or -Wuninitialized reports wherever they are inlined (GCC bug 105593,
// mended in 13).
// The report points into the header, so muting it there leaves this file's own code checked.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"
#endif
#include <immintrin.h>
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
#include <stdint.h>

#include "codec/Alphabet.h"
#include "codec/x86/CpuFeatures.h"
#include "codec/x86/Tables.h"

#define QUORVEL_AVX512_TARGET __attribute__((target("avx512f,avx512bw,avx512vl,avx512vbmi,bmi2")))
#define QUORVEL_AVX512_INLINE QUORVEL_AVX512_TARGET __attribute__((always_inline)) inline

namespace android {
namespace base64 {
namespace {

constexpr size_t kGroups = avx512vbmi::kStepGroups;  // a step: 48 bytes, 64 characters

struct alignas(64) ByteTable {
    unsigned char bytes[64];
};

// Encoding: the 48 bytes into sixteen 32-bit slots, one group in each, as its bytes 1, 0, 2,
// 1: each of the four 6-bit fields then lies whole within 8 bits of the slot's 64-bit word.
constexpr ByteTable kSpreadGroups = [] {
    ByteTable table{};
    for (unsigned group = 0; group < kGroups; ++group) {
        const unsigned first = 3 * group;
        table.bytes[4 * group + 0] = static_cast<unsigned char>(first + 1);
        table.bytes[4 * group + 1] = static_cast<unsigned char>(first);
        table.bytes[4 * group + 2] = static_cast<unsigned char>(first + 2);
        table.bytes[4 * group + 3] = static_cast<unsigned char>(first + 1);
    }
    return table;
}();

// Encoding: where each character's field starts in its 64-bit word of two spread groups,
// first character at the bottom: bits 10, 4, 22 and 16 of a slot, then 32 more for the
// second slot. The top two bits that each byte takes along are ignored by the lookup.
constexpr uint64_t kFieldShifts = 0x3036242a1016040a;

// Decoding: the value of each code below 128, in two halves of 64; the pad and every other
// code outside the alphabet are worth 0.
struct DecodeHalves {
    ByteTable below64, from64;
};

// Decoding: the alphabet's last code; every code past it is worth 0.
constexpr char kLastCode = 'z';
static_assert([] {
    for (unsigned code = kLastCode + 1; code < 256; ++code) {
        if (kDecodeTable[code] != 0) return false;
    }
    return true;
}());

constexpr DecodeHalves kValues = [] {
    DecodeHalves halves{};
    for (unsigned code = 0; code < 64; ++code) {
        halves.below64.bytes[code] = kDecodeTable[code];
        halves.from64.bytes[code] = kDecodeTable[code + 64];
    }
    return halves;
}();

// Decoding: the three bytes of each 32-bit slot's 24-bit group, most significant first, to
// the bottom 48 bytes; the top 16 take slot 0's bytes and are never stored.
constexpr ByteTable kPackGroups = [] {
    ByteTable table{};
    for (unsigned group = 0; group < kGroups; ++group) {
        for (unsigned byte = 0; byte < 3; ++byte) {
            table.bytes[3 * group + byte] = static_cast<unsigned char>(4 * group + 2 - byte);
        }
    }
    return table;
}();

// Decoding: four steps' 192 bytes as three whole 64-byte stores, each from two steps' slots
// (an index from 64 up picks from the second).
struct JoinTables {
    ByteTable store[3];
};

constexpr JoinTables kJoinSteps = [] {
    JoinTables tables{};
    for (unsigned store = 0; store < 3; ++store) {
        for (unsigned i = 0; i < 64; ++i) {
            const unsigned at = 64 * store + i, group = at / 3, byte = at % 3;
            tables.store[store].bytes[i] =
                    static_cast<unsigned char>(4 * (group - kGroups * store) + 2 - byte);
        }
    }
    return tables;
}();

QUORVEL_AVX512_INLINE __m512i loadTable(const ByteTable& table) {
    return _mm512_load_si512(table.bytes);
}

// The first |n| bytes of a vector, n from 0 to 64.
QUORVEL_AVX512_INLINE __mmask64 firstBytes(size_t n) {
    return _bzhi_u64(~uint64_t{0}, static_cast<unsigned>(n));
}

QUORVEL_AVX512_INLINE __m512i loadFirst(size_t n, const void* in) {
    return _mm512_maskz_loadu_epi8(firstBytes(n), in);
}

QUORVEL_AVX512_INLINE void storeFirst(size_t n, void* out, __m512i v) {
    _mm512_mask_storeu_epi8(out, firstBytes(n), v);
}

struct Encoder {
    __m512i spread, shifts, alphabet;

    QUORVEL_AVX512_INLINE Encoder()
        : spread(loadTable(kSpreadGroups)),
          shifts(_mm512_set1_epi64(static_cast<int64_t>(kFieldShifts))),
          alphabet(_mm512_loadu_si512(kAlphabet)) {}

    // The 16 groups of the bottom 48 bytes into their 64 characters, those outside |kept|
    // the pad: the lookup leaves them to it.
    QUORVEL_AVX512_INLINE __m512i operator()(__m512i bytes, __mmask64 kept) const {
        const __m512i groups = _mm512_permutexvar_epi8(spread, bytes);
        const __m512i fields = _mm512_multishift_epi64_epi8(shifts, groups);
        return _mm512_mask_permutexvar_epi8(_mm512_set1_epi8(kPad), kept, fields, alphabet);
    }
};

struct Decoder {
    __m512i below64, from64, lastCode, mergePairs, mergeQuads, pack, joins[3];

    QUORVEL_AVX512_INLINE Decoder()
        : below64(loadTable(kValues.below64)),
          from64(loadTable(kValues.from64)),
          lastCode(_mm512_set1_epi8(kLastCode)),
          mergePairs(_mm512_set1_epi32(static_cast<int>(x86::kMergePairs))),
          mergeQuads(_mm512_set1_epi32(static_cast<int>(x86::kMergeQuads))),
          pack(loadTable(kPackGroups)),
          joins{loadTable(kJoinSteps.store[0]), loadTable(kJoinSteps.store[1]),
                loadTable(kJoinSteps.store[2])} {}

    // 64 characters into their 16 groups, each in the low 24 bits of a 32-bit slot.
    QUORVEL_AVX512_INLINE __m512i groups(__m512i chars) const {
        // The lookup takes the low 7 bits of each code; a code past the alphabet's last is
        // worth 0, those from 128 up among them.
        const __mmask64 inTable = _mm512_cmple_epu8_mask(chars, lastCode);
        const __m512i values = _mm512_maskz_permutex2var_epi8(inTable, below64, chars, from64);
        // Four 6-bit values into two 12-bit pairs, then into one 24-bit group per slot.
        return _mm512_madd_epi16(_mm512_maddubs_epi16(values, mergePairs), mergeQuads);
    }

    // 64 characters into their 48 bytes, at the bottom of the vector.
    QUORVEL_AVX512_INLINE __m512i operator()(__m512i chars) const {
        return _mm512_permutexvar_epi8(pack, groups(chars));
    }

    // Four steps' 256 characters into their 192 bytes, as three whole stores, each of them
    // joined from two steps' groups.
    QUORVEL_AVX512_INLINE void fourSteps(const char* in, unsigned char* out) const {
        const __m512i g0 = groups(_mm512_loadu_si512(in)), g1 = groups(_mm512_loadu_si512(in + 64));
        _mm512_storeu_si512(out, _mm512_permutex2var_epi8(g0, joins[0], g1));
        const __m512i g2 = groups(_mm512_loadu_si512(in + 128));
        _mm512_storeu_si512(out + 64, _mm512_permutex2var_epi8(g1, joins[1], g2));
        const __m512i g3 = groups(_mm512_loadu_si512(in + 192));
        _mm512_storeu_si512(out + 128, _mm512_permutex2var_epi8(g2, joins[2], g3));
    }
};

// A step of |bytes| bytes at most, from a masked load of them into a masked store of their
// |chars| characters, the last |pads| of them the pad.
QUORVEL_AVX512_INLINE void encodeLast(
        const Encoder& encode, const unsigned char* in, char* out,
        // NOLINTNEXTLINE(bugprone-easily-swappable-parameters): its counts.
        size_t bytes, size_t chars, size_t pads) {
    const __mmask64 stored = firstBytes(chars);
    _mm512_mask_storeu_epi8(out, stored, encode(loadFirst(bytes, in), stored >> pads));
}

// The whole buffer. A step or less: one masked step. More: whole steps from masked loads,
// which read nothing past their 48 bytes, up to the last step, the last of them perhaps
// overlapping it with the same characters; then the last step, which ends where the input
// and the text end, the pads in its last characters.
// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): the kernels' call (Kernel.h).
QUORVEL_AVX512_TARGET size_t encodeAvx512Vbmi(const unsigned char* in, char* out, size_t length,
                                              size_t textLength) {
    const Encoder encode;
    const size_t groups = textLength / 4, pads = 3 * groups - length;
    if (groups <= kGroups) {
        encodeLast(encode, in, out, length, textLength, pads);
        return textLength;
    }
    const unsigned char* const lastIn = in + 3 * (groups - kGroups);
    char* const lastOut = out + 4 * (groups - kGroups);
    const __mmask64 step = firstBytes(48), all = ~__mmask64{0};
    for (; out < lastOut; in += 48, out += 64) {
        _mm512_storeu_si512(out, encode(_mm512_maskz_loadu_epi8(step, in), all));
    }
    encodeLast(encode, lastIn, lastOut, 48 - pads, 64, pads);
    return textLength;
}

// A step of |chars| characters at most, from a masked load of them into a masked store of the
// first |bytes| of their bytes.
QUORVEL_AVX512_INLINE void decodeLast(const Decoder& decode, const char* in, unsigned char* out,
                                      size_t chars, size_t bytes) {
    storeFirst(bytes, out, decode(loadFirst(chars, in)));
}

// The whole text. A step or less: one masked step. More: four steps at a time while four lie
// before the last step, their 192 bytes in three whole stores, which write a line's worth
// each where single steps' stores of 48 bytes would write 4 of them; then single steps, each
// storing its 48 bytes under a mask, up to the last step, the last of them perhaps
// overlapping it with the same bytes; then the last step, which ends where the text ends,
// storing only the bytes before the pads.
// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): the kernels' call (Kernel.h).
QUORVEL_AVX512_TARGET size_t decodeAvx512Vbmi(const char* in, unsigned char* out, size_t length,
                                              size_t decoded) {
    const Decoder decode;
    const size_t groups = length / 4;
    if (groups <= kGroups) {
        decodeLast(decode, in, out, length, decoded);
        return decoded;
    }
    const char* const lastIn = in + 4 * (groups - kGroups);
    unsigned char* const lastOut = out + 3 * (groups - kGroups);
    for (; lastOut - out >= 192; in += 256, out += 192) decode.fourSteps(in, out);
    const __mmask64 step = firstBytes(48);
    for (; out < lastOut; in += 64, out += 48) {
        _mm512_mask_storeu_epi8(out, step, decode(_mm512_loadu_si512(in)));
    }
    decodeLast(decode, lastIn, lastOut, 64, decoded - 3 * (groups - kGroups));
    return decoded;
}

}  // namespace

constexpr Kernel kAvx512VbmiKernel = {
        "avx512vbmi",     x86::hasAvx512Vbmi,      encodeAvx512Vbmi,
        decodeAvx512Vbmi, avx512vbmi::kStepGroups, avx512vbmi::kStoreAlignment};

}  // namespace base64
}  // namespace android

#endif
