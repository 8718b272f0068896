// SPDX-License-Identifier: Apache-2.0
// The AVX-512 VBMI kernel: 48 bytes into 64 characters a step, and back, with byte
// permutations that reach across the whole 64-byte register. Compiled on x86-64 with a target
// attribute, so the library still loads on any x86-64 CPU; the dispatch picks it only where
// the CPU has AVX-512 F, BW, VL and VBMI and the operating system saves the registers.
//
// It does whole buffers, none left to the scalar loops, the last group and its pads
// included: the bytes missing from the last group are masked off its load, so they count as
// zero, and the pads are put into its characters under a mask. A short buffer goes a step
// at a time from masked loads, whose masked-off bytes are neither read nor written and
// cannot fault: up to a step, into a masked store; past it, the last step shifted to end
// where the buffers end, into a whole store. In a longer one, the groups after the last
// whole step are that step over again, shifted to end where the buffers end. A store that
// crosses into the next page is slow, masked off there or not, so where a long output
// reaches into another page, the bulk is stored at multiples of 64 bytes, which cross none.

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
#include "codec/x86/StoreAlignment.h"
#include "codec/x86/Tables.h"

#define QUORVEL_AVX512_TARGET \
    __attribute__((target("avx512f,avx512bw,avx512vl,avx512vbmi,bmi2,prfchw")))
#define QUORVEL_AVX512_INLINE QUORVEL_AVX512_TARGET __attribute__((always_inline)) inline

// A call that must leave as a jump: clang sees that the callee returns an argument of its
// own, takes that for the result and keeps the argument in a saved register across a call.
#if defined(__clang__)
#define QUORVEL_TAIL_CALL [[clang::musttail]]
#else
#define QUORVEL_TAIL_CALL
#endif

// A short loop whose body must lie within one 64-byte line of code: one that it straddles
// costs the front end a fetch more a step. Clang aligns the loop itself; GCC builds align
// every loop of this file (src/CMakeLists.txt).
#if defined(__clang__) && __clang_major__ >= 19  // older clang lacks the attribute
#define QUORVEL_ALIGNED_LOOP [[clang::code_align(64)]]
#else
#define QUORVEL_ALIGNED_LOOP
#endif

namespace android {
namespace base64 {
namespace {

constexpr size_t kGroups = avx512vbmi::kStepGroups;  // a step: 48 bytes, 64 characters
static_assert(avx512vbmi::kStoreAlignment == 64, "the bulk is stored a whole vector at a time");

// Encoding an input too large for a core's L2 cache (see the header) streams it and its
// characters from farther away: there the encoder asks for the lines ahead of it, the input's
// for reading and the characters' for writing; below, the same prefetches would only cost
// issue slots. Decoding does not prefetch. docs/avx512-kernel.md has the measurements.
using avx512vbmi::kPrefetchFromGroups;
using avx512vbmi::kPrefetchGroupsAhead;
using avx512vbmi::kShortText;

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

// Whether the |size| bytes at |at| reach across a 4 KiB boundary: only then can a store among
// them cross into the next page.
QUORVEL_AVX512_INLINE bool spansPages(const void* at, size_t size) {
    const auto first = reinterpret_cast<uintptr_t>(at);
    return first / 4096 != (first + size - 1) / 4096;
}

QUORVEL_AVX512_INLINE __m512i load(const void* in) {
    return _mm512_loadu_si512(in);
}

QUORVEL_AVX512_INLINE __m512i loadFirst(size_t n, const void* in) {
    return _mm512_maskz_loadu_epi8(firstBytes(n), in);
}

QUORVEL_AVX512_INLINE void store(void* out, __m512i v) {
    _mm512_storeu_si512(out, v);
}

QUORVEL_AVX512_INLINE void storeFirst(size_t n, void* out, __m512i v) {
    _mm512_mask_storeu_epi8(out, firstBytes(n), v);
}

// The bottom 48 bytes, as a 32-byte and a 16-byte store: no byte past them is written, and
// they cross into the next page less often than a 64-byte store.
QUORVEL_AVX512_INLINE void storeFirst48(unsigned char* out, __m512i v) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), _mm512_castsi512_si256(v));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 32), _mm512_extracti32x4_epi32(v, 2));
}

struct Encoder {
    __m512i spread, shifts, alphabet;

