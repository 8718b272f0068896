// The table of kernels and the choice of the one that the exports use.

#include "codec/KernelTable.h"

namespace android {
namespace base64 {
namespace {

const Kernel* scalarIfSupported() {
    return &scalarKernel();
}

// Fastest first. Adding a kernel is one row here, where its architecture's rows stand.
constexpr KernelRow kRows[] = {
#if defined(__x86_64__)
        {"avx512vbmi", avx512VbmiKernel},
        {"avx2", avx2Kernel},
        {"ssse3", ssse3Kernel},
#elif defined(QUORVEL_HAS_NEON_KERNEL)
        {"neon", neonKernel},
#endif
        {"scalar", scalarIfSupported},
};

}  // namespace

KernelTable kernelTable() {
    return {kRows, sizeof(kRows) / sizeof(kRows[0])};
}

std::atomic<const Kernel*> activeKernelOnceChosen{nullptr};

// It allocates nothing, so that the first call of an export cannot fail on memory.
const Kernel& activeKernel() {
    static const Kernel& chosen = []() -> const Kernel& {
        for (const KernelRow& row : kRows) {
            if (const Kernel* kernel = row.ifSupported()) return *kernel;
        }
        return scalarKernel();
    }();
    activeKernelOnceChosen.store(&chosen, std::memory_order_release);
    return chosen;
}

std::vector<const Kernel*> supportedKernels() {
    std::vector<const Kernel*> kernels;
    for (const KernelRow& row : kRows) {
        if (const Kernel* kernel = row.ifSupported()) kernels.push_back(kernel);
    }
    return kernels;
}

}  // namespace base64
}  // namespace android
