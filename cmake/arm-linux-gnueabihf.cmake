# Cross build for 32-bit ARM, the secondary architecture of an arm64 device, with Debian's
# armhf toolchain (g++-arm-linux-gnueabihf: ARMv7-A, Thumb-2, hard-float calling
# convention); tests run under user-mode emulation (qemu-user).
set(CMAKE_SYSTEM_PROCESSOR arm)
set(QUORVEL_CROSS_TRIPLE arm-linux-gnueabihf)
set(QUORVEL_CROSS_RUNNER qemu-arm -L /usr/arm-linux-gnueabihf)
include(${CMAKE_CURRENT_LIST_DIR}/LinuxGnuCross.cmake)
