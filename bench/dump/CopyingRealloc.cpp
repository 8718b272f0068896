// SPDX-License-Identifier: Apache-2.0
// An LD_PRELOAD realloc that always moves the block: a fresh malloc, a copy and a free, as
// device allocators do for large blocks. glibc instead grows large blocks in place with
// mremap, which hides the cost of code that reallocates on every append.
//   LD_PRELOAD=build/bench/bench/libcopying_realloc.so PROGRAM

#include <malloc.h>
#include <stdlib.h>
#include <string.h>

extern "C" void* realloc(void* old, size_t size) {
    if (old == nullptr) return malloc(size);
    if (size == 0) {
        free(old);
        return nullptr;
    }
    void* moved = malloc(size);
    if (moved == nullptr) return nullptr;
    const size_t kept = malloc_usable_size(old);
    memcpy(moved, old, kept < size ? kept : size);
    free(old);
    return moved;
}
