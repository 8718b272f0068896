/*
 * The whole-buffer codec on a kernel: the contract of Base64_Encode() and Base64_Decode(),
 * with the bulk of the groups left to |kernel| and the rest done by the scalar loops. A
 * null kernel leaves everything to the scalar loops, without an indirect call.
 */

#pragma once

#include "Base64Kernels.h"

namespace android {
namespace base64 {

unsigned long encodeWith(const Kernel* kernel, const unsigned char* in, char* out,
                         unsigned long length);
unsigned long decodeWith(const Kernel* kernel, const char* in, unsigned char* out,
                         unsigned long length);

}  // namespace base64
}  // namespace android
