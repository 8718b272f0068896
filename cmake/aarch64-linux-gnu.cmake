# SPDX-License-Identifier: Apache-2.0
# Cross build for the device architecture with Debian's AArch64 toolchain
# (g++-aarch64-linux-gnu); tests run under user-mode emulation (qemu-user).
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(QUORVEL_CROSS_TRIPLE aarch64-linux-gnu)
# The Cortex-A53, the oldest and smallest ARMv8-A core of arm64 devices: ARMv8.0-A, no
# extension beyond it.
set(QUORVEL_CROSS_QEMU_CPU cortex-a53)
include(${CMAKE_CURRENT_LIST_DIR}/LinuxGnuCross.cmake)
