// The AVX2 kernel: 24 bytes into 32 characters a step, and back. Compiled on x86-64 with
// a target attribute, so the library still loads on any x86-64 CPU; the dispatch picks it
// only where the CPU has AVX2.
//
// Every helper is forced inline and every loop is written out: the kernel must not depend
// on how far the optimiser unrolls or inlines, which differs between compilers and levels.

#include "codec/KernelTable.h"

#if defined(__x86_64__)

#include <immintrin.h>
#include <stdint.h>
#include <string.h>

#define QUORVEL_X86_TARGET __attribute__((target("avx2"), always_inline)) inline

#include "codec/ScalarLoops.h"
#include "codec/x86/DecoderLoop.h"
#include "codec/x86/Tables.h"

namespace android {
namespace base64 {
namespace {

struct Avx2 {
    using V = __m256i;
    static constexpr size_t kGroups = 8, kStoredBytes = 28;

    QUORVEL_X86_TARGET static V load(const void* in) {
        return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in));
    }
    QUORVEL_X86_TARGET static __m128i table128(const int8_t (&bytes)[16]) {
        return _mm_load_si128(reinterpret_cast<const __m128i*>(bytes));
    }
    QUORVEL_X86_TARGET static V table(const int8_t (&bytes)[16]) {
        return _mm256_broadcastsi128_si256(table128(bytes));
    }
    QUORVEL_X86_TARGET static V bytes(char byte) { return _mm256_set1_epi8(byte); }
    QUORVEL_X86_TARGET static V words(uint32_t word) {
        return _mm256_set1_epi32(static_cast<int>(word));
    }
    QUORVEL_X86_TARGET static V bitAnd(V a, V b) { return _mm256_and_si256(a, b); }
    QUORVEL_X86_TARGET static V add8(V a, V b) { return _mm256_add_epi8(a, b); }
    QUORVEL_X86_TARGET static V equal8(V a, V b) { return _mm256_cmpeq_epi8(a, b); }
    QUORVEL_X86_TARGET static V keepWherePositive(V a, V sign) { return _mm256_sign_epi8(a, sign); }
    QUORVEL_X86_TARGET static V shiftRight32By4(V a) { return _mm256_srli_epi32(a, 4); }
    QUORVEL_X86_TARGET static V shuffle(V table, V index) {
        return _mm256_shuffle_epi8(table, index);
    }
    QUORVEL_X86_TARGET static V multiplyAddPairs(V a, V b) { return _mm256_maddubs_epi16(a, b); }
    QUORVEL_X86_TARGET static V multiplyAddWords(V a, V b) { return _mm256_madd_epi16(a, b); }
    // Each lane's 12 bytes, one after the other; 4 bytes past them are written too.
    QUORVEL_X86_TARGET static void storeGroups(unsigned char* out, V bytes) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm256_castsi256_si128(bytes));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 12), _mm256_extracti128_si256(bytes, 1));
    }
};

// The encoder's constants, loaded once.
struct Encoder {
    __m256i spread, charOffsets, fieldsAC, multiplyAC, fieldsBD, multiplyBD, rangeBase, lastCapital;

    QUORVEL_X86_TARGET Encoder()
        // Each lane's 12 bytes start at its byte 4 in the low lane, at byte 0 in the high one.
        : spread(_mm256_setr_m128i(Avx2::table128(x86::kSpreadGroupsAt4),
                                   Avx2::table128(x86::kSpreadGroups))),
          charOffsets(Avx2::table(x86::kCharOffsets)),
          fieldsAC(Avx2::words(x86::kFieldsAC)),
          multiplyAC(Avx2::words(x86::kMultiplyAC)),
          fieldsBD(Avx2::words(x86::kFieldsBD)),
          multiplyBD(Avx2::words(x86::kMultiplyBD)),
          rangeBase(Avx2::bytes(x86::kRangeBase)),
          lastCapital(Avx2::bytes(x86::kLastCapital)) {
        // Clang turns a multiply by these powers of two into two shifts and a blend, three
        // operations for one; an empty asm hides their values from it.
        __asm__("" : "+x"(multiplyBD));
    }

