# SPDX-License-Identifier: Apache-2.0
# What every cross toolchain file here shares: Debian's cross toolchain for one GNU triple,
# its sysroot under /usr/<triple>, and the command that runs its programs on this host
# (CMAKE_CROSSCOMPILING_EMULATOR, unless the configuration names its own). There is no
# binfmt here, so the command is always named.
#
# The including file sets:
#   CMAKE_SYSTEM_PROCESSOR
#   QUORVEL_CROSS_TRIPLE      the GNU triple of Debian's cross packages
#   QUORVEL_CROSS_QEMU_CPU    the CPU model that qemu-user runs the programs on, when it runs
#                             them: the oldest core that the architecture's devices have,
#                             not qemu's default "max", which has every extension
#   QUORVEL_CROSS_RUNNER      optional: the command that runs a program built for the triple;
#                             by default qemu-user for CMAKE_SYSTEM_PROCESSOR on the sysroot
#   QUORVEL_CROSS_CLANG       optional: a clang major version to use instead of the cross
#                             g++, targeting the same triple and its GCC installation (the
#                             clang-* toolchain files set it, unless the configuration has)
#   QUORVEL_CROSS_COMPILE_OPTIONS
#                             optional: options that every compile for the target takes
set(CMAKE_SYSTEM_NAME Linux)

if(DEFINED QUORVEL_CROSS_CLANG)
    # clang finds Debian's cross GCC (its libstdc++, crt files and linker) and the C
    # library under /usr/<triple> from the target alone. It searches the host's
    # /usr/include after them; no cross build here includes a header that only the host
    # has (OpenSSL and Debian's Android libraries are for native builds only).
    set(CMAKE_C_COMPILER clang-${QUORVEL_CROSS_CLANG})
    set(CMAKE_CXX_COMPILER clang++-${QUORVEL_CROSS_CLANG})
    set(CMAKE_C_COMPILER_TARGET ${QUORVEL_CROSS_TRIPLE})
    set(CMAKE_CXX_COMPILER_TARGET ${QUORVEL_CROSS_TRIPLE})
    # The checks that configuring compiles read this file again: with the same compiler.
    list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES QUORVEL_CROSS_CLANG)
else()
    set(CMAKE_C_COMPILER ${QUORVEL_CROSS_TRIPLE}-gcc)
    set(CMAKE_CXX_COMPILER ${QUORVEL_CROSS_TRIPLE}-g++)
endif()

# As compile options rather than CMAKE_<LANG>_FLAGS_INIT, which a configuration that sets
# CMAKE_<LANG>_FLAGS itself (the sanitizer presets do) would lose.
add_compile_options(${QUORVEL_CROSS_COMPILE_OPTIONS})

set(CMAKE_FIND_ROOT_PATH /usr/${QUORVEL_CROSS_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

if(NOT DEFINED QUORVEL_CROSS_RUNNER)
    # LeakSanitizer aborts under qemu-user, so a program run there checks no leaks (the rest
    # of AddressSanitizer works). LSAN_OPTIONS is read after ASAN_OPTIONS and wins over it;
    # the programs of a build without AddressSanitizer ignore it.
    if(NOT DEFINED QUORVEL_CROSS_QEMU_CPU)
        message(FATAL_ERROR "${CMAKE_SYSTEM_PROCESSOR}: no QUORVEL_CROSS_QEMU_CPU for qemu-user")
    endif()
    set(QUORVEL_CROSS_RUNNER env LSAN_OPTIONS=detect_leaks=0
        qemu-${CMAKE_SYSTEM_PROCESSOR} -cpu ${QUORVEL_CROSS_QEMU_CPU}
        -L /usr/${QUORVEL_CROSS_TRIPLE})
endif()
if(NOT DEFINED CMAKE_CROSSCOMPILING_EMULATOR)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${QUORVEL_CROSS_RUNNER})
endif()
