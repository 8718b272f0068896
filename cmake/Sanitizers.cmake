# SPDX-License-Identifier: Apache-2.0
# The sanitizers of a build, in one place: QUORVEL_SANITIZE names them as -fsanitize= takes
# them (the presets use address,undefined and thread), and a build of the libFuzzer targets
# adds libFuzzer's coverage instrumentation (fuzzer-no-link) to them. They go into
# CMAKE_CXX_FLAGS rather than onto targets, so that everything this build compiles and links
# has them: the library, the platform stand-ins, the tests, and the consumers that the
# installed-package check builds, whose executables must bring the sanitizer's runtime that
# the library needs. GoogleTest from its sources and the tests' own code take some of them
# off again (cmake/TestFramework.cmake, cmake/TestBuildFlags.cmake). -O1 and frame pointers
# keep the sanitized code quick and the reports' stacks whole; without recovery, the first
# report fails the program.
set(QUORVEL_SANITIZE "" CACHE STRING
    "Sanitizers for everything this build compiles, as -fsanitize= takes them \
(address,undefined or thread)")

set(_quorvel_sanitize ${QUORVEL_SANITIZE})
if(QUORVEL_BUILD_FUZZERS)
    list(APPEND _quorvel_sanitize fuzzer-no-link)
endif()
if(_quorvel_sanitize)
    list(JOIN _quorvel_sanitize , _quorvel_sanitize)
    string(APPEND CMAKE_CXX_FLAGS " -O1 -fsanitize=${_quorvel_sanitize} -fno-sanitize-recover=all"
                                  " -fno-omit-frame-pointer")
endif()
unset(_quorvel_sanitize)
