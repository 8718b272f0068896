// Chooses the kernel that the exports use.

#include "Base64Kernels.h"

#include <algorithm>

namespace android {
namespace base64 {
namespace {

// This architecture's vector kernels that this CPU can run, fastest first.
std::vector<const Kernel*> vectorKernels() {
#if defined(__x86_64__)
    std::vector<const Kernel*> kernels = {avx2Kernel(), ssse3Kernel()};
#elif defined(__aarch64__)
    std::vector<const Kernel*> kernels = {neonKernel()};
#else
    std::vector<const Kernel*> kernels;
#endif
    kernels.erase(std::remove(kernels.begin(), kernels.end(), nullptr), kernels.end());
    return kernels;
}

}  // namespace

std::vector<const Kernel*> supportedKernels() {
    std::vector<const Kernel*> kernels = vectorKernels();
    kernels.insert(kernels.begin(), &scalarKernel());
    return kernels;
}

const Kernel& activeKernel() {
    static const Kernel& chosen = []() -> const Kernel& {
        const std::vector<const Kernel*> kernels = vectorKernels();
        return kernels.empty() ? scalarKernel() : *kernels.front();
    }();
    return chosen;
}

}  // namespace base64
}  // namespace android
