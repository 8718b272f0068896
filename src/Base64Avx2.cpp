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

QUORVEL_AVX2 __m128i table128(const int8_t (&bytes)[16]) {
    return _mm_load_si128(reinterpret_cast<const __m128i*>(bytes));
}

// The same 16-byte table in both lanes.
QUORVEL_AVX2 __m256i table(const int8_t (&bytes)[16]) {
    return _mm256_broadcastsi128_si256(table128(bytes));
}

QUORVEL_AVX2 __m256i broadcast(uint32_t word) {
    return _mm256_set1_epi32(static_cast<int>(word));
}

// 24 bytes, spread one group to each 32-bit slot, into their 32 characters.
QUORVEL_AVX2 __m256i encodeGroups(__m256i groups, __m256i charOffsets) {
    using namespace x86;
    const __m256i values =
            _mm256_or_si256(_mm256_mulhi_epu16(_mm256_and_si256(groups, broadcast(kFieldsAC)),
                                               broadcast(kMultiplyAC)),
                            _mm256_mullo_epi16(_mm256_and_si256(groups, broadcast(kFieldsBD)),
                                               broadcast(kMultiplyBD)));
    // Subtracting the all-ones of the compare adds one.
    const __m256i range =
            _mm256_sub_epi8(_mm256_subs_epu8(values, _mm256_set1_epi8(kRangeBase)),
                            _mm256_cmpgt_epi8(values, _mm256_set1_epi8(kLastCapital)));
    return _mm256_add_epi8(_mm256_shuffle_epi8(charOffsets, range), values);
}

QUORVEL_AVX2 size_t encodeAvx2(const unsigned char* in, size_t length, char* out) {
    using namespace x86;
    if (length < 28) return 0;
    const __m256i charOffsets = table(kCharOffsets);
    const auto store = [](char* to, __m256i chars) QUORVEL_AVX2 {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(to), chars);
    };
    // The first step loads its lanes separately, as nothing may be read before |in|.
    const __m256i lanes = _mm256_inserti128_si256(
            _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in))),
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 12)), 1);
    store(out, encodeGroups(_mm256_shuffle_epi8(lanes, table(kSpreadGroups)), charOffsets));
    size_t done = 24;
    out += 32;

    // Then one load 4 bytes early, so that each lane holds its 12 bytes (from its byte 4 in
    // the low lane, from byte 0 in the high one); the last 4 bytes are read and unused.
    const __m256i spread = _mm256_setr_m128i(table128(kSpreadGroupsAt4), table128(kSpreadGroups));
    const auto step = [&](size_t at) QUORVEL_AVX2 {
        const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + at - 4));
        return encodeGroups(_mm256_shuffle_epi8(bytes, spread), charOffsets);
    };
    // Four steps an iteration keep more work in flight.
    for (; length - done >= 100; done += 96, out += 128) {
        const __m256i chars[4] = {step(done), step(done + 24), step(done + 48), step(done + 72)};
        for (int i = 0; i < 4; ++i) store(out + 32 * i, chars[i]);
    }
    for (; length - done >= 28; done += 24, out += 32) store(out, step(done));
    return done;
}

// 32 characters into their 24 bytes, 12 at the bottom of each lane.
struct Decoder {
    __m256i lowClass, highClass, valueOffsets, gather, nibble;

    QUORVEL_AVX2 Decoder()
        : lowClass(table(x86::kLowNibbleClass)),
          highClass(table(x86::kHighNibbleClass)),
          valueOffsets(table(x86::kValueOffsets)),
          gather(table(x86::kGatherBytes)),
          nibble(_mm256_set1_epi8(0x0f)) {}

    QUORVEL_AVX2 __m256i operator()(const char* in) const {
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
        const __m256i quads =
                _mm256_madd_epi16(_mm256_maddubs_epi16(values, broadcast(x86::kMergePairs)),
                                  broadcast(x86::kMergeQuads));
        return _mm256_shuffle_epi8(quads, gather);
    }
};

// Each lane's 12 bytes, one after the other; 4 bytes past them are written too.
QUORVEL_AVX2 void store(unsigned char* out, __m256i bytes) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm256_castsi256_si128(bytes));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 12), _mm256_extracti128_si256(bytes, 1));
}

QUORVEL_AVX2 size_t decodeAvx2(const char* in, size_t groups, unsigned char* out) {
    const Decoder decode;
    size_t done = 0;
    // Eight groups a step, whose 24 bytes are stored with 4 more after them: those must lie
    // within the 3 * groups + 1 bytes of room. Two steps an iteration keep more work in
    // flight.
    for (; groups - done >= 17; done += 16, in += 64, out += 48) {
        const __m256i first = decode(in);
        const __m256i second = decode(in + 32);
        store(out, first);
        store(out + 24, second);
    }
    for (; groups - done >= 9; done += 8, in += 32, out += 24) store(out, decode(in));
    return done;
}

constexpr Kernel kAvx2 = {"avx2", encodeAvx2, decodeAvx2};

}  // namespace

const Kernel* avx2Kernel() {
    return __builtin_cpu_supports("avx2") ? &kAvx2 : nullptr;
}

}  // namespace base64
}  // namespace android

#endif
