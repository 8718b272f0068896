// SPDX-License-Identifier: Apache-2.0
// That the test programs of this configuration run on Scudo with its checks on: it serves
// the process's allocations, in the dump sandbox too, and it aborts on a block released by
// another family of functions than allocated it, which it checks only when told to.

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <new>
#include <string>

namespace {

std::string libraryOf(const void* function) {
    Dl_info info{};
    if (dladdr(function, &info) == 0 || info.dli_fname == nullptr) return "(none)";
    return info.dli_fname;
}

TEST(ScudoAllocator, ServesMallocAndNew) {
    EXPECT_NE(libraryOf(reinterpret_cast<const void*>(&malloc)).find("scudo"), std::string::npos)
            << libraryOf(reinterpret_cast<const void*>(&malloc));
    void* (*allocate)(size_t) = &operator new;
    EXPECT_NE(libraryOf(reinterpret_cast<const void*>(allocate)).find("scudo"), std::string::npos)
            << libraryOf(reinterpret_cast<const void*>(allocate));
}

// Through pointers the compiler cannot see through, so that it neither warns about the
// mismatch nor drops the pair.
void* (*volatile gAllocateArray)(size_t) = &operator new[];
void (*volatile gRelease)(void*) noexcept = &operator delete;

TEST(ScudoAllocatorDeathTest, AbortsOnDeleteOfAnArray) {
    EXPECT_DEATH(gRelease(gAllocateArray(16)), "allocation type mismatch");
}

}  // namespace
