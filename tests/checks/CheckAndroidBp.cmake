# SPDX-License-Identifier: Apache-2.0
# Builds Android.bp for real with mini-soong against Debian's libutils and liblog, and checks
# what only a real link shows: exactly the library's exports, liblog and libutils imported.
# It also checks bpfmt's format. mini-soong builds the libraries only: it skips the tests and
# the benchmark, and warns that it does not know cc_fuzz. Whether Soong accepts the file, and
# every module's sources, flags and install paths, are the Soong check's (tests/checks/soong/),
# which does not link.
#   cmake -DSOURCE_DIR=... -DWORK_DIR=... -DNM=nm -DREADELF=readelf
#         -DEXPECTED=... -DIMPORTED=... -DEXPORTS_CHECK=CheckExports.cmake -P CheckAndroidBp.cmake
function(run)
    execute_process(COMMAND ${ARGV} RESULT_VARIABLE failed OUTPUT_VARIABLE out
                    ERROR_VARIABLE err WORKING_DIRECTORY ${WORK_DIR})
    if(failed)
        list(JOIN ARGV " " command)
        message(FATAL_ERROR "${command} failed:\n${out}${err}")
    endif()
    set(output "${out}" PARENT_SCOPE)
endfunction()

# bpfmt exits 0 whatever it finds; a formatted file makes it print nothing.
file(MAKE_DIRECTORY ${WORK_DIR})
run(bpfmt -l ${SOURCE_DIR}/Android.bp)
if(NOT output STREQUAL "")
    message(FATAL_ERROR "Android.bp is not in bpfmt's format: run bpfmt -w Android.bp")
endif()

# mini-soong builds in place, so build a copy of what Android.bp names.
file(REMOVE_RECURSE ${WORK_DIR})
file(COPY ${SOURCE_DIR}/Android.bp ${SOURCE_DIR}/src ${SOURCE_DIR}/include DESTINATION ${WORK_DIR})
run(mini-soong Android.bp Makefile)
# mini-soong ignores cpp_std and passes its own -std=c++11: give it the standard Android.bp names.
file(READ ${WORK_DIR}/Android.bp bp)
if(NOT bp MATCHES "cpp_std: \"([^\"]+)\"")
    message(FATAL_ERROR "Android.bp names no cpp_std")
endif()
set(cpp_std ${CMAKE_MATCH_1})
# mini-soong finds Debian's libraries of the platform for the shared_libs that a module names itself,
# not for those that its defaults name: add their directory to its linker flags.
run(dpkg-architecture -qDEB_HOST_MULTIARCH)
string(STRIP "${output}" multiarch)
file(READ ${WORK_DIR}/Makefile makefile)
string(REPLACE "-std=c++11" "-std=${cpp_std}" makefile "${makefile}")
string(REGEX REPLACE "\nLDFLAGS \\+= " "\nLDFLAGS += -L/usr/lib/${multiarch}/android "
       makefile "${makefile}")
file(WRITE ${WORK_DIR}/Makefile "${makefile}")
# mini-soong drops -Werror from cflags; keep warnings fatal here as in every other build.
run(make build "CPPFLAGS=-isystem /usr/include/android -Werror")

file(GLOB library ${WORK_DIR}/libquorvel_vendor.so.*.*.*)
run(${CMAKE_COMMAND} -DNM=${NM} -DLIBRARY=${library} -DEXPECTED=${EXPECTED} -DIMPORTED=${IMPORTED}
    -P ${EXPORTS_CHECK})
run(${READELF} -d ${library})
foreach(needed liblog.so libutils.so)
    if(NOT output MATCHES "\\(NEEDED\\)[^\n]*\\[${needed}[.0-9]*\\]")
        message(FATAL_ERROR "${library} does not import ${needed}")
    endif()
endforeach()
message(STATUS "Android.bp: formatted, links with exactly the exports, imports liblog and libutils")
