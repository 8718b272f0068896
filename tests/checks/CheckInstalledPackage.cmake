# SPDX-License-Identifier: Apache-2.0
# Consumers of the library, built and run outside this build.
#
# Always: installs BUILD_DIR into a scratch prefix, then builds and runs against it the
# consumer in CONSUMER_DIR through find_package() and through pkg-config, and the example in
# EXAMPLES_DIR, the whole dump cycle, in the dump sandbox SANDBOX. A cross build passes its
# TOOLCHAIN_FILE and the EMULATOR that runs what it builds.
#
# With SOURCE_CONSUMERS (host builds), also from the source tree in SOURCE_DIR, in the
# PLATFORM mode of this build (and with its NO_UNDEFINED):
# - a build of its own, with no build type given, installed with absolute library and
#   include directories, then used through find_package() and pkg-config;
# - add_subdirectory(), compiled by CLANG with every warning on for the whole build and
#   -Werror on the consumer's own code: the project's warnings must not fail the build;
# - FetchContent, with nothing set for the library, as a newcomer would take it; the
#   consumer's own code, which includes the public header, with strict warnings as errors.
cmake_minimum_required(VERSION 3.21)
set(prefix ${WORK_DIR}/prefix)
file(REMOVE_RECURSE ${WORK_DIR})

function(run)
    execute_process(COMMAND ${ARGV} RESULT_VARIABLE failed OUTPUT_VARIABLE out
                    ERROR_VARIABLE out)
    if(failed)
        list(JOIN ARGV " " command)
        message(FATAL_ERROR "${command} failed:\n${out}")
    endif()
    set(output "${out}" PARENT_SCOPE)
endfunction()

function(expect_cached build_dir entry)
    file(STRINGS ${build_dir}/CMakeCache.txt found REGEX "^${entry}$")
    if(NOT found)
        message(FATAL_ERROR "${build_dir}: expected ${entry} in CMakeCache.txt")
    endif()
endfunction()

# pkg_config_consumer(PC_DIR NAME): the consumer, compiled by hand from what pkg-config says.
function(pkg_config_consumer pc_dir name)
    set(ENV{PKG_CONFIG_PATH} ${pc_dir})
    run(pkg-config --cflags --libs quorvel_vendor)
    separate_arguments(pc_flags UNIX_COMMAND "${output}")
    separate_arguments(cxx_flags UNIX_COMMAND "${CXX_FLAGS}")
    run(${CXX} ${cxx_flags} -std=c++17 ${CONSUMER_DIR}/consumer.cpp ${pc_flags}
        -o ${WORK_DIR}/${name})
    run(${EMULATOR} ${WORK_DIR}/${name})
    message(STATUS "${name}: ${output}")
endfunction()

run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})

set(host_configure -G ${GENERATOR} -DCMAKE_CXX_COMPILER=${CXX} "-DCMAKE_CXX_FLAGS=${CXX_FLAGS}")
set(configure ${host_configure} -DCMAKE_PREFIX_PATH=${prefix})
if(TOOLCHAIN_FILE)
    # A cross toolchain confines package searches to its sysroot: name the package directly.
    file(GLOB_RECURSE config ${prefix}/QuorvelVendorConfig.cmake)
    get_filename_component(config_dir "${config}" DIRECTORY)
    list(APPEND configure -DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN_FILE} -DQuorvelVendor_DIR=${config_dir})
endif()

run(${CMAKE_COMMAND} -S ${CONSUMER_DIR} -B ${WORK_DIR}/cmake ${configure})
run(${CMAKE_COMMAND} --build ${WORK_DIR}/cmake)
run(${EMULATOR} ${WORK_DIR}/cmake/consumer)
message(STATUS "find_package consumer: ${output}")

run(${CMAKE_COMMAND} -S ${EXAMPLES_DIR} -B ${WORK_DIR}/examples ${configure})
run(${CMAKE_COMMAND} --build ${WORK_DIR}/examples)
run(${SANDBOX} ${EMULATOR} ${WORK_DIR}/examples/dump_cycle)
message(STATUS "dump cycle example:\n${output}")

file(GLOB_RECURSE pc_file ${prefix}/quorvel_vendor.pc)
get_filename_component(pc_dir "${pc_file}" DIRECTORY)
pkg_config_consumer(${pc_dir} pkg-config-consumer)

if(NOT SOURCE_CONSUMERS)
    return()
endif()

# Install directories given as absolute paths, apart from each other and from the prefix,
# alone and together: a directory taken as relative to the prefix, or to the other, misses.
# CMake refuses installed include directories inside the source tree, where this build
# directory is: they go to the system's temporary directory, under a name of this build's.
# The first configuration gives no build type, which must make a Release build.
string(SHA1 work_id ${WORK_DIR})
string(SUBSTRING ${work_id} 0 12 work_id)
if(DEFINED ENV{TMPDIR})
    set(absolute $ENV{TMPDIR}/quorvel-absolute-${work_id})
