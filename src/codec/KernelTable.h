/*
 * The table of kernels: every kernel that this build has, fastest first. The dispatch takes
 * the first that the CPU runs; tests and benchmarks run each in turn, from the same table.
 */

#pragma once

#include <stddef.h>

#include <atomic>
#include <vector>

#include "codec/Kernel.h"

// NEON is part of AArch64 and of the ARMv8-A cores that run an arm64 device's 32-bit
// processes; a 32-bit ARM build has the NEON kernel wherever the compiler targets NEON
// (-mfpu=neon or the like, as Soong's arch variants for those cores give).
#if defined(__aarch64__) || (defined(__arm__) && defined(__ARM_NEON))
#define QUORVEL_HAS_NEON_KERNEL 1
#endif

namespace android {
namespace base64 {

// One row of the table: a kernel's name, and the kernel, or null where the CPU (or the
// operating system) lacks what it needs.
struct KernelRow {
    const char* name;
    const Kernel* (*ifSupported)();
};

// The rows, fastest first; the scalar kernel is the last and always supported.
struct KernelTable {
    const KernelRow* rows;
    size_t size;
    const KernelRow* begin() const { return rows; }
    const KernelRow* end() const { return rows + size; }
};
KernelTable kernelTable();

// The portable reference.
const Kernel& scalarKernel();

// Each vector kernel of this architecture, or null where the CPU lacks what it needs. Each
// source compiles on every architecture and holds code only for its own.
#if defined(__x86_64__)
// Does whole buffers (Kernel.h).
const Kernel* avx512VbmiKernel();
const Kernel* avx2Kernel();
const Kernel* ssse3Kernel();
#elif defined(QUORVEL_HAS_NEON_KERNEL)
const Kernel* neonKernel();
#endif

// The first supported kernel of the table, chosen once, at first use: the CPU's features do
// not change while the process runs.
const Kernel& activeKernel();

// The same choice once made, or null before the first use: a load with no call, so that an
// export's path to its kernel keeps no registers across one. Constant-initialised, so
// nothing runs at load time.
extern std::atomic<const Kernel*> activeKernelOnceChosen;

// Every supported kernel, in the table's order: for tests and benchmarks.
std::vector<const Kernel*> supportedKernels();

}  // namespace base64
}  // namespace android