    QUORVEL_AVX512_INLINE Encoder()
        : spread(loadTable(kSpreadGroups)),
          shifts(_mm512_set1_epi64(static_cast<int64_t>(kFieldShifts))),
          alphabet(_mm512_loadu_si512(kAlphabet)) {}

    // The 16 groups of the bottom 48 bytes into their 64 characters.
    QUORVEL_AVX512_INLINE __m512i operator()(__m512i bytes) const {
        const __m512i groups = _mm512_permutexvar_epi8(spread, bytes);
        const __m512i fields = _mm512_multishift_epi64_epi8(shifts, groups);
        return _mm512_permutexvar_epi8(fields, alphabet);
    }

    // The same, the characters outside |kept| the pad: the lookup leaves them to it.
    QUORVEL_AVX512_INLINE __m512i operator()(__m512i bytes, __mmask64 kept) const {
        const __m512i groups = _mm512_permutexvar_epi8(spread, bytes);
        const __m512i fields = _mm512_multishift_epi64_epi8(shifts, groups);
        return _mm512_mask_permutexvar_epi8(_mm512_set1_epi8(kPad), kept, fields, alphabet);
    }

    // Two steps, 96 bytes into 128 characters, from whole loads that read 16 bytes past them.
    QUORVEL_AVX512_INLINE void twoSteps(const unsigned char* in, char* out) const {
        const __m512i first = (*this)(load(in)), second = (*this)(load(in + 48));
        store(out, first);
        store(out + 64, second);
    }

    // Up to a step's groups, from a masked load into a masked store.
    QUORVEL_AVX512_INLINE void few(const unsigned char* in, size_t groups, char* out) const {
        storeFirst(4 * groups, out, (*this)(loadFirst(3 * groups, in)));
    }
};

struct Decoder {
    __m512i below64, from64, highBit, mergePairs, mergeQuads, pack, joins[3];

    QUORVEL_AVX512_INLINE Decoder()
        : below64(loadTable(kValues.below64)),
          from64(loadTable(kValues.from64)),
          highBit(_mm512_set1_epi8(static_cast<char>(0x80))),
          mergePairs(_mm512_set1_epi32(static_cast<int>(x86::kMergePairs))),
          mergeQuads(_mm512_set1_epi32(static_cast<int>(x86::kMergeQuads))),
          pack(loadTable(kPackGroups)),
          joins{loadTable(kJoinSteps.store[0]), loadTable(kJoinSteps.store[1]),
                loadTable(kJoinSteps.store[2])} {}

    // 64 characters into their 16 groups, each in the low 24 bits of a 32-bit slot.
    QUORVEL_AVX512_INLINE __m512i groups(__m512i chars) const {
        // The lookup takes the low 7 bits of each code; a code from 128 up is worth 0. Clang
        // would turn the mask into a vector and an AND, two operations more; an empty asm
        // keeps it a mask.
        __mmask64 ascii = _mm512_testn_epi8_mask(chars, highBit);
        __asm__("" : "+k"(ascii));
        const __m512i values = _mm512_maskz_permutex2var_epi8(ascii, below64, chars, from64);
        // Four 6-bit values into two 12-bit pairs, then into one 24-bit group per slot.
        return _mm512_madd_epi16(_mm512_maddubs_epi16(values, mergePairs), mergeQuads);
    }

    // 64 characters into their 48 bytes, at the bottom of the vector.
    QUORVEL_AVX512_INLINE __m512i operator()(__m512i chars) const {
        return _mm512_permutexvar_epi8(pack, groups(chars));
    }

    // Up to a step's groups, from a masked load into a masked store.
    QUORVEL_AVX512_INLINE void few(const char* in, size_t groups, unsigned char* out) const {
        storeFirst(3 * groups, out, (*this)(loadFirst(4 * groups, in)));
    }

    // The |store|th 64 bytes of four steps' 192, from the groups of steps |store| and the next.
    QUORVEL_AVX512_INLINE __m512i join(unsigned store, __m512i groups, __m512i next) const {
        return _mm512_permutex2var_epi8(groups, joins[store], next);
    }
};

// Where an encoder's loops stopped: the groups left, and where they start in both buffers.
struct EncodeLeft {
    const unsigned char* in;
    char* out;
    size_t groups;
};

