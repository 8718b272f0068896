// Encoding loops tried beside the NEON kernel's (src/codec/arm/NeonKernel.cpp), for
// bench/arm/neon-mca.py, which costs each one's inner loop on every model; docs/neon.md
// gives their figures. Each is a whole kernel's encoder: the main loop, then single steps.

#include "NeonEncodeLoops.h"

#if defined(__aarch64__)

#include <arm_neon.h>
#include <string.h>

#include "codec/Alphabet.h"
#include "codec/ScalarLoops.h"

namespace android {
namespace base64 {
namespace loops {
namespace {

uint8x16x4_t alphabet() {
    return vld1q_u8_x4(reinterpret_cast<const unsigned char*>(kAlphabet));
}

// The 6-bit values of 16 groups, from their de-interleaved bytes.
inline uint8x16x4_t valuesOf(const uint8x16x3_t& bytes) {
    uint8x16x4_t values;
    values.val[0] = vshrq_n_u8(bytes.val[0], 2);
    values.val[1] = vorrq_u8(vshlq_n_u8(vandq_u8(bytes.val[0], vdupq_n_u8(0x03)), 4),
                             vshrq_n_u8(bytes.val[1], 4));
    values.val[2] = vorrq_u8(vshlq_n_u8(vandq_u8(bytes.val[1], vdupq_n_u8(0x0f)), 2),
                             vshrq_n_u8(bytes.val[2], 6));
    values.val[3] = vandq_u8(bytes.val[2], vdupq_n_u8(0x3f));
    return values;
}

inline uint8x16x4_t lookup(const uint8x16x4_t& values, const uint8x16x4_t& table) {
    uint8x16x4_t chars;
    for (int i = 0; i < 4; ++i) chars.val[i] = vqtbl4q_u8(table, values.val[i]);
    return chars;
}

inline void step(const unsigned char* in, unsigned char* out, const uint8x16x4_t& table) {
    vst4q_u8(out, lookup(valuesOf(vld3q_u8(in)), table));
}

// |Steps| steps a loop iteration, all loads first, then single steps.
template <int Steps>
size_t stepsAllLoadsFirst(const unsigned char* in, size_t groups, char* text) {
    const uint8x16x4_t table = alphabet();
    auto* out = reinterpret_cast<unsigned char*>(text);
    const unsigned char* const start = in;
    const unsigned char* const bulkEnd = in + groups / (16 * Steps) * (48 * Steps);
    const unsigned char* const end = in + groups / 16 * 48;
    for (; in != bulkEnd; in += 48 * Steps, out += 64 * Steps) {
        uint8x16x3_t bytes[Steps];
        for (int i = 0; i < Steps; ++i) bytes[i] = vld3q_u8(in + 48 * i);
        for (int i = 0; i < Steps; ++i) vst4q_u8(out + 64 * i, lookup(valuesOf(bytes[i]), table));
    }
    for (; in != end; in += 48, out += 64) step(in, out, table);
    return static_cast<size_t>(end - start) / 3;
}

}  // namespace

// The loop before the general-purpose groups were added: four steps, all loads first.
size_t fourSteps(const unsigned char* in, size_t groups, char* out) {
    return stepsAllLoadsFirst<4>(in, groups, out);
}

EncodeLoops encodeLoops() {
    static constexpr EncodeLoop kLoops[] = {
            {"fourSteps", fourSteps},
    };
    return {kLoops, sizeof(kLoops) / sizeof(kLoops[0])};
}

}  // namespace loops
}  // namespace base64
}  // namespace android

#else

namespace android {
namespace base64 {
namespace loops {

EncodeLoops encodeLoops() {
    return {nullptr, 0};
}

}  // namespace loops
}  // namespace base64
}  // namespace android

#endif
