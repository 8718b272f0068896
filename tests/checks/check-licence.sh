#!/bin/sh
# SPDX-License-Identifier: Apache-2.0
# Fails, naming each file, unless every tracked source file (C++, Go, Python, shell, CMake,
# Android.bp) names its licence on one of its first three lines, as LICENSE and NOTICE give it.
# Run in the source tree; outside a git checkout, every such file but the build trees'.
#   tests/checks/check-licence.sh
set -eu
line='SPDX-License-Identifier: Apache-2.0'
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    files=$(git ls-files -- '*.cpp' '*.h' '*.go' '*.py' '*.sh' '*.cmake' '*.cmake.in' \
        'CMakeLists.txt' '*/CMakeLists.txt' 'Android.bp' '.ci/run')
else
    files=$(find . \( -path ./build -o -path ./out -o -path ./.git \) -prune -o -type f \
        \( -name '*.cpp' -o -name '*.h' -o -name '*.go' -o -name '*.py' -o -name '*.sh' \
        -o -name '*.cmake' -o -name '*.cmake.in' -o -name CMakeLists.txt -o -name Android.bp \
        -o -path ./.ci/run \) -print)
fi
[ -n "$files" ] || { echo "check-licence: no source files found" >&2; exit 1; }
missing=0
for file in $files; do
    if ! head -n 3 "$file" | grep -qF "$line"; then
        echo "$file: no '$line' on its first three lines" >&2
        missing=$((missing + 1))
    fi
done
if [ "$missing" -ne 0 ]; then
    echo "check-licence: $missing files without their licence line" >&2
    exit 1
fi
echo "$(echo "$files" | wc -l) source files name their licence"
