# SPDX-License-Identifier: Apache-2.0
# Cross build for 32-bit ARM, the secondary architecture of an arm64 device, with Debian's
# armhf toolchain (g++-arm-linux-gnueabihf: ARMv7-A, Thumb-2, hard-float calling
# convention); tests run under user-mode emulation (qemu-user).
#
# Debian's armhf baseline has VFPv3-D16 and no NEON, but the ARMv8-A cores that run an arm64
# device's 32-bit code all have NEON, and Soong's arch variants for them (armv7-a-neon,
# armv8-a) turn it on: so do these builds, for the codec's NEON kernel. -mfpu changes only the instructions
# that the compiler may use; the calling convention stays hard-float, as Debian's libraries
# are built.
set(CMAKE_SYSTEM_PROCESSOR arm)
set(QUORVEL_CROSS_TRIPLE arm-linux-gnueabihf)
set(QUORVEL_CROSS_COMPILE_OPTIONS -mfpu=neon)
# The Cortex-A7: ARMv7-A with NEON, nothing of ARMv8's AArch32 instructions, the least that
# the 32-bit code of these builds may meet.
set(QUORVEL_CROSS_QEMU_CPU cortex-a7)
include(${CMAKE_CURRENT_LIST_DIR}/LinuxGnuCross.cmake)
