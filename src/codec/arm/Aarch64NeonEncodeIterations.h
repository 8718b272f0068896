// SPDX-License-Identifier: Apache-2.0
// The AArch64 NEON encoder's main loop: whole iterations of four steps and six groups on the
// general-purpose registers, in assembly, so that its instruction order holds in every build.
// Only Aarch64NeonKernel.cpp includes it.

#pragma once

#if defined(__aarch64__)

#include <arm_neon.h>
#include <stddef.h>
#include <stdint.h>

#if defined(__SANITIZE_ADDRESS__)
#define QUORVEL_NEON_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUORVEL_NEON_ASAN 1
#endif
#endif
#if defined(QUORVEL_NEON_ASAN)
#include <sanitizer/asan_interface.h>
#endif
// GCC's HWAddressSanitizer. Its runtime's range checks, which its instrumentation calls, are
// built-ins that only GNU C++ declares: declared here as GCC declares them (clang never
// compiles this).
#if defined(__SANITIZE_HWADDRESS__) && !defined(__clang__)
#define QUORVEL_NEON_HWASAN 1
extern "C" void __hwasan_loadN(void* begin, long size);
extern "C" void __hwasan_storeN(void* begin, long size);
#endif

#include "codec/Alphabet.h"
#include "codec/ScalarLoops.h"

