// SPDX-License-Identifier: Apache-2.0
// The SSSE3 kernel: 12 bytes into 16 characters a step, and back. Compiled on x86-64 with
// a target attribute, so the library still loads on any x86-64 CPU; the dispatch picks it
// only where the CPU has SSSE3 and runs none of the kernels before it in the table.

#include "codec/x86/Ssse3Kernel.h"

#if defined(__x86_64__)

#include <tmmintrin.h>

// Supplies the 128-bit vector operations that the shared encoder and decoder loops take as a
// template parameter, and the kernel record that leads to them. Calls go from the record to
// encodeSsse3 or decodeSsse3, which instantiate a loop with the stateless Ssse3 type. Helpers and
// entry points carry the same target, since an always_inline function can't be inlined into a
// caller that lacks its instruction set.
#define QUORVEL_X86_TARGET __attribute__((target("ssse3"), always_inline)) inline

#include "codec/x86/CpuFeatures.h"
#include "codec/x86/DecoderLoop.h"
#include "codec/x86/EncoderLoop.h"
#include "codec/x86/Tables.h"

namespace android {
namespace base64 {
namespace {

struct Ssse3 {
    using V = __m128i;
    // A step of 4 groups decodes to 12 bytes, but storeGroups writes 16, so the output needs room
    // for 4 more.
    static constexpr size_t kGroups = ssse3::kStepGroups, kStoredBytes = 16;
    static constexpr size_t kStoreAlignment = ssse3::kStoreAlignment;

    QUORVEL_X86_TARGET static V load(const void* in) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
    }
    // An aligned load, which faults unless the array starts at a multiple of 16; the tables are
    // alignas(16) for this.
    QUORVEL_X86_TARGET static V table(const int8_t (&bytes)[16]) {
        return _mm_load_si128(reinterpret_cast<const __m128i*>(bytes));
    }
    QUORVEL_X86_TARGET static V bytes(char byte) { return _mm_set1_epi8(byte); }
    QUORVEL_X86_TARGET static V words(uint32_t word) {
        return _mm_set1_epi32(static_cast<int>(word));
    }
    QUORVEL_X86_TARGET static V bitAnd(V a, V b) { return _mm_and_si128(a, b); }
    QUORVEL_X86_TARGET static V bitOr(V a, V b) { return _mm_or_si128(a, b); }
    QUORVEL_X86_TARGET static V add8(V a, V b) { return _mm_add_epi8(a, b); }
    QUORVEL_X86_TARGET static V subtract8(V a, V b) { return _mm_sub_epi8(a, b); }
    QUORVEL_X86_TARGET static V subtractSaturated8(V a, V b) { return _mm_subs_epu8(a, b); }
    QUORVEL_X86_TARGET static V equal8(V a, V b) { return _mm_cmpeq_epi8(a, b); }
    QUORVEL_X86_TARGET static V greater8(V a, V b) { return _mm_cmpgt_epi8(a, b); }
    // Gives 0 where |sign| is 0 but negates where it is negative, so |sign| must stay below 0x80.
    QUORVEL_X86_TARGET static V keepWherePositive(V a, V sign) { return _mm_sign_epi8(a, sign); }
    // Bits cross byte borders within a slot: bytes 0x41, 0x52 begin as 0x24, so a nibble index
    // needs masking with 0x0f afterwards.
    QUORVEL_X86_TARGET static V shiftRight32By4(V a) { return _mm_srli_epi32(a, 4); }
    // An index byte with its top bit set yields 0, which is how the -1 entries of kGatherBytes
    // clear the last four bytes.
    QUORVEL_X86_TARGET static V shuffle(V table, V index) { return _mm_shuffle_epi8(table, index); }
    QUORVEL_X86_TARGET static V multiplyHigh16(V a, V b) { return _mm_mulhi_epu16(a, b); }
    QUORVEL_X86_TARGET static V multiplyLow16(V a, V b) { return _mm_mullo_epi16(a, b); }
    // The operands aren't interchangeable: |a| is read as unsigned bytes, |b| as signed. With
    // kMergePairs as |b|, values 1 and 2 give 1 * 64 + 2 = 66.
    QUORVEL_X86_TARGET static V multiplyAddPairs(V a, V b) { return _mm_maddubs_epi16(a, b); }
    QUORVEL_X86_TARGET static V multiplyAddWords(V a, V b) { return _mm_madd_epi16(a, b); }

    // The 12 bytes at the start of a 16-byte load.
    QUORVEL_X86_TARGET static V spreadTable() { return table(x86::kSpreadGroups); }
    QUORVEL_X86_TARGET static V loadGroups(const unsigned char* in) { return load(in); }
    QUORVEL_X86_TARGET static V firstGroups(const unsigned char* in) {
        return shuffle(loadGroups(in), spreadTable());
    }
    // Without reading past the groups: loaded 4 bytes early.
    QUORVEL_X86_TARGET static V lastGroups(const unsigned char* in) {
        return shuffle(load(in - 4), table(x86::kSpreadGroupsAt4));
    }
    QUORVEL_X86_TARGET static void store(char* out, V chars) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), chars);
    }
    QUORVEL_X86_TARGET static void storeGroups(unsigned char* out, V bytes) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), bytes);
    }
};

__attribute__((target("ssse3"))) size_t
encodeSsse3(const unsigned char* in, char* out,
            // NOLINTNEXTLINE(bugprone-easily-swappable-parameters)
            size_t length, size_t textLength) {
    x86::encode<Ssse3>(in, out, length);
    return textLength;
}

__attribute__((target("ssse3"))) size_t
decodeSsse3(const char* in, unsigned char* out,
            // NOLINTNEXTLINE(bugprone-easily-swappable-parameters)
            size_t length, size_t decoded) {
    x86::decode<Ssse3>(in, out, length, decoded);
    return decoded;
}

}  // namespace

constexpr Kernel kSsse3Kernel = {"ssse3",     x86::hasSsse3,      encodeSsse3,
                                 decodeSsse3, ssse3::kStepGroups, ssse3::kStoreAlignment};

}  // namespace base64
}  // namespace android

#endif
