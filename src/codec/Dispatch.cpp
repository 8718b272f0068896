// The choice of the kernel that the exports use.

#include "codec/Dispatch.h"

#include "codec/KernelTable.h"
#include "codec/ScalarKernel.h"

namespace android {
namespace base64 {

std::atomic<const Kernel*> activeKernelOnceChosen{nullptr};

// It allocates nothing, so that the first call of an export cannot fail on memory.
const Kernel& activeKernel() {
    static const Kernel& chosen = []() -> const Kernel& {
        const Kernel* first = &kScalarKernel;
        for (const Kernel* kernel : kernelTable()) {
            if (kernel->supported()) {
                first = kernel;
                break;
            }
        }
        activeKernelOnceChosen.store(first, std::memory_order_release);
        return *first;
    }();
    return chosen;
}

}  // namespace base64
}  // namespace android
