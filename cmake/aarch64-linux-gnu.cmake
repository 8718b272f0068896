# Cross build for the device architecture with Debian's AArch64 toolchain
# (g++-aarch64-linux-gnu); tests run under user-mode emulation (qemu-user).
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(QUORVEL_CROSS_TRIPLE aarch64-linux-gnu)
include(${CMAKE_CURRENT_LIST_DIR}/LinuxGnuCross.cmake)
