# SPDX-License-Identifier: Apache-2.0
# The AArch64 cross build with clang, the compiler that Soong uses, instead of g++; against
# the same Debian cross toolchain's libstdc++, C library and linker, which clang finds from
# the target alone (--sysroot would misplace the absolute paths in its libc.so script).
# clang 19 unless the configuration names another major version (QUORVEL_CROSS_CLANG).
if(NOT QUORVEL_CROSS_CLANG)
    set(QUORVEL_CROSS_CLANG 19)
endif()
include(${CMAKE_CURRENT_LIST_DIR}/aarch64-linux-gnu.cmake)
