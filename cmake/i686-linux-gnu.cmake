# Cross build for 32-bit x86, the secondary architecture of an x86_64 device, with Debian's
# i686 toolchain (g++-i686-linux-gnu). An x86-64 CPU runs its programs natively, started
# through the sysroot's own dynamic loader so that they find the sysroot's libraries; no
# emulator is involved (qemu-i386 was seen to stall in a test that probes a FIFO).
set(CMAKE_SYSTEM_PROCESSOR i686)
set(QUORVEL_CROSS_TRIPLE i686-linux-gnu)
set(QUORVEL_CROSS_RUNNER /usr/i686-linux-gnu/lib/ld-linux.so.2 --library-path
    /usr/i686-linux-gnu/lib)
include(${CMAKE_CURRENT_LIST_DIR}/LinuxGnuCross.cmake)
