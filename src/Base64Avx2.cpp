// The AVX2 kernel: 24 bytes into 32 characters a step, and back. Compiled on x86-64 with
// a target attribute, so the library still loads on any x86-64 CPU; the dispatch picks it
// only where the CPU has AVX2.

#include "Base64Kernels.h"

#if defined(__x86_64__)

#include <immintrin.h>

#include "Base64X86Tables.h"

#define QUORVEL_AVX2 __attribute__((target("avx2")))

namespace android {
namespace base64 {
namespace {

// The same 16-byte table in both lanes.
QUORVEL_AVX2 __m256i table(const int8_t (&bytes)[16]) {
    return _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(bytes)));
}

QUORVEL_AVX2 __m256i broadcast(uint32_t word) {
    return _mm256_set1_epi32(static_cast<int>(word));
}

QUORVEL_AVX2 size_t encodeAvx2(const unsigned char* in, size_t length, char* out) {
    using namespace x86;
    const __m256i spread = table(kSpreadGroups);
    const __m256i charOffsets = table(kCharOffsets);
    size_t done = 0;
    // Two 16-byte loads per 24 bytes: the second reads 4 bytes past them, which must exist.
    for (; length - done >= 28; done += 24, out += 32) {
        const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + done));
        const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + done + 12));
        const __m256i groups = _mm256_shuffle_epi8(
                _mm256_inserti128_si256(_mm256_castsi128_si256(low), high, 1), spread);
        const __m256i values =
                _mm256_or_si256(_mm256_mulhi_epu16(_mm256_and_si256(groups, broadcast(kFieldsAC)),
                                                   broadcast(kMultiplyAC)),
                                _mm256_mullo_epi16(_mm256_and_si256(groups, broadcast(kFieldsBD)),
                                                   broadcast(kMultiplyBD)));
        __m256i range = _mm256_subs_epu8(values, _mm256_set1_epi8(51));
        const __m256i upper = _mm256_cmpgt_epi8(_mm256_set1_epi8(26), values);
        range = _mm256_or_si256(range, _mm256_and_si256(upper, _mm256_set1_epi8(13)));
        const __m256i chars = _mm256_add_epi8(_mm256_shuffle_epi8(charOffsets, range), values);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), chars);
    }
    return done;
}

QUORVEL_AVX2 size_t decodeAvx2(const char* in, size_t groups, unsigned char* out) {
    using namespace x86;
    const __m256i lowClass = table(kLowNibbleClass);
    const __m256i highClass = table(kHighNibbleClass);
    const __m256i valueOffsets = table(kValueOffsets);
    const __m256i gather = table(kGatherBytes);
    const __m256i join = _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 7, 7);
    const __m256i nibble = _mm256_set1_epi8(0x0f);
    size_t done = 0;
    // Eight groups a step, stored as 32 bytes: the 8 past the 24 must lie within the
    // 3 * groups + 1 bytes of room.
    for (; groups - done >= 11; done += 8, in += 32, out += 24) {
        const __m256i chars = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in));
        const __m256i high = _mm256_and_si256(_mm256_srli_epi32(chars, 4), nibble);
        const __m256i low = _mm256_and_si256(chars, nibble);
        const __m256i outside = _mm256_and_si256(_mm256_shuffle_epi8(lowClass, low),
                                                 _mm256_shuffle_epi8(highClass, high));
        const __m256i slash = _mm256_cmpeq_epi8(chars, _mm256_set1_epi8('/'));
        const __m256i offsets = _mm256_shuffle_epi8(valueOffsets, _mm256_add_epi8(slash, high));
        // Characters outside the alphabet, the pad among them, are worth 0.
        const __m256i values = _mm256_and_si256(_mm256_add_epi8(chars, offsets),
                                                _mm256_cmpeq_epi8(outside, _mm256_setzero_si256()));
        const __m256i quads = _mm256_madd_epi16(
                _mm256_maddubs_epi16(values, broadcast(kMergePairs)), broadcast(kMergeQuads));
        const __m256i bytes = _mm256_permutevar8x32_epi32(_mm256_shuffle_epi8(quads, gather), join);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), bytes);
    }
    return done;
}

constexpr Kernel kAvx2 = {"avx2", encodeAvx2, decodeAvx2};

}  // namespace

const Kernel* avx2Kernel() {
    return __builtin_cpu_supports("avx2") ? &kAvx2 : nullptr;
}

}  // namespace base64
}  // namespace android

#else

namespace android {
namespace base64 {

const Kernel* avx2Kernel() {
    return nullptr;
}

}  // namespace base64
}  // namespace android

#endif
