// SPDX-License-Identifier: Apache-2.0
/*
 * A codec kernel: one implementation of the bulk of the work. A kernel either encodes and
 * decodes whole groups from the start of a buffer and stops where it no longer can, the
 * driver (Driver.h) doing the rest with the scalar loops; or it does whole buffers, the last
 * group and its pads included, and the driver leaves it every call that passes its checks.
 * Every kernel must produce exactly what the scalar kernel produces, byte for byte.
 *
 * Both directions count in groups: 3 bytes and their 4 characters.
 */

#pragma once

#include <stddef.h>

namespace android {
namespace base64 {

struct Kernel {
    // Its own name, as test and benchmark names show it.
    const char* name;

    // Whether this CPU, and the operating system, run it: the kernel's functions may be called
    // only where this returns true.
    bool (*supported)();

    // The bulk, or both null where the kernel does whole buffers.
    //
    // Encodes whole groups, from the first of the |groups| 3-byte groups at |in| on, into 4
    // characters each at |out|, reading nothing past in + 3 * groups. Returns how many groups
    // it encoded.
    size_t (*encode)(const unsigned char* in, size_t groups, char* out);

    // Decodes whole 4-character groups, from the first of the |groups| at |in| on, into 3
    // bytes each at |out|, which has room for 3 * groups + 1 bytes. Characters outside the
    // alphabet, the pad among them, are worth 0. Returns how many groups it decoded.
    size_t (*decode)(const char* in, size_t groups, unsigned char* out);

    // Whole buffers, or both null where the kernel leaves the last group to the driver.
    //
    // Encodes the |length| bytes at |in|, at least one, into the |textLength| characters at
    // |out|, the last group with its pads: textLength is the driver's encodedLength(length).
    // Reads nothing past in + length, writes nothing past out + textLength; returns
    // textLength, so that the driver's call can be its last step.
    size_t (*encodeWhole)(const unsigned char* in, char* out, size_t length, size_t textLength);

    // Decodes the |length| characters at |in|, a multiple of 4 and at least 4, into the
    // |decoded| bytes at |out|: the driver's count, 3 for each group less one for each pad
    // among the last two characters. Writes nothing past out + decoded; returns decoded.
    size_t (*decodeWhole)(const char* in, unsigned char* out, size_t length, size_t decoded);

    // The shape of its loops, which the tests straddle: the groups of one vector step, and
    // the multiple of bytes that it may first bring its output to before its stores (1 where
    // it does not align them). Each kernel's header holds its own.
    size_t stepGroups;
    size_t storeAlignment;
};

// Whether a kernel of this build does whole buffers (on x86-64, the AVX-512 VBMI kernel):
// elsewhere the driver and the exports leave out the paths to such kernels.
#if defined(__x86_64__)
inline constexpr bool kHasWholeBufferKernel = true;
#else
inline constexpr bool kHasWholeBufferKernel = false;
#endif

// The support of a kernel that every CPU of its architecture runs.
inline bool everyCpu() {
    return true;
}

}  // namespace base64
}  // namespace android
