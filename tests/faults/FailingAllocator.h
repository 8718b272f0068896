// SPDX-License-Identifier: Apache-2.0
// Fails one chosen allocation. Linking FailingAllocator.cpp into a test defines malloc,
// calloc, realloc, free and the replaceable operator new and delete in the executable, which
// interposes them for every library that it loads (the platform's too), and forwards to the
// allocator underneath (the C library's, or a sanitizer's).

#pragma once

#include <stddef.h>

namespace failing_allocator {

// From now on, counts this thread's allocations and fails the |n|th one (1 for the first);
// with |n| 0, none.
// When it fails, the file name of the object that asked for it (a library's path, or the
// executable's) is written to |failedIn|, which holds |size| bytes: memory that a parent
// process may share, to learn where a child that crashed had its allocation fail.
void arm(size_t n, char* failedIn = nullptr, size_t size = 0);

// Stops counting. Returns whether the |n|th allocation came, and so failed.
bool disarm();

// The allocations counted between the last arm() and disarm(), the failed one included.
size_t counted();

// What was asked for between the last arm() and disarm(), the failed allocation included:
// the bytes of all allocations together, and of the largest one.
size_t countedBytes();
size_t largestCounted();

// The failed allocation, after disarm(): its size, and whether it was an array new (as the
// library's own buffers are), rather than malloc(), realloc() or a single object's new.
struct Failure {
    size_t size;
    bool arrayNew;
};
Failure failure();

}  // namespace failing_allocator
