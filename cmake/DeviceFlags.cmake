# SPDX-License-Identifier: Apache-2.0
# QUORVEL_DEVICE_FLAGS builds the library's own code as Soong builds it for a device: with
# exactly the flags in soong-device-flags.txt, sanitizers that trap included. Only the
# targets named to quorvel_use_device_flags() get them; the tests and GoogleTest keep this
# build's usual flags, since test code may wrap on purpose (std::mt19937 does).
option(QUORVEL_DEVICE_FLAGS "Compile the library's own sources with Soong's device flags" OFF)

# One flag a line; every other line is a comment.
file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/soong-device-flags.txt QUORVEL_DEVICE_FLAG_LIST REGEX "^-")
# Clang before 16 refuses -ftrivial-auto-var-init=zero unless an enabling flag comes with it,
# and Soong of that time passed the two together (Debian's Soong, of October 2020, does);
# clang 16 made the enabling flag needless, and later releases refuse it. So where the
# compiler is older than 16, it follows the zero-init flag, as those trees pass it.
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 16)
    list(FIND QUORVEL_DEVICE_FLAG_LIST -ftrivial-auto-var-init=zero _quorvel_zero_init)
    math(EXPR _quorvel_zero_init "${_quorvel_zero_init} + 1")
    list(INSERT QUORVEL_DEVICE_FLAG_LIST ${_quorvel_zero_init}
         -enable-trivial-auto-var-init-zero-knowing-it-will-be-removed-from-clang)
endif()

if(QUORVEL_DEVICE_FLAGS AND NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "QUORVEL_DEVICE_FLAGS needs clang, as Soong uses, not "
                        "${CMAKE_CXX_COMPILER_ID}")
endif()

# quorvel_use_device_flags(TARGET...): the library's own targets, each of which compiles
# with the device flags when QUORVEL_DEVICE_FLAGS is on.
function(quorvel_use_device_flags)
    if(NOT QUORVEL_DEVICE_FLAGS)
        return()
    endif()
    foreach(target IN LISTS ARGV)
        # After the build type's flags, so that the device's -O2 and -DNDEBUG hold.
        target_compile_options(${target} PRIVATE ${QUORVEL_DEVICE_FLAG_LIST})
    endforeach()
endfunction()
