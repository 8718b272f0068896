# SPDX-License-Identifier: Apache-2.0
# The AArch64 cross build with clang, the compiler that Soong uses, instead of g++; against
# the same Debian cross toolchain's libstdc++, C library and linker, which clang finds from
# the target alone (--sysroot would misplace the absolute paths in its libc.so script).
set(QUORVEL_CROSS_CLANG 19)
include(${CMAKE_CURRENT_LIST_DIR}/aarch64-linux-gnu.cmake)
