/*
 * The codec's kernels: interchangeable implementations of the bulk of the work, behind one
 * dispatch. Each kernel encodes and decodes whole groups from the start of a buffer and
 * stops where it no longer can; the portable scalar code does the rest, and every kernel
 * must produce exactly what the scalar kernel produces, byte for byte.
 *
 * The exports use activeKernel() through the driver (Driver.h); tests and benchmarks
 * reach every kernel through supportedKernels().
 */

#pragma once

#include <stddef.h>

#include <vector>

namespace android {
namespace base64 {

struct Kernel {
    const char* name;

    // Encodes whole 3-byte groups of the |length| bytes at |in|, from the first on, into 4
    // characters each at |out|, while it can without reading past in + length. Returns how
    // many bytes it encoded, a multiple of 3.
    size_t (*encode)(const unsigned char* in, size_t length, char* out);

    // Decodes whole 4-character groups, from the first of the |groups| at |in| on, into 3
    // bytes each at |out|, which has room for 3 * groups + 1 bytes. Characters outside the
    // alphabet, the pad among them, are worth 0. Returns how many groups it decoded.
    size_t (*decode)(const char* in, size_t groups, unsigned char* out);
};

// The portable reference; always available.
const Kernel& scalarKernel();

// Every kernel that this build has and this CPU can run, the scalar one first.
std::vector<const Kernel*> supportedKernels();

// NEON is part of AArch64 and of the ARMv8-A cores that run an arm64 device's 32-bit
// processes; a 32-bit ARM build has the NEON kernel wherever the compiler targets NEON
// (-mfpu=neon or the like, as Soong's arch variants for those cores give).
#if defined(__aarch64__) || (defined(__arm__) && defined(__ARM_NEON))
#define QUORVEL_HAS_NEON_KERNEL 1
#endif

// The vector kernels of this architecture, or null where the CPU lacks what they need.
// Each source compiles on every architecture and holds code only for its own.
#if defined(__x86_64__)
const Kernel* ssse3Kernel();
const Kernel* avx2Kernel();
#elif defined(QUORVEL_HAS_NEON_KERNEL)
const Kernel* neonKernel();
#endif

// The fastest of them, chosen once, at first use. The CPU's features do not change while
// the process runs.
const Kernel& activeKernel();

// Below this many bytes (encoding) or characters (decoding) a vector kernel would do one or
// two steps at most, too few to be worth consulting the dispatch: the driver's scalar loops
// do it all. The results are the same either way.
inline constexpr size_t kBulkThreshold = 48;

}  // namespace base64
}  // namespace android
