// SPDX-License-Identifier: Apache-2.0
/*
 * A codec kernel: one implementation of the whole buffer, both ways. Every kernel encodes
 * and decodes whole buffers, the last group and its pads included, reading nothing past the
 * input and writing nothing past the text or the decoded bytes; a kernel that works in
 * vector steps finishes with the scalar loops' rest (ScalarLoops.h). The driver (Driver.h)
 * makes the checks and computes the lengths, then hands the call to the kernel. Every kernel
 * must produce exactly what the scalar kernel produces, byte for byte.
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

    // Encodes the |length| bytes at |in|, at least one, into the |textLength| characters at
    // |out|, the last group with its pads: textLength is encodedLength(length). Reads nothing
    // past in + length, writes nothing past out + textLength; returns textLength.
    size_t (*encode)(const unsigned char* in, char* out, size_t length, size_t textLength);

    // Decodes the |length| characters at |in|, a multiple of 4 and at least 4, into the
    // |decoded| bytes at |out|: 3 for each group less one for each pad among the last two
    // characters. Characters outside the alphabet, the pad elsewhere among them, are worth 0.
    // Writes nothing past out + decoded; returns decoded.
    size_t (*decode)(const char* in, unsigned char* out, size_t length, size_t decoded);

    // The shape of its loops, which the tests straddle: the groups of one vector step, and
    // the multiple of bytes that it may first bring its output to before its stores (1 where
    // it does not align them). Each kernel's header holds its own.
    size_t stepGroups;
    size_t storeAlignment;
};

// The support of a kernel that every CPU of its architecture runs.
inline bool everyCpu() {
    return true;
}

}  // namespace base64
}  // namespace android
