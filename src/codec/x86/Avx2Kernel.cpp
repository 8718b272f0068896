// SPDX-License-Identifier: Apache-2.0
// The AVX2 kernel: 24 bytes into 32 characters a step, and back, each 128-bit lane working
// as the SSSE3 kernel does. Compiled on x86-64 with a target attribute, so the library still
// loads on any x86-64 CPU; the dispatch picks it only where the CPU has AVX2.

#include "codec/x86/Avx2Kernel.h"

#if defined(__x86_64__)

#include <immintrin.h>
#include <stdint.h>

#define QUORVEL_X86_TARGET __attribute__((target("avx2"), always_inline)) inline

#include "codec/x86/CpuFeatures.h"
#include "codec/x86/DecoderLoop.h"
#include "codec/x86/EncoderLoop.h"
#include "codec/x86/Tables.h"

namespace android {
namespace base64 {
namespace {

struct Avx2 {
    using V = __m256i;
    static constexpr size_t kGroups = avx2::kStepGroups, kStoredBytes = 28;
    static constexpr size_t kStoreAlignment = avx2::kStoreAlignment;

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
    QUORVEL_X86_TARGET static V bitOr(V a, V b) { return _mm256_or_si256(a, b); }
    QUORVEL_X86_TARGET static V add8(V a, V b) { return _mm256_add_epi8(a, b); }
    QUORVEL_X86_TARGET static V subtract8(V a, V b) { return _mm256_sub_epi8(a, b); }
    QUORVEL_X86_TARGET static V subtractSaturated8(V a, V b) { return _mm256_subs_epu8(a, b); }
    QUORVEL_X86_TARGET static V equal8(V a, V b) { return _mm256_cmpeq_epi8(a, b); }
    QUORVEL_X86_TARGET static V greater8(V a, V b) { return _mm256_cmpgt_epi8(a, b); }
    QUORVEL_X86_TARGET static V keepWherePositive(V a, V sign) { return _mm256_sign_epi8(a, sign); }
    QUORVEL_X86_TARGET static V shiftRight32By4(V a) { return _mm256_srli_epi32(a, 4); }
    QUORVEL_X86_TARGET static V shuffle(V table, V index) {
        return _mm256_shuffle_epi8(table, index);
    }
    QUORVEL_X86_TARGET static V multiplyHigh16(V a, V b) { return _mm256_mulhi_epu16(a, b); }
    QUORVEL_X86_TARGET static V multiplyLow16(V a, V b) { return _mm256_mullo_epi16(a, b); }
    QUORVEL_X86_TARGET static V multiplyAddPairs(V a, V b) { return _mm256_maddubs_epi16(a, b); }
    QUORVEL_X86_TARGET static V multiplyAddWords(V a, V b) { return _mm256_madd_epi16(a, b); }

    // A shuffle moves bytes only within a lane, so each lane loads its own 12 bytes: one
    // load 4 bytes early puts the low lane's at its byte 4 and the high lane's at its byte 0.
    QUORVEL_X86_TARGET static V spreadTable() {
        return _mm256_setr_m128i(table128(x86::kSpreadGroupsAt4), table128(x86::kSpreadGroups));
    }
    QUORVEL_X86_TARGET static V loadGroups(const unsigned char* in) { return load(in - 4); }
    // Without reading before |in|: each lane loaded on its own, its 12 bytes at its byte 0.
    QUORVEL_X86_TARGET static V firstGroups(const unsigned char* in) {
        const V lanes = _mm256_inserti128_si256(
                _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in))),
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 12)), 1);
        return shuffle(lanes, table(x86::kSpreadGroups));
    }
    // Without reading past the groups: each lane loaded on its own, 4 bytes early.
    QUORVEL_X86_TARGET static V lastGroups(const unsigned char* in) {
        const V lanes = _mm256_inserti128_si256(
                _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in - 4))),
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 8)), 1);
        return shuffle(lanes, table(x86::kSpreadGroupsAt4));
    }
    QUORVEL_X86_TARGET static void store(char* out, V chars) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), chars);
    }
    // Each lane's 12 bytes, one after the other; 4 bytes past them are written too.
    QUORVEL_X86_TARGET static void storeGroups(unsigned char* out, V bytes) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm256_castsi256_si128(bytes));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 12), _mm256_extracti128_si256(bytes, 1));
    }
};

// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): the kernels' call (Kernel.h).
__attribute__((target("avx2"))) size_t encodeAvx2(const unsigned char* in, char* out, size_t length,
                                                  size_t textLength) {
    x86::encode<Avx2>(in, out, length);
    return textLength;
}

// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): the kernels' call (Kernel.h).
__attribute__((target("avx2"))) size_t decodeAvx2(const char* in, unsigned char* out, size_t length,
                                                  size_t decoded) {
    x86::decode<Avx2>(in, out, length, decoded);
    return decoded;
}

}  // namespace

constexpr Kernel kAvx2Kernel = {"avx2",     x86::hasAvx2,      encodeAvx2,
                                decodeAvx2, avx2::kStepGroups, avx2::kStoreAlignment};

}  // namespace base64
}  // namespace android

#endif
