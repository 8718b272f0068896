# SPDX-License-Identifier: Apache-2.0
# GoogleTest and the function that adds a suite of it, for tests/ and what else registers
# GoogleTest suites.
#
# GoogleTest: the installed package where it fits the target, else built from the sources
# Debian ships (googletest) with this build's compiler and flags. A cross build has no
# package for its target; ThreadSanitizer needs every part of the program instrumented, so
# its preset picks the sources. AddressSanitizer and UBSan work with the prebuilt library.
set(QUORVEL_GTEST auto CACHE STRING
    "Where GoogleTest comes from: package (find_package), sources (/usr/src/googletest), or \
auto (the package on a native build if it is installed, else the sources)")
set_property(CACHE QUORVEL_GTEST PROPERTY STRINGS auto package sources)
if(NOT QUORVEL_GTEST MATCHES "^(auto|package|sources)$")
    message(FATAL_ERROR "QUORVEL_GTEST must be auto, package or sources, not '${QUORVEL_GTEST}'")
endif()
if(QUORVEL_GTEST STREQUAL "package")
    find_package(GTest CONFIG REQUIRED)
elseif(QUORVEL_GTEST STREQUAL "auto" AND NOT CMAKE_CROSSCOMPILING)
    find_package(GTest CONFIG)
endif()
if(GTest_FOUND)
    message(STATUS "GoogleTest: package ${GTest_DIR}")
else()
    message(STATUS "GoogleTest: sources in /usr/src/googletest")
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
    add_subdirectory(/usr/src/googletest ${PROJECT_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
    # GoogleTest's own code is built for a quick build, not for debugging it: -O1 without
    # debug information. It stays out of AddressSanitizer and UBSan, which check the code
    # under test, not GoogleTest's; ThreadSanitizer needs every part instrumented.
    foreach(target gtest gtest_main)
        target_compile_options(${target} PRIVATE -O1 -g0)
        if(NOT QUORVEL_SANITIZE MATCHES "thread")
            target_compile_options(${target} PRIVATE -fno-sanitize=all)
        endif()
    endforeach()
endif()
include(GoogleTest)

# quorvel_add_gtest(NAME [IN_DUMP_SANDBOX] [OPTIMIZED] [HOST_ONLY REASON] SOURCES...)
# IN_DUMP_SANDBOX runs each case in a bubblewrap sandbox with a private /data, for tests of
# the dump-file service on its fixed directory (in front of the test runner: the cross
# build's emulator, the allocator's preload); any other suite is one ctest test
# (quorvel_add_gtest_run()). HOST_ONLY says why the suite has no place in
# Android.bp's device tests; the Soong check compares the sources of every other suite with
# theirs (quorvel_device_test_sources()).
function(quorvel_add_gtest name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "IN_DUMP_SANDBOX;OPTIMIZED" "HOST_ONLY" "")
    add_executable(${name} ${arg_UNPARSED_ARGUMENTS})
    quorvel_set_test_build_flags(${name} ${arg_OPTIMIZED})
    target_link_libraries(${name} PRIVATE QuorvelVendor::quorvel_vendor GTest::gtest_main)
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
    quorvel_set_warnings(${name})
    quorvel_register_test_program(${name} HOST_ONLY "${arg_HOST_ONLY}")
    if(DEFINED QUORVEL_TESTS_NOT_RUN)
        return()
    endif()
    if(arg_IN_DUMP_SANDBOX)
        set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR
            "${PROJECT_SOURCE_DIR}/tests/support/dump-sandbox.sh;${CMAKE_CROSSCOMPILING_EMULATOR}")
        gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                             PROPERTIES TIMEOUT 300)
    else()
        quorvel_add_gtest_run(${name})
    endif()
endfunction()

# quorvel_add_gtest_run(TARGET): the ctest test that runs a suite's every case in one process.
# A suite in the dump sandbox runs each case in a process and a sandbox of its own instead,
# so that each starts on a fresh /data. Under an emulator, a sanitized process's start and
# exit take longer than most cases; GoogleTest's output names each case and its result.
function(quorvel_add_gtest_run name)
    if(DEFINED QUORVEL_TESTS_NOT_RUN)
        return()
    endif()
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES TIMEOUT 600)
endfunction()

# quorvel_register_test_program(TARGET [HOST_ONLY REASON]): a test program that Android.bp's
# device tests must hold too, unless REASON says why it stays on the host.
function(quorvel_register_test_program name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "HOST_ONLY" "")
    set_property(GLOBAL APPEND PROPERTY QUORVEL_TEST_PROGRAMS ${name})
    if(arg_HOST_ONLY)
        set_target_properties(${name} PROPERTIES QUORVEL_HOST_ONLY "${arg_HOST_ONLY}")
    endif()
endfunction()

# quorvel_host_only_sources(TARGET REASON SOURCES...): sources that a test program compiles
# only on the host, for a dependency that a device tree does not have.
function(quorvel_host_only_sources name reason)
    target_sources(${name} PRIVATE ${ARGN})
    foreach(source IN LISTS ARGN)
        cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR})
        cmake_path(RELATIVE_PATH source BASE_DIRECTORY ${PROJECT_SOURCE_DIR})
        set_property(TARGET ${name} APPEND PROPERTY QUORVEL_HOST_ONLY_SOURCES "${source}")
        set_property(GLOBAL PROPERTY "QUORVEL_HOST_ONLY:${source}" "${reason}")
    endforeach()
endfunction()

# A toolchain whose programs this machine cannot run sets QUORVEL_TESTS_NOT_RUN to the reason:
# the test programs are built but not registered, and scripts/run-tests.sh reports the file
# written here with the run's result.
if(DEFINED QUORVEL_TESTS_NOT_RUN)
    message(WARNING "Test programs built, not run: ${QUORVEL_TESTS_NOT_RUN}")
    file(WRITE ${CMAKE_BINARY_DIR}/tests-not-run.txt "${QUORVEL_TESTS_NOT_RUN}\n")
else()
    file(REMOVE ${CMAKE_BINARY_DIR}/tests-not-run.txt)
endif()
