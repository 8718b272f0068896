# Builds Android.bp for real with mini-soong against Debian's libutils and liblog, and checks
# the result: exactly the library's exports, liblog and libutils imported, bpfmt's format,
# and the same sources as the CMake build (CMAKE_SOURCES, relative to the source tree).
#   cmake -DSOURCE_DIR=... -DWORK_DIR=... -DNM=nm -DREADELF=readelf
#         -DCMAKE_SOURCES=src/a.cpp;... -DEXPORTS_CHECK=CheckExports.cmake -P CheckAndroidBp.cmake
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
# mini-soong drops -Werror from cflags; keep warnings fatal here as in every other build.
run(make build "CPPFLAGS=-isystem /usr/include/android -Werror")

# The sources of the library and of the static libraries it links whole, as make itself
# expands them.
file(WRITE ${WORK_DIR}/print-sources.mk
     "quorvel-print-srcs:\n\t@echo $(libquorvel_vendor_SRCS) $(libquorvel_codec_SRCS) $(libquorvel_dump_core_SRCS)\n")
run(make -s -f Makefile -f print-sources.mk quorvel-print-srcs)
string(STRIP "${output}" bp_sources)
separate_arguments(bp_sources UNIX_COMMAND "${bp_sources}")
list(SORT bp_sources)
list(SORT CMAKE_SOURCES)
if(NOT bp_sources STREQUAL CMAKE_SOURCES)
    message(FATAL_ERROR "Android.bp builds ${bp_sources} but CMake builds ${CMAKE_SOURCES}")
endif()

file(GLOB library ${WORK_DIR}/libquorvel_vendor.so.*.*.*)
run(${CMAKE_COMMAND} -DNM=${NM} -DLIBRARY=${library} -DEXPECTED=${EXPECTED} -DIMPORTED=${IMPORTED}
    -P ${EXPORTS_CHECK})
run(${READELF} -d ${library})
foreach(needed liblog.so libutils.so)
    if(NOT output MATCHES "\\(NEEDED\\)[^\n]*\\[${needed}[.0-9]*\\]")
        message(FATAL_ERROR "${library} does not import ${needed}")
    endif()
endforeach()
message(STATUS "Android.bp: formatted, builds ${bp_sources} with exactly the exports, imports "
               "liblog and libutils")
