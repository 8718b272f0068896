# SPDX-License-Identifier: Apache-2.0
# The 32-bit ARM cross build with clang, the compiler that Soong uses, instead of g++;
# against the same Debian cross toolchain's libstdc++, C library and linker, which clang
# finds from the target alone (--sysroot would misplace the absolute paths in its libc.so
# script). Its default for this target is Debian's armhf baseline, ARMv7-A with VFPv3-D16;
# the included file adds NEON, as for g++.
# clang 19 unless the configuration names another major version (QUORVEL_CROSS_CLANG).
if(NOT QUORVEL_CROSS_CLANG)
    set(QUORVEL_CROSS_CLANG 19)
endif()
include(${CMAKE_CURRENT_LIST_DIR}/arm-linux-gnueabihf.cmake)
