# Checks that LIBRARY defines exactly the dynamic symbols listed in EXPECTED, and that it
# imports, undefined, every symbol listed in IMPORTED: the platform's String8 and log are
# never defined inside.
#   cmake -DNM=nm -DLIBRARY=lib.so -DEXPECTED=exports.txt -DIMPORTED=imports.txt -P ...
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

execute_process(COMMAND ${NM} -D --undefined-only ${LIBRARY}
                OUTPUT_VARIABLE undefined RESULT_VARIABLE failed)
file(STRINGS ${IMPORTED} imported)
foreach(symbol IN LISTS imported)
    if(NOT undefined MATCHES " U ${symbol}(@[^\n]*)?\n")
        message(FATAL_ERROR "${LIBRARY} does not import ${symbol}")
    endif()
endforeach()
message(STATUS "${LIBRARY} defines exactly ${EXPECTED} and imports ${IMPORTED}")
