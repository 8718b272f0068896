# SPDX-License-Identifier: Apache-2.0
# The allocator that the test programs run on: the C library's, or with
# QUORVEL_TEST_ALLOCATOR=scudo LLVM's standalone Scudo, the allocator of Android devices,
# preloaded with the checks it has on a device and more: a block released by another family
# of functions than allocated it (free, delete, delete[]) or with another size than it has
# aborts, and a new block is filled with a pattern rather than zeroes, so that a read of what
# was never written shows. It goes into the command that runs every test program
# (CMAKE_CROSSCOMPILING_EMULATOR, inside the dump sandbox), so that the programs alone run on
# it, not ctest, cmake or bubblewrap. Host builds without a sanitizer, which brings its own.
set(QUORVEL_TEST_ALLOCATOR "" CACHE STRING
    "The allocator the test programs run on: empty for the C library's, or scudo (LLVM's \
standalone Scudo, preloaded with its mismatch checks and pattern fill)")
set_property(CACHE QUORVEL_TEST_ALLOCATOR PROPERTY STRINGS "" scudo)
set(QUORVEL_SCUDO_OPTIONS
    dealloc_type_mismatch=1:delete_size_mismatch=1:zero_contents=0:pattern_fill_contents=1)

if(QUORVEL_TEST_ALLOCATOR STREQUAL "scudo")
    if(CMAKE_CROSSCOMPILING OR QUORVEL_SANITIZE OR QUORVEL_BUILD_FUZZERS)
        message(FATAL_ERROR "QUORVEL_TEST_ALLOCATOR=scudo is for host builds without a sanitizer")
    endif()
    file(GLOB _quorvel_scudo_candidates
         /usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.scudo_standalone-x86_64.so)
    find_file(QUORVEL_SCUDO_RUNTIME libclang_rt.scudo_standalone-x86_64.so
              PATHS /usr/lib/llvm-19/lib/clang/19/lib/linux ${_quorvel_scudo_candidates}
              NO_DEFAULT_PATH)
    if(NOT QUORVEL_SCUDO_RUNTIME OR NOT CMAKE_SYSTEM_PROCESSOR STREQUAL "x86_64")
        message(FATAL_ERROR "QUORVEL_TEST_ALLOCATOR=scudo needs an x86-64 host and "
                            "libclang_rt.scudo_standalone-x86_64.so (libclang-rt-19-dev)")
    endif()
    message(STATUS "Test programs run on Scudo: ${QUORVEL_SCUDO_RUNTIME}")
    list(APPEND CMAKE_CROSSCOMPILING_EMULATOR env LD_PRELOAD=${QUORVEL_SCUDO_RUNTIME}
         SCUDO_OPTIONS=${QUORVEL_SCUDO_OPTIONS})
elseif(NOT QUORVEL_TEST_ALLOCATOR STREQUAL "")
    message(FATAL_ERROR "QUORVEL_TEST_ALLOCATOR must be empty or scudo, not "
                        "'${QUORVEL_TEST_ALLOCATOR}'")
endif()
