// SPDX-License-Identifier: Apache-2.0
// The choice of the kernel that the exports use.

#include "codec/Dispatch.h"

#include "codec/KernelTable.h"
#include "codec/ScalarKernel.h"

namespace android {
namespace base64 {
namespace dispatch {

std::atomic<const Kernel*> chosen{nullptr};

// It allocates nothing, so that the first call of an export cannot fail on memory.
const Kernel& choose() {
    const Kernel* first = &kScalarKernel;
    for (const Kernel* kernel : kernelTable()) {
        if (kernel->supported()) {
            first = kernel;
            break;
        }
    }
    chosen.store(first, std::memory_order_release);
    return *first;
}

}  // namespace dispatch
}  // namespace base64
}  // namespace android
