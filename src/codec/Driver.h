/*
 * The whole-buffer codec: the contract of Base64_Encode() and Base64_Decode(), with the bulk
 * of the groups left to a kernel and the rest done by the scalar loops.
 */

#pragma once

#include "codec/Kernel.h"

namespace android {
namespace base64 {

// What the exports call: for an input below kBulkThreshold, the scalar loops alone; for a
// larger one, the bulk on activeKernel().
unsigned long encodeSmall(const unsigned char* in, char* out, unsigned long length);
unsigned long encodeBulk(const unsigned char* in, char* out, unsigned long length);
unsigned long decodeSmall(const char* in, unsigned char* out, unsigned long length);
unsigned long decodeBulk(const char* in, unsigned char* out, unsigned long length);

// The same with the bulk on |kernel|, or with null on the scalar loops alone: for tests and
// benchmarks, which force each kernel in turn.
unsigned long encodeWith(const Kernel* kernel, const unsigned char* in, char* out,
                         unsigned long length);
unsigned long decodeWith(const Kernel* kernel, const char* in, unsigned char* out,
                         unsigned long length);

}  // namespace base64
}  // namespace android
