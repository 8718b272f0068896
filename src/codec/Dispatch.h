// SPDX-License-Identifier: Apache-2.0
// The kernel that the exports use, and the length below which they use none.

#pragma once

#include <stddef.h>

#include <atomic>

#include "codec/Kernel.h"

namespace android {
namespace base64 {

// Below this many bytes (encoding) or characters (decoding) the exports go to the scalar loops
// without reading the choice. On x86-64 every kernel beats them from here on, the AVX-512
// VBMI kernel with one masked step, the others with steps of 12 and 24 bytes; the ARM
// kernels' steps take 48 bytes, and below that would only add their call.
#if defined(__x86_64__)
inline constexpr size_t kScalarBelow = 16;
#else
inline constexpr size_t kScalarBelow = 48;
#endif

namespace dispatch {
// The choice once made, or null before the first call that needs it. Constant-initialised,
// so nothing runs at load time; hidden in its declaration too, which -fvisibility=hidden does
// not reach, so that the exports read it where it lies, not through the table of global
// offsets.
extern std::atomic<const Kernel*> chosen __attribute__((visibility("hidden")));

// Takes the first supported kernel of the table (KernelTable.h) and publishes it.
const Kernel& choose();
}  // namespace dispatch

// The first supported kernel of the table, chosen at the first call that needs it: the CPU's
// features do not change while the process runs. No lock: first calls that race each choose
// the same kernel and store the same pointer.
inline const Kernel& chosenKernel() {
    const Kernel* kernel = dispatch::chosen.load(std::memory_order_acquire);
    return kernel != nullptr ? *kernel : dispatch::choose();
}

}  // namespace base64
}  // namespace android
