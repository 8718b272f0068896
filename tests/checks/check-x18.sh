#!/bin/sh
# SPDX-License-Identifier: Apache-2.0
# Fails, showing where, if the assembly in the C++ sources under SRC_DIR (an asm block's
# instructions, operands and clobbers, a register variable: the strings that name registers)
# or the instructions of the built LIBRARY name x18 or w18, the register that Android's
# AArch64 targets reserve for the shadow call stack.
#   tests/checks/check-x18.sh SRC_DIR LIBRARY OBJDUMP
set -eu
[ $# -eq 3 ] || { echo "usage: $0 SRC_DIR LIBRARY OBJDUMP" >&2; exit 2; }
src=$1 library=$2 objdump=$3
status=0
# A register is named in a string literal; comments may speak of it.
if grep -rnE --include='*.cpp' --include='*.h' '"[^"]*\<[xw]18\>[^"]*"' "$src"; then
    echo "check-x18: assembly in $src names x18 or w18" >&2
    status=1
fi
# Operands are separated by spaces, commas and brackets in objdump's listing.
if "$objdump" -d --no-show-raw-insn "$library" | grep -E '[[:space:],[][xw]18([],]|$)'; then
    echo "check-x18: $library uses x18 or w18" >&2
    status=1
fi
[ "$status" -ne 0 ] || echo "No assembly in $src and no instruction of $library names x18 or w18"
exit "$status"
