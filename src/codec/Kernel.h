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
    const char* name;

    // Encodes whole groups, from the first of the |groups| 3-byte groups at |in| on, into 4
    // characters each at |out|, reading nothing past in + 3 * groups. Returns how many groups
    // it encoded.
    size_t (*encode)(const unsigned char* in, size_t groups, char* out);

    // Decodes whole 4-character groups, from the first of the |groups| at |in| on, into 3
    // bytes each at |out|, which has room for 3 * groups + 1 bytes. Characters outside the
    // alphabet, the pad among them, are worth 0. Returns how many groups it decoded.
    size_t (*decode)(const char* in, size_t groups, unsigned char* out);
};

}  // namespace base64
}  // namespace android
