// SPDX-License-Identifier: Apache-2.0
#include "FailingAllocator.h"

#include <dlfcn.h>
#include <errno.h>
#include <stddef.h>
#include <string.h>

#include <new>

namespace {

// Plain thread-local values: their storage is static and needs no allocation.
thread_local bool tArmed = false;
thread_local bool tFailed = false;
thread_local size_t tSeen = 0;
// One-based: tSeen is raised before it is compared, so 0 never matches and the run only counts.
thread_local size_t tFailAt = 0;
// The caller's buffer, written at the moment of failure, so it must stay valid until disarm().
thread_local char* tFailedIn = nullptr;
thread_local size_t tFailedInSize = 0;
thread_local size_t tBytes = 0;
thread_local size_t tLargest = 0;
thread_local failing_allocator::Failure tFailure;

enum class Kind : bool { kOther, kArrayNew };

// |caller| is the return address into the code that asked for |size| bytes.
bool failThisOne(const void* caller, size_t size, Kind kind = Kind::kOther) {
    // One failure per arm(): later requests pass and are not counted, so the code's recovery path
    // can allocate.
    if (!tArmed || tFailed) return false;
    ++tSeen;
    tBytes += size;
    if (size > tLargest) tLargest = size;
    tFailed = tSeen == tFailAt;
    if (tFailed) tFailure = {size, kind == Kind::kArrayNew};
    if (tFailed && tFailedIn != nullptr && tFailedInSize != 0) {
        Dl_info info;
        const char* name = dladdr(caller, &info) != 0 && info.dli_fname ? info.dli_fname : "?";
        strncpy(tFailedIn, name, tFailedInSize - 1);
        // strncpy() adds no terminator when the path fills the space it is given.
        tFailedIn[tFailedInSize - 1] = '\0';
    }
    return tFailed;
}

using Malloc = void* (*)(size_t);
using Calloc = void* (*)(size_t, size_t);
using Realloc = void* (*)(void*, size_t);
using Free = void (*)(void*);

// dlsym() may allocate while it looks the allocator up: that is served from here, and never
// released.
alignas(alignof(max_align_t)) char gBootstrap[16 << 10];
size_t gBootstrapUsed = 0;
bool gResolving = false;

void* bootstrapAllocate(size_t size) {
    // Rounds up so that the next block stays aligned: with an alignment of 16, 20 bytes take 35 /
    // 16 * 16 = 32.
    const size_t aligned =
            (size + alignof(max_align_t) - 1) / alignof(max_align_t) * alignof(max_align_t);
    if (aligned > sizeof(gBootstrap) - gBootstrapUsed) return nullptr;
    void* block = gBootstrap + gBootstrapUsed;
    gBootstrapUsed += aligned;
    return block;
}

// The address is all that marks a bootstrap block. realloc() and free() ask here first, because
// the C library's allocator never handed these blocks out.
bool isBootstrap(const void* block) {
    return block >= gBootstrap && block < gBootstrap + sizeof(gBootstrap);
}

struct Underneath {
    Malloc malloc;
    Calloc calloc;
    Realloc realloc;
    Free free;
};

// The C library's definition of |name|, which this executable's interposes. RTLD_NEXT is
// glibc's ((void *) -1l), which clang-tidy 13 reports where it is used.
void* nextDefinition(const char* name) {
    return dlsym(RTLD_NEXT, name);  // NOLINT(performance-no-int-to-ptr)
}

// Null while the lookup runs.
const Underneath* underneath() {
    static Underneath functions;
    static bool resolved = false;
    if (resolved) return &functions;
    // Reached when dlsym() itself allocates: null sends that request to the bootstrap buffer
    // instead of into a second lookup without end.
    if (gResolving) return nullptr;
    gResolving = true;
    functions.malloc = reinterpret_cast<Malloc>(nextDefinition("malloc"));
    functions.calloc = reinterpret_cast<Calloc>(nextDefinition("calloc"));
    functions.realloc = reinterpret_cast<Realloc>(nextDefinition("realloc"));
    functions.free = reinterpret_cast<Free>(nextDefinition("free"));
    gResolving = false;
    resolved = true;
    return &functions;
}

}  // namespace