// The whole steps of the |groups| groups at |in|, at least a step's, into their characters;
// returns the groups left, fewer than a step's.
QUORVEL_AVX512_INLINE EncodeLeft encodeSteps(const Encoder& encode, const unsigned char* in,
                                             size_t groups, char* out) {
    size_t left = groups;
    // Where the characters reach into another page and can be stored at multiples of 64
    // bytes, the first groups, up to 15, go in one masked step to get there.
    const size_t leading = x86::groupsToAlignment<avx512vbmi::kStoreAlignment>(out);
    if (leading > 0 && left >= leading + 64 && spansPages(out, 4 * groups)) {
        encode.few(in, leading, out);
        in += 3 * leading;
        out += 4 * leading;
        left -= leading;
    }
    // A whole 64-byte load reads 16 bytes past its step's 48, which must exist: 6 groups more.
    // A large input first goes with prefetches, as long as they stay within the buffers.
    if (left >= kPrefetchFromGroups) {
        for (; left >= kPrefetchGroupsAhead + 2 * kGroups;
             left -= 2 * kGroups, in += 96, out += 128) {
            _mm_prefetch(reinterpret_cast<const char*>(in + 3 * kPrefetchGroupsAhead), _MM_HINT_T0);
            __builtin_prefetch(out + 4 * kPrefetchGroupsAhead, 1);  // PREFETCHW
            encode.twoSteps(in, out);
        }
    }
    for (; left >= 2 * kGroups + 6; left -= 2 * kGroups, in += 96, out += 128) {
        encode.twoSteps(in, out);
    }
    for (; left >= kGroups; left -= kGroups, in += 48, out += 64) {
        store(out, encode(loadFirst(48, in)));
    }
    return {in, out, left};
}

// long by their ABI.

// The whole buffer: its groups, the last one perhaps short of bytes, are textLength / 4, and
// each byte short of a group's three turns one of the last characters into the pad. The
// missing bytes are masked off the loads, so they count as zero.
//
// More than a step: the steps, then the last groups, the short one among them, as a step
// that ends where the input and the characters end, with the pads in its last characters.
// The whole-buffer entry's parameters.
__attribute__((noinline)) QUORVEL_AVX512_TARGET size_t
encodeSteps(const unsigned char* in, char* out,
            // NOLINTNEXTLINE(bugprone-easily-swappable-parameters)
            size_t length, size_t textLength) {
    const Encoder encode;
    const size_t groups = textLength / 4, pads = 3 * groups - length;
    const EncodeLeft left = encodeSteps(encode, in, groups - (pads != 0), out);
    if (left.groups > 0 || pads != 0) {
        const size_t first = groups - kGroups;
        const __m512i chars = encode(loadFirst(length - 3 * first, in + 3 * first));
        store(out + 4 * first,
              _mm512_mask_mov_epi8(chars, ~firstBytes(64 - pads), _mm512_set1_epi8(kPad)));
    }
    return textLength;
}

// Up to kShortText characters. Up to a step's: one masked load and one masked store, with
// the pads. More: whole steps from masked loads, which read nothing past the input, while
// more than a step's groups are left, then the last step's groups as a step that ends where
// the input and the characters end, the pads in its last characters: a whole store, which
// reaches no further than the characters. Longer texts in a function of their own, so that
// this path saves no registers.
QUORVEL_AVX512_TARGET size_t encodeWholeAvx512Vbmi(const unsigned char* in, char* out,
                                                   size_t length, size_t textLength) {
    if (textLength > kShortText) {
        QUORVEL_TAIL_CALL return encodeSteps(in, out, length, textLength);
    }
    const Encoder encode;
    // The pads, 0 to 2, shorten the last step's load and leave its last characters to the pad.
    const size_t groups = textLength / 4, pads = 3 * groups - length;
    if (groups > kGroups) {
        const size_t lastGroup = groups - kGroups;  // the first group of the last step
        const unsigned char* const lastIn = in + 3 * lastGroup;
        char* const lastOut = out + 4 * lastGroup;
        const __mmask64 step = firstBytes(48);
        // Left as it is: a few steps at most, which an unrolled loop's set-up would outweigh.
#pragma GCC unroll 1
        QUORVEL_ALIGNED_LOOP for (; out < lastOut; in += 48, out += 64) {
            store(out, encode(_mm512_maskz_loadu_epi8(step, in)));
        }
        const __m512i bytes = _mm512_maskz_loadu_epi8(step >> pads, lastIn);
        store(lastOut, encode(bytes, ~__mmask64{0} >> pads));
        return textLength;
    }
    const __mmask64 stored = firstBytes(textLength);
    storeFirst(textLength, out, encode(loadFirst(length, in), stored >> pads));
    return textLength;
}

