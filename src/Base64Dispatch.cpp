// Chooses the kernel that the exports use.

#include "Base64Kernels.h"

namespace android {
namespace base64 {

std::vector<const Kernel*> supportedKernels() {
    std::vector<const Kernel*> kernels = {&scalarKernel()};
    for (const Kernel* kernel : {ssse3Kernel(), avx2Kernel(), neonKernel()}) {
        if (kernel != nullptr) kernels.push_back(kernel);
    }
    return kernels;
}

const Kernel& activeKernel() {
    static const Kernel& chosen = []() -> const Kernel& {
        for (const Kernel* kernel : {neonKernel(), avx2Kernel(), ssse3Kernel()}) {
            if (kernel != nullptr) return *kernel;
        }
        return scalarKernel();
    }();
    return chosen;
}

}  // namespace base64
}  // namespace android
