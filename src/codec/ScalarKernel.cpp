// SPDX-License-Identifier: Apache-2.0
// The portable scalar kernel: the reference that every other kernel must match.

#include "codec/ScalarKernel.h"

namespace android {
namespace base64 {

constexpr Kernel kScalarKernel = {"scalar",
                                  everyCpu,
                                  scalar::encode,
                                  scalar::decode,
                                  scalar::kStepGroups,
                                  scalar::kStoreAlignment};

}  // namespace base64
}  // namespace android