namespace android {
namespace base64 {
namespace neon {

// The main loop's iteration: four steps, then six groups on the general-purpose registers,
// 210 bytes into 280 characters.
constexpr size_t kIterationBytes = 4 * 48 + 6 * 3;

// AddressSanitizer and HWAddressSanitizer check the accesses that the compiler makes, not
// those of an assembly block: under them, the bytes and the characters of the iterations from
// |in| to |end| are checked, as a C++ loop's loads and stores would be. Elsewhere this is
// nothing.
inline void checkIterationAccesses(const unsigned char* in, const unsigned char* end,
                                   unsigned char* out) {
#if defined(QUORVEL_NEON_HWASAN)
    // The checks that GCC's instrumentation makes for an access of many bytes: each reports a
    // tag mismatch anywhere in the range, the short last granule of a buffer included.
    // (__hwasan_test_shadow() of GCC 12's runtime takes a buffer's short last granule for a
    // mismatch, and its header does not compile as C++ under -fsanitize=hwaddress.)
    const size_t bytes = static_cast<size_t>(end - in);
    __hwasan_loadN(const_cast<unsigned char*>(in), static_cast<long>(bytes));
    __hwasan_storeN(out, static_cast<long>(bytes / 3 * 4));
#elif defined(QUORVEL_NEON_ASAN)
    const size_t bytes = static_cast<size_t>(end - in);
    const struct {
        const void* begin;
        size_t size;
        bool isWrite;
    } accesses[] = {{in, bytes, false}, {out, bytes / 3 * 4, true}};
    for (const auto& access : accesses) {
        if (void* bad = __asan_region_is_poisoned(const_cast<void*>(access.begin), access.size)) {
            __asan_report_error(__builtin_return_address(0), __builtin_frame_address(0),
                                __builtin_frame_address(0), bad, access.isWrite, access.size);
        }
    }
#else
    (void)in;
    (void)end;
    (void)out;
#endif
}

struct EncodePosition {
    const unsigned char* in;
    unsigned char* out;
};

// Whole iterations from |in| to |end|, a multiple of kIterationBytes on.
//
// The groups on the general-purpose registers keep the integer pipes and the load unit busy,
// which the steps leave idle; they look up their characters twelve bits at a time in the
// scalar kernel's 8 KiB pair table. Each pair of groups is loaded as the 8 bytes that end
// with it, so nothing before the iteration or after it is read.
//
// The iteration is written in assembly, so that its instructions keep the order below in
// every build: the compiler would otherwise schedule them for one core (the one that -mcpu
// names, or a generic one), and the in-order cores (Cortex-A55, A510) issue an instruction
// only once its operands are ready and the instructions before it are written back. So the
// steps' loads come early, the steps and the groups interleave to fill each other's waits,
// and the stores come late; bench/arm/neon-encoder-order.py costs the order on the device's
// cores and searches for others. The registers: v28-v31 the alphabet; v25, v26 and v27 the
// masks 0x3c, 0x30 and 0x3f; the steps' bytes in v0-v2, v4-v6, v16-v18 and v0-v2 again,
// their values and then characters in v20-v23, v8-v11, v12-v15 and v20-v23 again.
inline EncodePosition encodeIterations(const unsigned char* in, const unsigned char* const end,
                                       unsigned char* out) {
    checkIterationAccesses(in, end, out);
    // The constants in the registers that the assembly names. Nothing from here to the end of
    // the loop may call a function, which could change them.
    const auto* characters = reinterpret_cast<const unsigned char*>(kAlphabet);
    register const uint8x16_t alphabet0 asm("v28") = vld1q_u8(characters);
    register const uint8x16_t alphabet1 asm("v29") = vld1q_u8(characters + 16);
    register const uint8x16_t alphabet2 asm("v30") = vld1q_u8(characters + 32);
    register const uint8x16_t alphabet3 asm("v31") = vld1q_u8(characters + 48);
    register const uint8x16_t sixBitsAt2 asm("v25") = vdupq_n_u8(0x3c);
    register const uint8x16_t twoBitsAt4 asm("v26") = vdupq_n_u8(0x30);
    register const uint8x16_t sixBits asm("v27") = vdupq_n_u8(0x3f);
    while (in != end) {
        // A step's values: 0 = byte 0 >> 2, 1 = (byte 0 << 4 & 0x30) + byte 1 >> 4,
        // 2 = (byte 1 << 2 & 0x3c) + byte 2 >> 6, 3 = byte 2 & 0x3f; each looked up in the
        // alphabet. A group's two 12-bit halves each index a pair of characters.
        asm volatile(
                "add x8, %[in], #48\n"                       // step 1: its bytes
                "ld3 {v0.16b-v2.16b}, [%[in]]\n"             // step 0: load, de-interleaved
                "add x10, %[in], #96\n"                      // step 2: its bytes
                "ld3 {v4.16b-v6.16b}, [x8]\n"                // step 1: load, de-interleaved
                "add x12, %[in], #144\n"                     // step 3: its bytes
                "shl v22.16b, v1.16b, #2\n"                  // step 0: values 2
                "ld3 {v16.16b-v18.16b}, [x10]\n"             // step 2: load, de-interleaved
                "add x13, %[out], #192\n"                    // step 3: its characters
                "ldur x4, [x12, #46]\n"                      // groups 0-1: load (2 bytes early)
                "shl v10.16b, v5.16b, #2\n"                  // step 1: values 2
                "and v11.16b, v6.16b, v27.16b\n"             // step 1: values 3
                "ldur x21, [x12, #58]\n"                     // groups 4-5: load (2 bytes early)
                "ldur x15, [x12, #52]\n"                     // groups 2-3: load (2 bytes early)
                "rev x4, x4\n"                               // groups 0-1: first byte on top
                "shl v9.16b, v4.16b, #4\n"                   // step 1: values 1
                "ushr v12.16b, v16.16b, #2\n"                // step 2: values 0
                "and v22.16b, v22.16b, v25.16b\n"            // step 0: values 2
                "and v10.16b, v10.16b, v25.16b\n"            // step 1: values 2
                "and v23.16b, v2.16b, v27.16b\n"             // step 0: values 3
                "rev x15, x15\n"                             // groups 2-3: first byte on top
                "add x9, %[out], #64\n"                      // step 1: its characters
                "shl v21.16b, v0.16b, #4\n"                  // step 0: values 1
                "and v9.16b, v9.16b, v26.16b\n"              // step 1: values 1
                "shl v14.16b, v17.16b, #2\n"                 // step 2: values 2
                "and v21.16b, v21.16b, v26.16b\n"            // step 0: values 1
                "add x11, %[out], #128\n"                    // step 2: its characters
                "rev x21, x21\n"                             // groups 4-5: first byte on top
                "and v15.16b, v18.16b, v27.16b\n"            // step 2: values 3
                "ushr v8.16b, v4.16b, #2\n"                  // step 1: values 0
                "usra v22.16b, v2.16b, #6\n"                 // step 0: values 2
                "ubfx x17, x15, #24, #12\n"                  // group 2: bits of characters 2-3
                "usra v21.16b, v1.16b, #4\n"                 // step 0: values 1
                "ubfx w7, w4, #12, #12\n"                    // group 1: bits of characters 0-1
                "shl v13.16b, v16.16b, #4\n"                 // step 2: values 1
                "and w14, w4, #0xfff\n"                      // group 1: bits of characters 2-3
                "ubfx x5, x4, #36, #12\n"                    // group 0: bits of characters 0-1
                "ubfx x6, x4, #24, #12\n"                    // group 0: bits of characters 2-3
                "ushr v20.16b, v0.16b, #2\n"                 // step 0: values 0
                "ubfx x22, x21, #36, #12\n"                  // group 4: bits of characters 0-1
                "tbl v21.16b, {v28.16b-v31.16b}, v21.16b\n"  // step 0: characters 1
                "tbl v22.16b, {v28.16b-v31.16b}, v22.16b\n"  // step 0: characters 2
                "tbl v8.16b, {v28.16b-v31.16b}, v8.16b\n"    // step 1: characters 0
                "ld3 {v0.16b-v2.16b}, [x12]\n"               // step 3: load, de-interleaved
                "tbl v23.16b, {v28.16b-v31.16b}, v23.16b\n"  // step 0: characters 3
                "tbl v20.16b, {v28.16b-v31.16b}, v20.16b\n"  // step 0: characters 0
                "usra v10.16b, v6.16b, #6\n"                 // step 1: values 2
                "and v14.16b, v14.16b, v25.16b\n"            // step 2: values 2
                "ubfx x4, x21, #24, #12\n"                   // group 4: bits of characters 2-3
                "tbl v11.16b, {v28.16b-v31.16b}, v11.16b\n"  // step 1: characters 3
                "ldrh w6, [%[pairs], x6, lsl #1]\n"          // group 0: characters 2-3
                "and w20, w15, #0xfff\n"                     // group 3: bits of characters 2-3
                "st4 {v20.16b-v23.16b}, [%[out]]\n"          // step 0: store, interleaved
                "usra v14.16b, v18.16b, #6\n"                // step 2: values 2
                "shl v22.16b, v1.16b, #2\n"                  // step 3: values 2
                "and v13.16b, v13.16b, v26.16b\n"            // step 2: values 1
                "shl v21.16b, v0.16b, #4\n"                  // step 3: values 1
                "and v22.16b, v22.16b, v25.16b\n"            // step 3: values 2
                "and v23.16b, v2.16b, v27.16b\n"             // step 3: values 3
                "ldrh w5, [%[pairs], x5, lsl #1]\n"          // group 0: characters 0-1
                "usra v9.16b, v5.16b, #4\n"                  // step 1: values 1
                "ldrh w20, [%[pairs], x20, lsl #1]\n"        // group 3: characters 2-3
                "usra v13.16b, v17.16b, #4\n"                // step 2: values 1
                "tbl v10.16b, {v28.16b-v31.16b}, v10.16b\n"  // step 1: characters 2
                "and v21.16b, v21.16b, v26.16b\n"            // step 3: values 1
                "usra v22.16b, v2.16b, #6\n"                 // step 3: values 2
                "ubfx x16, x15, #36, #12\n"                  // group 2: bits of characters 0-1
                "tbl v23.16b, {v28.16b-v31.16b}, v23.16b\n"  // step 3: characters 3
                "tbl v9.16b, {v28.16b-v31.16b}, v9.16b\n"    // step 1: characters 1
                "ldrh w7, [%[pairs], x7, lsl #1]\n"          // group 1: characters 0-1
                "tbl v15.16b, {v28.16b-v31.16b}, v15.16b\n"  // step 2: characters 3
                "tbl v12.16b, {v28.16b-v31.16b}, v12.16b\n"  // step 2: characters 0
                "ldrh w14, [%[pairs], x14, lsl #1]\n"        // group 1: characters 2-3
                "usra v21.16b, v1.16b, #4\n"                 // step 3: values 1
                "tbl v14.16b, {v28.16b-v31.16b}, v14.16b\n"  // step 2: characters 2
                "tbl v22.16b, {v28.16b-v31.16b}, v22.16b\n"  // step 3: characters 2
                "st4 {v8.16b-v11.16b}, [x9]\n"               // step 1: store, interleaved
                "tbl v13.16b, {v28.16b-v31.16b}, v13.16b\n"  // step 2: characters 1
                "ldrh w22, [%[pairs], x22, lsl #1]\n"        // group 4: characters 0-1
                "orr w7, w7, w14, lsl #16\n"                 // group 1: its 4 characters
                "orr w5, w5, w6, lsl #16\n"                  // group 0: its 4 characters
                "ubfx w19, w15, #12, #12\n"                  // group 3: bits of characters 0-1
                "ldrh w4, [%[pairs], x4, lsl #1]\n"          // group 4: characters 2-3
                "add %[in], %[in], #210\n"                   // the next iteration's bytes
                "ushr v20.16b, v0.16b, #2\n"                 // step 3: values 0
                "stp w5, w7, [x13, #64]\n"                   // groups 0-1: store 8 characters
                "ubfx w5, w21, #12, #12\n"                   // group 5: bits of characters 0-1
                "ldrh w19, [%[pairs], x19, lsl #1]\n"        // group 3: characters 0-1
                "add %[out], %[out], #280\n"                 // the next iteration's characters
                "ldrh w16, [%[pairs], x16, lsl #1]\n"        // group 2: characters 0-1
                "and w6, w21, #0xfff\n"                      // group 5: bits of characters 2-3
                "ldrh w17, [%[pairs], x17, lsl #1]\n"        // group 2: characters 2-3
                "orr w22, w22, w4, lsl #16\n"                // group 4: its 4 characters
                "tbl v20.16b, {v28.16b-v31.16b}, v20.16b\n"  // step 3: characters 0
                "tbl v21.16b, {v28.16b-v31.16b}, v21.16b\n"  // step 3: characters 1
                "st4 {v12.16b-v15.16b}, [x11]\n"             // step 2: store, interleaved
                "ldrh w6, [%[pairs], x6, lsl #1]\n"          // group 5: characters 2-3
                "orr w19, w19, w20, lsl #16\n"               // group 3: its 4 characters
                "ldrh w5, [%[pairs], x5, lsl #1]\n"          // group 5: characters 0-1
                "orr w16, w16, w17, lsl #16\n"               // group 2: its 4 characters
                "st4 {v20.16b-v23.16b}, [x13]\n"             // step 3: store, interleaved
                "orr w5, w5, w6, lsl #16\n"                  // group 5: its 4 characters
                "stp w16, w19, [x13, #72]\n"                 // groups 2-3: store 8 characters
                "stp w22, w5, [x13, #80]\n"                  // groups 4-5: store 8 characters
                : [in] "+r"(in), [out] "+r"(out)
                : [pairs] "r"(scalar::kCharPairs.data()), "w"(alphabet0), "w"(alphabet1),
                  "w"(alphabet2), "w"(alphabet3), "w"(sixBitsAt2), "w"(twoBitsAt4), "w"(sixBits)
                // x18 is never among them: Android's AArch64 targets reserve it for the shadow
                // call stack (tests/checks/check-x18.sh).
                : "v0", "v1", "v2", "v4", "v5", "v6", "v8", "v9", "v10", "v11", "v12", "v13", "v14",
                  "v15", "v16", "v17", "v18", "v20", "v21", "v22", "v23", "x4", "x5", "x6", "x7",
                  "x8", "x9", "x10", "x11", "x12", "x13", "x14", "x15", "x16", "x17", "x19", "x20",
                  "x21", "x22", "memory");
    }
    return {in, out};
}

}  // namespace neon
}  // namespace base64
}  // namespace android

#endif
