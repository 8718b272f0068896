#!/bin/sh
# SPDX-License-Identifier: Apache-2.0
# Fails, naming each place, unless every tracked C++ file is laid out as .clang-format says.
# Run in the source tree; outside a git checkout, every C++ file but the build trees'.
#   tests/checks/check-format.sh CLANG_FORMAT
# To lay a file out: clang-format-19 -i FILE
set -eu
clang_format=$1
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    files=$(git ls-files -- '*.cpp' '*.cc' '*.h')
else
    files=$(find . \( -path ./build -o -path ./out \) -prune -o \
        \( -name '*.cpp' -o -name '*.cc' -o -name '*.h' \) -print)
fi
[ -n "$files" ] || { echo "check-format: no C++ files found" >&2; exit 1; }
# shellcheck disable=SC2086 # one argument per file; the tree's paths have no spaces
if ! "$clang_format" --dry-run --Werror $files; then
    echo "Out of format: run $clang_format -i on the files named above" >&2
    exit 1
fi
echo "$(echo "$files" | wc -l) C++ files in format"
