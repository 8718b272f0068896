# SPDX-License-Identifier: Apache-2.0
# The project's warning flags, in one place: every target of this project (the library, its
# object libraries, the platform stand-ins, tests, benchmarks, fuzzers) calls
#   quorvel_set_warnings(TARGET)
# rather than naming flags of its own. Warnings are errors when QUORVEL_WERROR is on, which
# it is by default when this project is built on its own (every preset, CI), and not when
# it is a subproject of another build.
function(quorvel_set_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra $<$<BOOL:${QUORVEL_WERROR}>:-Werror>)
endfunction()
