// The SSSE3 kernel: 12 bytes into 16 characters a step, and back. Compiled on x86-64 with
// a target attribute, so the library still loads on any x86-64 CPU; the dispatch picks it
// only where the CPU has SSSE3 and not AVX2.

#include "Base64Kernels.h"

#if defined(__x86_64__)

#include <tmmintrin.h>

#include "Base64X86Tables.h"

#define QUORVEL_SSSE3 __attribute__((target("ssse3")))

namespace android {
namespace base64 {
namespace {

QUORVEL_SSSE3 __m128i table(const int8_t (&bytes)[16]) {
    return _mm_load_si128(reinterpret_cast<const __m128i*>(bytes));
}

QUORVEL_SSSE3 __m128i broadcast(uint32_t word) {
    return _mm_set1_epi32(static_cast<int>(word));
}

QUORVEL_SSSE3 size_t encodeSsse3(const unsigned char* in, size_t length, char* out) {
    using namespace x86;
    const __m128i spread = table(kSpreadGroups);
    const __m128i charOffsets = table(kCharOffsets);
    size_t done = 0;
    // One 16-byte load per 12 bytes: it reads 4 bytes past them, which must exist.
    for (; length - done >= 16; done += 12, out += 16) {
        const __m128i groups = _mm_shuffle_epi8(
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + done)), spread);
        const __m128i values =
                _mm_or_si128(_mm_mulhi_epu16(_mm_and_si128(groups, broadcast(kFieldsAC)),
                                             broadcast(kMultiplyAC)),
                             _mm_mullo_epi16(_mm_and_si128(groups, broadcast(kFieldsBD)),
                                             broadcast(kMultiplyBD)));
        // Subtracting the all-ones of the compare adds one.
        const __m128i range = _mm_sub_epi8(_mm_subs_epu8(values, _mm_set1_epi8(kRangeBase)),
                                           _mm_cmpgt_epi8(values, _mm_set1_epi8(kLastCapital)));
        const __m128i chars = _mm_add_epi8(_mm_shuffle_epi8(charOffsets, range), values);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), chars);
    }
    return done;
}

QUORVEL_SSSE3 size_t decodeSsse3(const char* in, size_t groups, unsigned char* out) {
    using namespace x86;
    const __m128i lowClass = table(kLowNibbleClass);
    const __m128i highClass = table(kHighNibbleClass);
    const __m128i valueOffsets = table(kValueOffsets);
    const __m128i gather = table(kGatherBytes);
    const __m128i nibble = _mm_set1_epi8(0x0f);
    size_t done = 0;
    // Four groups a step, stored as 16 bytes: the 4 past the 12 must lie within the
    // 3 * groups + 1 bytes of room.
    for (; groups - done >= 5; done += 4, in += 16, out += 12) {
        const __m128i chars = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
        const __m128i high = _mm_and_si128(_mm_srli_epi32(chars, 4), nibble);
        const __m128i low = _mm_and_si128(chars, nibble);
        const __m128i outside =
                _mm_and_si128(_mm_shuffle_epi8(lowClass, low), _mm_shuffle_epi8(highClass, high));
        const __m128i slash = _mm_cmpeq_epi8(chars, _mm_set1_epi8('/'));
        const __m128i offsets = _mm_shuffle_epi8(valueOffsets, _mm_add_epi8(slash, high));
        // Characters outside the alphabet, the pad among them, are worth 0.
        const __m128i values = _mm_and_si128(_mm_add_epi8(chars, offsets),
                                             _mm_cmpeq_epi8(outside, _mm_setzero_si128()));
        const __m128i quads = _mm_madd_epi16(_mm_maddubs_epi16(values, broadcast(kMergePairs)),
                                             broadcast(kMergeQuads));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_shuffle_epi8(quads, gather));
    }
    return done;
}

constexpr Kernel kSsse3 = {"ssse3", encodeSsse3, decodeSsse3};

}  // namespace

const Kernel* ssse3Kernel() {
    return __builtin_cpu_supports("ssse3") ? &kSsse3 : nullptr;
}

}  // namespace base64
}  // namespace android

#endif