else()
    set(absolute /tmp/quorvel-absolute-${work_id})
endif()
file(REMOVE_RECURSE ${absolute})
foreach(absolute_dirs LIBDIR INCLUDEDIR "LIBDIR;INCLUDEDIR")
    string(REPLACE ";" "-" case "${absolute_dirs}")
    set(root ${absolute}/${case})
    set(libdir libraries)
    set(includedir headers)
    if(LIBDIR IN_LIST absolute_dirs)
        set(libdir ${root}/libraries)
    endif()
    if(INCLUDEDIR IN_LIST absolute_dirs)
        set(includedir ${root}/headers)
    endif()
    run(${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${absolute}/build ${host_configure}
        -DQUORVEL_PLATFORM=${PLATFORM} -DQUORVEL_NO_UNDEFINED=${NO_UNDEFINED}
        -DQUORVEL_BUILD_TESTS=OFF -DCMAKE_INSTALL_PREFIX=${root}/prefix
        -DCMAKE_INSTALL_LIBDIR=${libdir} -DCMAKE_INSTALL_INCLUDEDIR=${includedir})
    if(case STREQUAL "LIBDIR")
        if(NOT output MATCHES "No CMAKE_BUILD_TYPE given: building Release")
            message(FATAL_ERROR "A build without a build type does not say so:\n${output}")
        endif()
        expect_cached(${absolute}/build "CMAKE_BUILD_TYPE:STRING=Release")
    endif()
    run(${CMAKE_COMMAND} --build ${absolute}/build --parallel 4)
    run(${CMAKE_COMMAND} --install ${absolute}/build)
    if(NOT IS_ABSOLUTE ${libdir})
        set(libdir ${root}/prefix/${libdir})
    endif()
    run(${CMAKE_COMMAND} -S ${CONSUMER_DIR} -B ${absolute}/consumer-${case} ${host_configure}
        -DQuorvelVendor_DIR=${libdir}/cmake/QuorvelVendor)
    run(${CMAKE_COMMAND} --build ${absolute}/consumer-${case})
    run(${absolute}/consumer-${case}/consumer)
    message(STATUS "find_package consumer, absolute ${case}: ${output}")
    pkg_config_consumer(${libdir}/pkgconfig pkg-config-consumer-absolute-${case})
endforeach()
file(REMOVE_RECURSE ${absolute})

# Every warning clang has, on the whole build; the consumer's own code keeps -Werror. The
# project's sources are sure to warn (-Wc++98-compat alone fires on any C++11), which
# would fail the build if the subproject kept its warnings as errors.
set(subdirectory ${WORK_DIR}/subdirectory)
run(${CMAKE_COMMAND} -S ${CONSUMER_DIR} -B ${subdirectory} -G ${GENERATOR}
    -DCMAKE_CXX_COMPILER=${CLANG} -DCMAKE_CXX_FLAGS=-Weverything -DCMAKE_BUILD_TYPE=Release
    -DQUORVEL_CONSUME=subdirectory -DQUORVEL_SOURCE_DIR=${SOURCE_DIR}
    -DQUORVEL_PLATFORM=${PLATFORM}
    "-DQUORVEL_CONSUMER_WARNINGS=-Werror -Wno-c++98-compat -Wno-c++98-compat-pedantic")
expect_cached(${subdirectory} "QUORVEL_WERROR:BOOL=OFF")
expect_cached(${subdirectory} "QUORVEL_BUILD_TESTS:BOOL=OFF")
run(${CMAKE_COMMAND} --build ${subdirectory} --parallel 4)
string(REGEX REPLACE "([][.*+?|()^$\\])" "\\\\\\1" source_pattern "${SOURCE_DIR}")
string(REGEX MATCHALL "${source_pattern}/[^:\n]+:[0-9]+:[0-9]+: warning: " project_warnings
       "${output}")
list(LENGTH project_warnings count)
if(count EQUAL 0)
    message(FATAL_ERROR "-Weverything gave no warning in the project's sources:\n${output}")
endif()
run(${subdirectory}/consumer)
message(STATUS "add_subdirectory consumer (${CLANG}, ${count} warnings in the project's "
        "sources, none fatal): ${output}")

set(fetchcontent ${WORK_DIR}/fetchcontent)
run(${CMAKE_COMMAND} -S ${CONSUMER_DIR} -B ${fetchcontent} ${host_configure}
    -DQUORVEL_CONSUME=fetchcontent -DQUORVEL_SOURCE_DIR=${SOURCE_DIR}
    "-DQUORVEL_CONSUMER_WARNINGS=-Werror -Wall -Wextra -Wpedantic -Wconversion \
-Wsign-conversion -Wshadow -Wold-style-cast")
run(${CMAKE_COMMAND} --build ${fetchcontent} --parallel 4)
run(${fetchcontent}/consumer)
message(STATUS "FetchContent consumer: ${output}")
