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

# On 32-bit ARM, clang 13 compiles the trapping check of a signed 64-bit multiply into a call
# of compiler-rt's __mulodi4, which a device links from the compiler-rt builtins that Soong
# gives every module, and which Debian's libgcc lacks; clang 19 expands the check inline.
# There the shared library links a stand-in (platform/Mulodi4.cpp), hidden, as the device's
# builtins are, and taken from its archive only where a call needs it.
set(QUORVEL_DEVICE_BUILTINS_STAND_IN OFF)
if(QUORVEL_DEVICE_FLAGS AND CMAKE_SYSTEM_PROCESSOR STREQUAL "arm"
   AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 19)
    set(QUORVEL_DEVICE_BUILTINS_STAND_IN ON)
endif()

# quorvel_use_device_flags(TARGET...): the library's own targets, each of which compiles
# with the device flags when QUORVEL_DEVICE_FLAGS is on.
function(quorvel_use_device_flags)
    if(NOT QUORVEL_DEVICE_FLAGS)
        return()
    endif()
    if(QUORVEL_DEVICE_BUILTINS_STAND_IN AND NOT TARGET quorvel_device_builtins)
        add_library(quorvel_device_builtins STATIC ${PROJECT_SOURCE_DIR}/platform/Mulodi4.cpp)
        set_target_properties(quorvel_device_builtins PROPERTIES POSITION_INDEPENDENT_CODE ON)
        target_compile_options(quorvel_device_builtins PRIVATE -fno-sanitize=all)
        quorvel_set_warnings(quorvel_device_builtins)
    endif()
    foreach(target IN LISTS ARGV)
        # After the build type's flags, so that the device's -O2 and -DNDEBUG hold.
        target_compile_options(${target} PRIVATE ${QUORVEL_DEVICE_FLAG_LIST})
        get_target_property(type ${target} TYPE)
        if(QUORVEL_DEVICE_BUILTINS_STAND_IN AND type STREQUAL "SHARED_LIBRARY")
            target_link_libraries(${target} PRIVATE quorvel_device_builtins)
        endif()
    endforeach()
endfunction()
