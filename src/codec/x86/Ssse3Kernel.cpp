// The SSSE3 kernel: 12 bytes into 16 characters a step, and back. Compiled on x86-64 with
// a target attribute, so the library still loads on any x86-64 CPU; the dispatch picks it
// only where the CPU has SSSE3 and not AVX2.

#include "codec/KernelTable.h"

#if defined(__x86_64__)

#include <tmmintrin.h>

#define QUORVEL_X86_TARGET __attribute__((target("ssse3"), always_inline)) inline

#include "codec/x86/DecoderLoop.h"
#include "codec/x86/Tables.h"

namespace android {
namespace base64 {
namespace {

struct Ssse3 {
    using V = __m128i;
    static constexpr size_t kGroups = 4, kStoredBytes = 16;

    QUORVEL_X86_TARGET static V load(const void* in) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
    }
    QUORVEL_X86_TARGET static V table(const int8_t (&bytes)[16]) {
        return _mm_load_si128(reinterpret_cast<const __m128i*>(bytes));
    }
    QUORVEL_X86_TARGET static V bytes(char byte) { return _mm_set1_epi8(byte); }
    QUORVEL_X86_TARGET static V words(uint32_t word) {
        return _mm_set1_epi32(static_cast<int>(word));
    }
    QUORVEL_X86_TARGET static V bitAnd(V a, V b) { return _mm_and_si128(a, b); }
    QUORVEL_X86_TARGET static V add8(V a, V b) { return _mm_add_epi8(a, b); }
    QUORVEL_X86_TARGET static V equal8(V a, V b) { return _mm_cmpeq_epi8(a, b); }
    QUORVEL_X86_TARGET static V keepWherePositive(V a, V sign) { return _mm_sign_epi8(a, sign); }
    QUORVEL_X86_TARGET static V shiftRight32By4(V a) { return _mm_srli_epi32(a, 4); }
    QUORVEL_X86_TARGET static V shuffle(V table, V index) { return _mm_shuffle_epi8(table, index); }
    QUORVEL_X86_TARGET static V multiplyAddPairs(V a, V b) { return _mm_maddubs_epi16(a, b); }
    QUORVEL_X86_TARGET static V multiplyAddWords(V a, V b) { return _mm_madd_epi16(a, b); }
    QUORVEL_X86_TARGET static void storeGroups(unsigned char* out, V bytes) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), bytes);
    }
};

__attribute__((target("ssse3"))) size_t encodeSsse3(const unsigned char* in, size_t groups,
                                                    char* out) {
    const size_t length = groups * 3;
    using namespace x86;
    const __m128i spread = Ssse3::table(kSpreadGroups);
    const __m128i charOffsets = Ssse3::table(kCharOffsets);
    const __m128i fieldsAC = Ssse3::words(kFieldsAC), multiplyAC = Ssse3::words(kMultiplyAC);
    const __m128i fieldsBD = Ssse3::words(kFieldsBD), multiplyBD = Ssse3::words(kMultiplyBD);
    const __m128i rangeBase = Ssse3::bytes(kRangeBase), lastCapital = Ssse3::bytes(kLastCapital);
    size_t done = 0;
    // One 16-byte load per 12 bytes: it reads 4 bytes past them, which must exist.
    for (; length - done >= 16; done += 12, out += 16) {
        const __m128i groups = _mm_shuffle_epi8(Ssse3::load(in + done), spread);
        const __m128i values =
                _mm_or_si128(_mm_mulhi_epu16(_mm_and_si128(groups, fieldsAC), multiplyAC),
                             _mm_mullo_epi16(_mm_and_si128(groups, fieldsBD), multiplyBD));
        // Subtracting the all-ones of the compare adds one.
        const __m128i range =
                _mm_sub_epi8(_mm_subs_epu8(values, rangeBase), _mm_cmpgt_epi8(values, lastCapital));
        const __m128i chars = _mm_add_epi8(_mm_shuffle_epi8(charOffsets, range), values);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), chars);
    }
    return done / 3;
}

__attribute__((target("ssse3"))) size_t decodeSsse3(const char* in, size_t groups,
                                                    unsigned char* out) {
    return x86::decodeGroups<Ssse3>(in, groups, out);
}

constexpr Kernel kSsse3 = {"ssse3", encodeSsse3, decodeSsse3};

}  // namespace

const Kernel* ssse3Kernel() {
    return __builtin_cpu_supports("ssse3") ? &kSsse3 : nullptr;
}

}  // namespace base64
}  // namespace android

#endif
