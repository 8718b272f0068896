# SPDX-License-Identifier: Apache-2.0
# Checks that LIBRARY defines exactly the dynamic symbols listed in EXPECTED, and that it
# imports, undefined, every symbol listed in IMPORTED: the platform's String8 and log are
# never defined inside. The exports take unsigned long, which mangles as "m" on every data
# model, so EXPECTED is one list for every ABI. The platform's String8 takes size_t, which
# is unsigned long on LP64 and unsigned int ("j") on ILP32: IMPORTED writes its mangling as
# ${size_t}, filled in from the library's ELF class.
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
# Byte 4 of an ELF file, EI_CLASS: 1 for 32-bit objects (ILP32 on Linux), 2 for 64-bit.
file(READ ${LIBRARY} elf_class OFFSET 4 LIMIT 1 HEX)
if(elf_class STREQUAL "01")
    set(size_t j)
elseif(elf_class STREQUAL "02")
    set(size_t m)
else()
    message(FATAL_ERROR "${LIBRARY} is no ELF object")
endif()
file(STRINGS ${IMPORTED} imported)
string(CONFIGURE "${imported}" imported)
foreach(symbol IN LISTS imported)
    if(NOT undefined MATCHES " U ${symbol}(@[^\n]*)?\n")
        message(FATAL_ERROR "${LIBRARY} does not import ${symbol}")
    endif()
endforeach()
message(STATUS "${LIBRARY} defines exactly ${EXPECTED} and imports ${IMPORTED}")
