// SPDX-License-Identifier: Apache-2.0
// The choice of the kernel that the exports use.

#include "codec/Dispatch.h"

#include "codec/KernelTable.h"
#include "codec/ScalarKernel.h"

namespace android {
namespace base64 {

OnceChosen onceChosen{{kHasWholeBufferKernel ? kWholeBufferFrom : kBulkThreshold}, {nullptr}};

// It allocates nothing, so that the first call of an export cannot fail on memory. The
// kernel is published last, with release: a thread that reads it with acquire then reads
// the cutoff derived from it too.
const Kernel& activeKernel() {
    static const Kernel& chosen = []() -> const Kernel& {
        const Kernel* first = &kScalarKernel;
        for (const Kernel* kernel : kernelTable()) {
            if (kernel->supported()) {
                first = kernel;
                break;
            }
        }
        if (kHasWholeBufferKernel && first->encodeWhole == nullptr) {
            onceChosen.scalarBelow.store(kBulkThreshold, std::memory_order_relaxed);
        }
        onceChosen.kernel.store(first, std::memory_order_release);
        return *first;
    }();
    return chosen;
}

}  // namespace base64
}  // namespace android
