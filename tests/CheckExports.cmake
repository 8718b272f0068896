# Compares the dynamic symbols that LIBRARY defines with the list in EXPECTED.
#   cmake -DNM=nm -DLIBRARY=libquorvel_vendor.so -DEXPECTED=list.txt -P CheckExports.cmake
execute_process(COMMAND ${NM} -D --defined-only ${LIBRARY}
                OUTPUT_VARIABLE listing RESULT_VARIABLE failed)
if(failed)
    message(FATAL_ERROR "${NM} failed on ${LIBRARY}")
endif()
string(REGEX MATCHALL "[^ \n]+\n" lines "${listing}\n")
set(defined "")
foreach(line IN LISTS lines)
    string(STRIP "${line}" symbol)
    # Linker-made symbols that every shared object defines.
    if(NOT symbol MATCHES "^(_init|_fini|_edata|_end|__bss_start)$" AND NOT symbol STREQUAL "")
        list(APPEND defined ${symbol})
    endif()
endforeach()
list(REMOVE_DUPLICATES defined)
list(SORT defined)

file(STRINGS ${EXPECTED} expected)
list(SORT expected)

if(NOT defined STREQUAL expected)
    string(REPLACE ";" "\n  " defined "${defined}")
    string(REPLACE ";" "\n  " expected "${expected}")
    message(FATAL_ERROR "${LIBRARY} defines\n  ${defined}\nbut should define exactly\n  ${expected}")
endif()
message(STATUS "${LIBRARY} defines exactly the ${EXPECTED} list")
