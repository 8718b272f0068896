// The choice of the kernel that the exports use.

#include "codec/Dispatch.h"

#include "codec/KernelTable.h"
#include "codec/ScalarKernel.h"

namespace android {
namespace base64 {

// It allocates nothing, so that the first call of an export cannot fail on memory.
const Kernel& activeKernel() {
    static const Kernel& chosen = []() -> const Kernel& {
        for (const Kernel* kernel : kernelTable()) {
            if (kernel->supported()) return *kernel;
        }
        return kScalarKernel;
    }();
    return chosen;
}

}  // namespace base64
}  // namespace android
