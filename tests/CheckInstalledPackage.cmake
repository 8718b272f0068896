# Installs BUILD_DIR into a scratch prefix, then builds and runs against it: the consumer in
# CONSUMER_DIR through find_package() and through pkg-config, and the example in
# EXAMPLES_DIR, the whole dump cycle, in the dump sandbox SANDBOX. A cross build passes its
# TOOLCHAIN_FILE and the EMULATOR that runs what it builds.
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

run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})

set(configure -G ${GENERATOR} -DCMAKE_PREFIX_PATH=${prefix} -DCMAKE_CXX_COMPILER=${CXX}
    "-DCMAKE_CXX_FLAGS=${CXX_FLAGS}")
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
set(ENV{PKG_CONFIG_PATH} ${pc_dir})
run(pkg-config --cflags --libs quorvel_vendor)
separate_arguments(pc_flags UNIX_COMMAND "${output}")
separate_arguments(cxx_flags UNIX_COMMAND "${CXX_FLAGS}")
run(${CXX} ${cxx_flags} -std=c++17 ${CONSUMER_DIR}/consumer.cpp ${pc_flags}
    -o ${WORK_DIR}/pkg-config-consumer)
run(${EMULATOR} ${WORK_DIR}/pkg-config-consumer)
message(STATUS "pkg-config consumer: ${output}")
