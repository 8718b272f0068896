// Chooses the kernel that the exports use.

#include "Base64Kernels.h"

namespace android {
namespace base64 {
namespace {

// This architecture's vector kernels that this CPU can run, fastest first.
std::vector<const Kernel*> vectorKernels() {
    std::vector<const Kernel*> kernels;
    const auto add = [&kernels](const Kernel* kernel) {
        if (kernel != nullptr) kernels.push_back(kernel);
    };
#if defined(__x86_64__)
    add(avx2Kernel());
    add(ssse3Kernel());
#elif defined(__aarch64__)
    add(neonKernel());
#endif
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
