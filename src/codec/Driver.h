// SPDX-License-Identifier: Apache-2.0
/*
 * The whole-buffer codec: the contract of Base64_Encode() and Base64_Decode(). Each direction
 * makes its checks and computes its length, then hands the whole buffer to a kernel.
 */

#pragma once

#include <stddef.h>

#include "codec/Kernel.h"

namespace android {
namespace base64 {

// The whole buffer on the scalar loops alone, without an indirect call: the exports' path for
// the smallest calls (Dispatch.h).
size_t encodeScalar(const unsigned char* in, char* out, size_t length);
size_t decodeScalar(const char* in, unsigned char* out, size_t length);

// The whole buffer on |kernel|: the exports pass the dispatch's choice, tests and benchmarks
// each kernel in turn.
size_t encodeWith(const Kernel& kernel, const unsigned char* in, char* out, size_t length);
size_t decodeWith(const Kernel& kernel, const char* in, unsigned char* out, size_t length);

}  // namespace base64
}  // namespace android
