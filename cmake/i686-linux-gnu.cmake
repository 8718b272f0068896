# SPDX-License-Identifier: Apache-2.0
# Cross build for 32-bit x86, the secondary architecture of an x86_64 device, with Debian's
# i686 toolchain (g++-i686-linux-gnu). An x86-64 CPU runs its programs natively, started
# through the sysroot's own dynamic loader so that they find the sysroot's libraries; no
# emulator is involved (qemu-i386 was seen to stall in a test that probes a FIFO).
set(CMAKE_SYSTEM_PROCESSOR i686)
set(QUORVEL_CROSS_TRIPLE i686-linux-gnu)
set(QUORVEL_CROSS_RUNNER /usr/i686-linux-gnu/lib/ld-linux.so.2 --library-path
    /usr/i686-linux-gnu/lib)
# Some virtual machines' kernels run no 32-bit x86 program ("Exec format error"), and there
# qemu-i386 7.2 stalls as a program starts its first thread, so nothing can run the tests: the
# configuration then builds them, runs the checks that need no i686 program, and says what it
# did not run (TestFramework.cmake).
execute_process(COMMAND /usr/i686-linux-gnu/lib/ld-linux.so.2 --version
                RESULT_VARIABLE _runs OUTPUT_QUIET ERROR_QUIET)
if(NOT _runs EQUAL 0)
    set(QUORVEL_TESTS_NOT_RUN "this machine's kernel runs no 32-bit x86 program")
endif()
include(${CMAKE_CURRENT_LIST_DIR}/LinuxGnuCross.cmake)
