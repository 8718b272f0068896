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
// The kernel that the exports call before the choice: its calls make the choice, then pass
// themselves on to the chosen kernel. It is no row of the table.
extern const Kernel kChooser __attribute__((visibility("hidden")));

// The kernel that the exports call: the chooser until the first call made the choice, then
// the chosen kernel. Constant-initialised, so nothing runs at load time; hidden in its
// declaration too, which -fvisibility=hidden does not reach, so that the exports read it
// where it lies, not through the table of global offsets.
extern std::atomic<const Kernel*> chosen __attribute__((visibility("hidden")));

// Takes the first supported kernel of the table (KernelTable.h) and publishes it.
const Kernel& choose();
}  // namespace dispatch

// The kernel for the exports' next call, without a test or a call of its own: the CPU's
// features do not change while the process runs. No lock: first calls that race each choose
// the same kernel and store the same pointer.
inline const Kernel& kernelForCall() {
    return *dispatch::chosen.load(std::memory_order_acquire);
}

// The first supported kernel of the table, chosen here if no call has chosen it yet.
inline const Kernel& chosenKernel() {
    const Kernel& kernel = kernelForCall();
    return &kernel != &dispatch::kChooser ? kernel : dispatch::choose();
}

}  // namespace base64
}  // namespace android