namespace failing_allocator {

void arm(size_t n, char* failedIn, size_t size) {
    underneath();
    tFailedIn = failedIn;
    tFailedInSize = size;
    tSeen = 0;
    tBytes = 0;
    tLargest = 0;
    tFailure = {};
    tFailAt = n;
    tFailed = false;
    // Armed for the calling thread alone: requests from other threads are neither counted nor
    // failed.
    tArmed = true;
}

// False means that fewer than n requests came, or that n was 0. The counts and failure() stay
// readable until the next arm().
bool disarm() {
    tArmed = false;
    return tFailed;
}

// Includes the failed request: of ten requests, arm(3) leaves 3 here and arm(0) leaves 10.
size_t counted() {
    return tSeen;
}

// The sum of the sizes asked for, not of memory in use: free() subtracts nothing, and realloc()
// adds its whole new size.
size_t countedBytes() {
    return tBytes;
}

size_t largestCounted() {
    return tLargest;
}

Failure failure() {
    return tFailure;
}

}  // namespace failing_allocator

namespace {

void* allocateFor(const void* caller, size_t size, Kind kind = Kind::kOther) {
    const Underneath* real = underneath();
    // Tested before failThisOne(), so the lookup's own allocations are never counted or failed.
    if (real == nullptr) return bootstrapAllocate(size);
    if (failThisOne(caller, size, kind)) {
        errno = ENOMEM;
        return nullptr;
    }
    return real->malloc(size);
}

}  // namespace

extern "C" void* malloc(size_t size) {
    // The return address has to be taken in the exported function: taken in a helper, it would
    // point into this file and not at the code that asked.
    return allocateFor(__builtin_return_address(0), size);
}

extern "C" void* calloc(size_t count, size_t size) {
    const Underneath* real = underneath();
    if (real == nullptr) {
        // The bootstrap block is zero and never reused.
        return size != 0 && count > sizeof(gBootstrap) / size ? nullptr
                                                              : bootstrapAllocate(count * size);
    }
    if (failThisOne(__builtin_return_address(0), count * size)) {
        errno = ENOMEM;
        return nullptr;
    }
    return real->calloc(count, size);
}

extern "C" void* realloc(void* block, size_t size) {
    const Underneath* real = underneath();
    // A null result leaves the old block valid and still the caller's, as realloc() promises.
    if (real == nullptr || isBootstrap(block)) return nullptr;
    if (failThisOne(__builtin_return_address(0), size)) {
        errno = ENOMEM;
        return nullptr;
    }
    return real->realloc(block, size);
}

extern "C" void free(void* block) {
    if (block == nullptr || isBootstrap(block)) return;
    underneath()->free(block);
}

// operator new on malloc, so that one count covers both; delete on free to match it.
namespace {

// Zero bytes become one, since malloc(0) may return null, which would be taken here for a failure.
void* newFor(const void* caller, size_t size, Kind kind) {
    void* block = allocateFor(caller, size != 0 ? size : 1, kind);
    // If throwing allocates, that request passes, as tFailed is already set.
    if (block == nullptr) throw std::bad_alloc();
    return block;
}

}  // namespace

void* operator new(size_t size) {
    return newFor(__builtin_return_address(0), size, Kind::kOther);
}
void* operator new[](size_t size) {
    return newFor(__builtin_return_address(0), size, Kind::kArrayNew);
}
// Goes to allocateFor() and not newFor(): this form reports failure by null and must not throw.
void* operator new(size_t size, const std::nothrow_t&) noexcept {
    return allocateFor(__builtin_return_address(0), size != 0 ? size : 1);
}
void* operator new[](size_t size, const std::nothrow_t&) noexcept {
    return allocateFor(__builtin_return_address(0), size != 0 ? size : 1, Kind::kArrayNew);
}
void operator delete(void* block) noexcept {
    free(block);
}
void operator delete[](void* block) noexcept {
    free(block);
}
void operator delete(void* block, size_t) noexcept {
    free(block);
}
void operator delete[](void* block, size_t) noexcept {
    free(block);
}
// Called by the language when a constructor throws inside a new (std::nothrow) expression.
void operator delete(void* block, const std::nothrow_t&) noexcept {
    free(block);
}
void operator delete[](void* block, const std::nothrow_t&) noexcept {
    free(block);
}
