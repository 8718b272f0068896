// The NEON kernel: 48 bytes into 64 characters a step, and back. NEON is part of AArch64,
// so there it is chosen at compile time; the structured loads and stores de-interleave
// and re-interleave the groups, and table lookups translate 64 entries at a time.

#include "Base64Kernels.h"

#if defined(__aarch64__)

#include <arm_neon.h>

#include "Base64Alphabet.h"

namespace android {
namespace base64 {
namespace {

// Four 16-byte registers of |table|, starting at entry |first|.
uint8x16x4_t loadTable(const unsigned char* table, size_t first) {
    return vld1q_u8_x4(table + first);
}

size_t encodeNeon(const unsigned char* in, size_t length, char* out) {
    const uint8x16x4_t alphabet = loadTable(reinterpret_cast<const unsigned char*>(kAlphabet), 0);
    size_t done = 0;
    for (; length - done >= 48; done += 48, out += 64) {
        const uint8x16x3_t bytes = vld3q_u8(in + done);  // byte 0, 1 and 2 of 16 groups
        uint8x16x4_t values;
        values.val[0] = vshrq_n_u8(bytes.val[0], 2);
        values.val[1] = vorrq_u8(vshlq_n_u8(vandq_u8(bytes.val[0], vdupq_n_u8(0x03)), 4),
                                 vshrq_n_u8(bytes.val[1], 4));
        values.val[2] = vorrq_u8(vshlq_n_u8(vandq_u8(bytes.val[1], vdupq_n_u8(0x0f)), 2),
                                 vshrq_n_u8(bytes.val[2], 6));
        values.val[3] = vandq_u8(bytes.val[2], vdupq_n_u8(0x3f));
        uint8x16x4_t chars;
        for (int i = 0; i < 4; ++i) chars.val[i] = vqtbl4q_u8(alphabet, values.val[i]);
        vst4q_u8(reinterpret_cast<unsigned char*>(out), chars);
    }
    return done;
}

size_t decodeNeon(const char* text, size_t groups, unsigned char* out) {
    // Codes 0..63 and 64..127 of the decoding table; lookups past an index of 63 give 0,
    // and so does every code from 128 up, which neither half covers.
    const uint8x16x4_t lowCodes = loadTable(kDecodeTable.data(), 0);
    const uint8x16x4_t highCodes = loadTable(kDecodeTable.data(), 64);
    const auto* in = reinterpret_cast<const unsigned char*>(text);
    size_t done = 0;
    for (; groups - done >= 16; done += 16, in += 64, out += 48) {
        const uint8x16x4_t chars = vld4q_u8(in);  // character 0, 1, 2 and 3 of 16 groups
        uint8x16_t values[4];
        for (int i = 0; i < 4; ++i) {
            values[i] = vorrq_u8(vqtbl4q_u8(lowCodes, chars.val[i]),
                                 vqtbl4q_u8(highCodes, vsubq_u8(chars.val[i], vdupq_n_u8(64))));
        }
        uint8x16x3_t bytes;
        bytes.val[0] = vorrq_u8(vshlq_n_u8(values[0], 2), vshrq_n_u8(values[1], 4));
        bytes.val[1] = vorrq_u8(vshlq_n_u8(values[1], 4), vshrq_n_u8(values[2], 2));
        bytes.val[2] = vorrq_u8(vshlq_n_u8(values[2], 6), values[3]);
        vst3q_u8(out, bytes);
    }
    return done;
}

constexpr Kernel kNeon = {"neon", encodeNeon, decodeNeon};

}  // namespace

const Kernel* neonKernel() {
    return &kNeon;
}

}  // namespace base64
}  // namespace android

#endif
