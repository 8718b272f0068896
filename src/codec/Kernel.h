/*
 * A codec kernel: one implementation of the bulk of the work. Each kernel encodes and decodes
 * whole groups from the start of a buffer and stops where it no longer can; the driver
 * (Driver.h) does the rest with the scalar loops. Every kernel must produce exactly what the
 * scalar kernel produces, byte for byte.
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

    // Encodes whole groups, from the first of the |groups| 3-byte groups at |in| on, into 4
    // characters each at |out|, reading nothing past in + 3 * groups. Returns how many groups
    // it encoded.
    size_t (*encode)(const unsigned char* in, size_t groups, char* out);

    // Decodes whole 4-character groups, from the first of the |groups| at |in| on, into 3
    // bytes each at |out|, which has room for 3 * groups + 1 bytes. Characters outside the
    // alphabet, the pad among them, are worth 0. Returns how many groups it decoded.
    size_t (*decode)(const char* in, size_t groups, unsigned char* out);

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
