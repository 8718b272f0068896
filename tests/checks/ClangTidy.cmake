# SPDX-License-Identifier: Apache-2.0
# clang-tidy over this project's own code with the checks in .clang-tidy, as ctest
# clang_tidy: any finding fails it, and its output lists the findings file by file. It reads
# the build's compile_commands.json, so it runs in a configuration that exports one
# (CMAKE_EXPORT_COMPILE_COMMANDS) and sets QUORVEL_CLANG_TIDY, with clang-tidy of the same
# major version as the build's clang: each release's parser takes its own compiler's flags
# (clang 13 needs the enabling flag beside -ftrivial-auto-var-init=zero that clang 19
# refuses). The clang-soong preset runs clang-tidy 19, today's; clang13-soong runs
# clang-tidy 13, of the device's era. Both build the library with Soong's device flags.
option(QUORVEL_CLANG_TIDY "Register the clang_tidy check (needs CMAKE_EXPORT_COMPILE_COMMANDS)"
       OFF)
if(NOT QUORVEL_CLANG_TIDY)
    return()
endif()
if(NOT CMAKE_EXPORT_COMPILE_COMMANDS)
    message(FATAL_ERROR "QUORVEL_CLANG_TIDY needs CMAKE_EXPORT_COMPILE_COMMANDS=ON")
endif()
if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "QUORVEL_CLANG_TIDY needs clang, whose clang-tidy parses its flags")
endif()
string(REGEX MATCH "^[0-9]+" _quorvel_clang_major "${CMAKE_CXX_COMPILER_VERSION}")
find_program(QUORVEL_RUN_CLANG_TIDY run-clang-tidy-${_quorvel_clang_major} REQUIRED)
find_program(QUORVEL_CLANG_TIDY_BINARY clang-tidy-${_quorvel_clang_major} REQUIRED)

# Code that the build compiles only elsewhere, against an installed copy of the library or
# for another target, joins the compile commands here (never built).
add_library(quorvel_tidy_only OBJECT EXCLUDE_FROM_ALL
            ${PROJECT_SOURCE_DIR}/examples/dump_cycle.cpp
            ${CMAKE_CURRENT_LIST_DIR}/consumer/consumer.cpp)
target_link_libraries(quorvel_tidy_only PRIVATE QuorvelVendor::quorvel_vendor)
quorvel_set_warnings(quorvel_tidy_only)

# Parallel jobs: the check is bound by the analyzer, one process per source.
set(QUORVEL_CLANG_TIDY_JOBS 8 CACHE STRING "Parallel clang-tidy processes of the clang_tidy check")
find_package(Python3 COMPONENTS Interpreter REQUIRED)
add_test(NAME clang_tidy
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/clang_tidy.py
            --run-clang-tidy ${QUORVEL_RUN_CLANG_TIDY} --clang-tidy ${QUORVEL_CLANG_TIDY_BINARY}
            --build-dir ${PROJECT_BINARY_DIR} --source-dir ${PROJECT_SOURCE_DIR}
            --work-dir ${CMAKE_CURRENT_BINARY_DIR}/clang_tidy --jobs ${QUORVEL_CLANG_TIDY_JOBS})
set_tests_properties(clang_tidy PROPERTIES PROCESSORS ${QUORVEL_CLANG_TIDY_JOBS} TIMEOUT 600)
