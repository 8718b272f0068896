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
        for (const Kernel* kernel : kernelTable()) {
            if (kernel->supported()) return *kernel;
        }
        return kScalarKernel;
    }();
    activeKernelOnceChosen.store(&chosen, std::memory_order_release);
    return chosen;
}

}  // namespace base64
}  // namespace android