// Where a decoder's loops stopped: the groups left, and where they start in both buffers.
struct DecodeLeft {
    const char* in;
    unsigned char* out;
    size_t groups;
};

// The whole steps of the |groups| groups at |in|, at least a step's, into their bytes at
// |out|, which has room for 3 * groups + 1 bytes; returns the groups left, fewer than a step's.
QUORVEL_AVX512_INLINE DecodeLeft decodeSteps(const Decoder& decode, const char* in, size_t groups,
                                             unsigned char* out) {
    size_t left = groups;
    // Where the bytes reach into another page, they are stored at multiples of 64 bytes: four
    // steps' bytes fill three cache lines, stored whole from two steps' groups each. To get
    // there, the first groups, up to 63, go a step at a time until the bytes reach a multiple
    // of 64 (3 * 43 is 1 modulo 64).
    const size_t leading = (64 - reinterpret_cast<uintptr_t>(out) % 64) % 64 * 43 % 64;
    if (left >= leading + 64 && spansPages(out, 3 * groups)) {
        // Each whole store writes 16 bytes past its step's 48, which the next step's cover.
        for (size_t steps = leading / kGroups; steps > 0; --steps, in += 64, out += 48) {
            store(out, decode(load(in)));
        }
        const size_t rest = leading % kGroups;
        if (rest > 0) decode.few(in, rest, out);
        in += 4 * rest;
        out += 3 * rest;
        left -= leading;
        for (; left >= 64; left -= 64, in += 256, out += 192) {
            const __m512i g0 = decode.groups(load(in)), g1 = decode.groups(load(in + 64));
            const __m512i g2 = decode.groups(load(in + 128)), g3 = decode.groups(load(in + 192));
            store(out, decode.join(0, g0, g1));
            store(out + 64, decode.join(1, g1, g2));
            store(out + 128, decode.join(2, g2, g3));
        }
    }
    // A whole 64-byte store writes 16 bytes past its step's 48, which the room must hold: the
    // bytes of 6 groups more (and the spare byte).
    for (; left >= 2 * kGroups + 6; left -= 2 * kGroups, in += 128, out += 96) {
        const __m512i first = decode(load(in)), second = decode(load(in + 64));
        store(out, first);
        store(out + 48, second);
    }
    for (; left >= kGroups; left -= kGroups, in += 64, out += 48) {
        storeFirst48(out, decode(load(in)));
    }
    return {in, out, left};
}

// The whole text. More than a step: every group but the last in steps, with the room that
// the last group's bytes give them, then the last groups as a step that ends where the text
// ends, storing only the bytes before the pads, as a 32-byte and a masked 16-byte store.
// The whole-buffer entry's parameters.
__attribute__((noinline)) QUORVEL_AVX512_TARGET size_t
decodeSteps(const char* in, unsigned char* out,
            // NOLINTNEXTLINE(bugprone-easily-swappable-parameters)
            size_t length, size_t decoded) {
    const Decoder decode;
    const size_t groups = length / 4;
    decodeSteps(decode, in, groups - 1, out);
    unsigned char* const last = out + 3 * groups - 48;
    const __m512i bytes = decode(load(in + length - 64));
    const size_t pads = 3 * groups - decoded;
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(last), _mm512_castsi512_si256(bytes));
    _mm_mask_storeu_epi8(last + 32, static_cast<__mmask16>(0xffff >> pads),
                         _mm512_extracti32x4_epi32(bytes, 2));
    return decoded;
}

// A step or less: one masked load, and one masked store of the bytes. The rest in a function
// of its own, so that this path saves no registers.
QUORVEL_AVX512_TARGET size_t decodeWholeAvx512Vbmi(const char* in, unsigned char* out,
                                                   size_t length, size_t decoded) {
    if (length > 64) return decodeSteps(in, out, length, decoded);
    const Decoder decode;
    storeFirst(decoded, out, decode(loadFirst(length, in)));
    return decoded;
}

}  // namespace

constexpr Kernel kAvx512VbmiKernel = {"avx512vbmi",
                                      x86::hasAvx512Vbmi,
                                      nullptr,
                                      nullptr,
                                      encodeWholeAvx512Vbmi,
                                      decodeWholeAvx512Vbmi,
                                      avx512vbmi::kStepGroups,
                                      avx512vbmi::kStoreAlignment};

}  // namespace base64
}  // namespace android

#endif
