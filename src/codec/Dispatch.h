// SPDX-License-Identifier: Apache-2.0
// The kernel that the exports use: for the bulk of a long input, or for every call where it
// does whole buffers.

#pragma once

#include <stddef.h>

#include <atomic>

#include "codec/Driver.h"
#include "codec/Kernel.h"

namespace android {
namespace base64 {

// The first supported kernel of the table (KernelTable.h), chosen once, at first use: the
// CPU's features do not change while the process runs.
const Kernel& activeKernel();

// The choice once made, as the exports read it without a call. Constant-initialised, so
// nothing runs at load time; activeKernel() sets both fields once, as it chooses, the cutoff
// first. One line of the cache holds both.
struct alignas(2 * sizeof(size_t)) OnceChosen {
    // Below this many bytes or characters an export leaves the call to the scalar loops
    // without reading |kernel|. It is derived from the choice: kWholeBufferFrom where the
    // chosen kernel does whole buffers, kBulkThreshold where it does not, and
    // kWholeBufferFrom before the choice, so that the first call that may need the kernel
    // reaches the chooser. Only a build with a kernel that does whole buffers reads it (see
    // scalarBelow()): elsewhere the cutoff is kBulkThreshold, always.
    std::atomic<size_t> scalarBelow;

    // The chosen kernel, or null before the first use, which sends the call through
    // activeKernel().
    std::atomic<const Kernel*> kernel;
};
// Hidden in its declaration too, which -fvisibility=hidden does not reach: the exports then
// read it where it lies, not through the table of global offsets.
extern OnceChosen onceChosen __attribute__((visibility("hidden")));

// The exports' first test: a call under this length goes to the scalar loops. Each value it
// may read gives the same results, the scalar loops' results being the kernels': a reader
// that sees the cutoff before its change, or after it while |kernel| is still null, takes a
// slower path to the same bytes, so a relaxed load is enough.
inline size_t scalarBelow() {
    if (!kHasWholeBufferKernel) return kBulkThreshold;
    return onceChosen.scalarBelow.load(std::memory_order_relaxed);
}

}  // namespace base64
}  // namespace android
