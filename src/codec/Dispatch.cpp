// SPDX-License-Identifier: Apache-2.0
// The choice of the kernel that the exports use.

#include "codec/Dispatch.h"

#include "codec/KernelTable.h"
#include "codec/ScalarKernel.h"

namespace android {
namespace base64 {
namespace dispatch {

namespace {

// The chooser's calls: the choice, then the same call on the chosen kernel.
// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): the kernels' call (Kernel.h).
size_t encodeFirst(const unsigned char* in, char* out, size_t length, size_t textLength) {
    return choose().encode(in, out, length, textLength);
}

// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): the kernels' call (Kernel.h).
size_t decodeFirst(const char* in, unsigned char* out, size_t length, size_t decoded) {
    return choose().decode(in, out, length, decoded);
}

}  // namespace

constexpr Kernel kChooser = {"chooser", everyCpu, encodeFirst, decodeFirst, 1, 1};

std::atomic<const Kernel*> chosen{&kChooser};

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
