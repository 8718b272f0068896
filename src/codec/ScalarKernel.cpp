// SPDX-License-Identifier: Apache-2.0
// The portable scalar kernel: the reference that every other kernel must match.

#include "codec/ScalarKernel.h"

#include "codec/ScalarLoops.h"

namespace android {
namespace base64 {
namespace {

size_t encodeGroups(const unsigned char* in, size_t groups, char* out) {
    scalar::encodeWholeGroups(in, in + groups * 3, out);
    return groups;
}

size_t decodeGroups(const char* in, size_t groups, unsigned char* out) {
    scalar::decodeWholeGroups(reinterpret_cast<const unsigned char*>(in), groups, out);
    return groups;
}

}  // namespace

constexpr Kernel kScalarKernel = {"scalar", everyCpu, encodeGroups,        decodeGroups,
                                  nullptr,  nullptr,  scalar::kStepGroups, scalar::kStoreAlignment};

}  // namespace base64
}  // namespace android