    // 24 bytes, spread one group to each 32-bit slot, into their 32 characters.
    QUORVEL_X86_TARGET __m256i charsOfGroups(__m256i groups) const {
        const __m256i values =
                _mm256_or_si256(_mm256_mulhi_epu16(_mm256_and_si256(groups, fieldsAC), multiplyAC),
                                _mm256_mullo_epi16(_mm256_and_si256(groups, fieldsBD), multiplyBD));
        // Subtracting the all-ones of the compare adds one.
        const __m256i range = _mm256_sub_epi8(_mm256_subs_epu8(values, rangeBase),
                                              _mm256_cmpgt_epi8(values, lastCapital));
        return _mm256_add_epi8(_mm256_shuffle_epi8(charOffsets, range), values);
    }

    // The 24 bytes at |in|, from one load 4 bytes early whose last 4 bytes are unused: 4
    // bytes before |in| and 4 after its 24 are read.
    QUORVEL_X86_TARGET __m256i charsAt(const unsigned char* in) const {
        const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in - 4));
        return charsOfGroups(_mm256_shuffle_epi8(bytes, spread));
    }
};

QUORVEL_X86_TARGET void store(char* out, __m256i chars) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), chars);
}

__attribute__((target("avx2"))) size_t encodeAvx2(const unsigned char* in, size_t groups,
                                                  char* out) {
    size_t length = groups * 3;
    // Stores at multiples of 32 bytes never split a cache line: where the characters can be
    // aligned so, the first groups are encoded one by one until they are.
    const size_t misalignment = reinterpret_cast<uintptr_t>(out) % 32;
    const size_t leading = misalignment % 4 == 0 ? (32 - misalignment) % 32 / 4 : 0;
    if (length < 3 * leading + 28) return 0;
    for (size_t i = 0; i < leading; ++i, in += 3, out += 4) {
        const uint32_t chars =
                scalar::charsOfGroup(uint32_t{in[0]} << 16 | uint32_t{in[1]} << 8 | in[2]);
        memcpy(out, &chars, sizeof(chars));
    }
    length -= 3 * leading;
    const Encoder encoder;
    // The first step loads its lanes separately, as nothing may be read before |in|.
    const __m256i lanes = _mm256_inserti128_si256(
            _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in))),
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 12)), 1);
    store(out, encoder.charsOfGroups(_mm256_shuffle_epi8(lanes, Avx2::table(x86::kSpreadGroups))));
    const unsigned char* next = in + 24;
    out += 32;
    // Each later step reads 4 bytes past its 24, which must exist. Two steps an iteration
    // keep more work in flight (with four, GCC runs out of registers), and a count of them
    // keeps the loop's own work to a decrement and a branch.
    const size_t steps = (length - 28) / 24;
    for (size_t pairs = steps / 2; pairs > 0; --pairs, next += 48, out += 64) {
        const __m256i first = encoder.charsAt(next), second = encoder.charsAt(next + 24);
        store(out, first);
        store(out + 32, second);
    }
    if (steps % 2 != 0) {
        store(out, encoder.charsAt(next));
        next += 24;
    }
    return leading + static_cast<size_t>(next - in) / 3;
}

__attribute__((target("avx2"))) size_t decodeAvx2(const char* in, size_t groups,
                                                  unsigned char* out) {
    return x86::decodeGroups<Avx2>(in, groups, out);
}

constexpr Kernel kAvx2 = {"avx2", encodeAvx2, decodeAvx2};

}  // namespace

const Kernel* avx2Kernel() {
    return __builtin_cpu_supports("avx2") ? &kAvx2 : nullptr;
}

}  // namespace base64
}  // namespace android

#endif
