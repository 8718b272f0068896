# SPDX-License-Identifier: Apache-2.0
# Cross build for the device architecture with Debian's AArch64 toolchain
# (g++-aarch64-linux-gnu); tests run under user-mode emulation (qemu-user).
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(QUORVEL_CROSS_TRIPLE aarch64-linux-gnu)
# The Cortex-A53, the oldest and smallest ARMv8-A core of arm64 devices: ARMv8.0-A, no
# extension beyond it.
set(QUORVEL_CROSS_QEMU_CPU cortex-a53)
# x18 is reserved on Android's AArch64 targets, for the shadow call stack: clang leaves it
# alone by default for aarch64-linux-android, and -ffixed-x18 does the same here, so that no
# compiled code uses it. tests/checks/check-x18.sh holds the assembly in src/ and the built
# library to it.
list(APPEND QUORVEL_CROSS_COMPILE_OPTIONS -ffixed-x18)
include(${CMAKE_CURRENT_LIST_DIR}/LinuxGnuCross.cmake)
