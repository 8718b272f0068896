// Chooses the kernel that the exports use.

#include "codec/Kernel.h"

namespace android {
namespace base64 {
namespace {

// The fastest vector kernel of this architecture that this CPU can run, or null. It
// allocates nothing, so that the first call of an export cannot fail on memory.
const Kernel* fastestVectorKernel() {
#if defined(__x86_64__)
    if (const Kernel* kernel = avx2Kernel()) return kernel;
    return ssse3Kernel();
#elif defined(QUORVEL_HAS_NEON_KERNEL)
    return neonKernel();
#else
    return nullptr;
#endif
}

}  // namespace

std::vector<const Kernel*> supportedKernels() {
    std::vector<const Kernel*> kernels = {&scalarKernel()};
#if defined(__x86_64__)
    for (const Kernel* kernel : {avx2Kernel(), ssse3Kernel()}) {
        if (kernel != nullptr) kernels.push_back(kernel);
    }
#elif defined(QUORVEL_HAS_NEON_KERNEL)
    kernels.push_back(neonKernel());
#endif
    return kernels;
}

const Kernel& activeKernel() {
    static const Kernel& chosen = []() -> const Kernel& {
        const Kernel* fastest = fastestVectorKernel();
        return fastest != nullptr ? *fastest : scalarKernel();
    }();
    return chosen;
}

}  // namespace base64
}  // namespace android
