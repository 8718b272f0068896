// SPDX-License-Identifier: Apache-2.0
// The encoding loops that bench/arm/neon-mca.py costs beside the NEON kernel's own: other
// ways to write the same loop, kept so that each of their figures can be made again. Each
// encodes as a kernel does (codec/Kernel.h); the probe checks them against the scalar kernel.

#pragma once

#include <stddef.h>

namespace android {
namespace base64 {
namespace loops {

struct EncodeLoop {
    const char* name;
    size_t (*encode)(const unsigned char* in, size_t groups, char* out);
};

struct EncodeLoops {
    const EncodeLoop* rows;
    size_t size;
    const EncodeLoop* begin() const { return rows; }
    const EncodeLoop* end() const { return rows + size; }
};

// Every loop tried, on AArch64; none elsewhere.
EncodeLoops encodeLoops();

}  // namespace loops
}  // namespace base64
}  // namespace android
