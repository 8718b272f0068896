# SPDX-License-Identifier: Apache-2.0
# How the tests' own code is compiled, in one place.
#
# quorvel_set_test_build_flags(TARGET OPTIMIZED): a test program's own code is built for a
# quick build, as a test needs it: unoptimised, with line tables only (-g1), which is all
# that a failure's or a sanitizer's report needs for its files and lines. A suite whose own
# loops carry its run time (OPTIMIZED true) keeps the build's optimisation. UBSan, which
# checks the library's code, leaves the tests' own code out: its checks there would double
# their compile time and look at nothing that ships. AddressSanitizer and ThreadSanitizer
# stay on everything, as they must see every access. The library and its parts that tests
# link keep the build's flags, as shipped.
function(quorvel_set_test_build_flags name optimized)
    target_compile_options(${name} PRIVATE -g1)
    if(NOT optimized)
        target_compile_options(${name} PRIVATE -O0)
    endif()
    if(QUORVEL_SANITIZE MATCHES "undefined")
        target_compile_options(${name} PRIVATE -fno-sanitize=undefined)
    endif()
endfunction()
