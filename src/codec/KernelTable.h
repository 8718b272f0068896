// SPDX-License-Identifier: Apache-2.0
/*
 * The table of kernels: every kernel that this build has, fastest first, the scalar kernel
 * last. The dispatch (Dispatch.h) takes the first that the CPU runs; the tests, the fuzzers
 * and the benchmarks run each in turn, from the same table.
 */

#pragma once

#include <stddef.h>

#include "codec/Kernel.h"

namespace android {
namespace base64 {

// The rows, fastest first; the scalar kernel is the last and always supported. A row whose
// kernel this CPU cannot run is still listed: ask the kernel's supported().
struct KernelTable {
    const Kernel* const* rows;
    size_t size;
    const Kernel* const* begin() const { return rows; }
    const Kernel* const* end() const { return rows + size; }
};
KernelTable kernelTable();

}  // namespace base64
}  // namespace android
