#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# This tree's library against a baseline's, through the exports, at 256 placements of the
# buffers per size (bench/codec/PlacementBench.cpp), in GCC -O2 and clang-19 -O2. The
# baseline is built from a git ref, exported into a scratch directory under build/ (no git
# worktree, so nothing outside build/ records it); each build's library
# is timed against the baseline's, and the baseline against a copy of itself, which shows
# the noise. Run by hand, never in CI.
#   bench/codec/run-placement.sh [REF]     # REF defaults to main; CPU=N picks the core
#                                          # (scripts/bench-cpu.sh), ROUNDS=N the rounds
#                                          # (default 7)
# SIZES="6 12 30 ..." the sizes in bytes (default: the benchmark's own, 30 B to 1 MiB).
# FIRST_KERNEL=NAME (avx2 or ssse3) times both libraries as a CPU that has that kernel and
# none above it in the table chooses it: each is built from a scratch copy of its sources
# without the table's x86-64 rows above NAME.
set -euo pipefail
cd "$(dirname "$0")/../.."

ref=${1:-main}
source scripts/bench-cpu.sh
rounds=${ROUNDS:-7}
first=${FIRST_KERNEL:-}
sizes=${SIZES:-}
if ! [[ $sizes =~ ^[0-9\ ]*$ ]]; then
    echo "SIZES must be sizes in bytes, separated by spaces, not '$sizes'" >&2
    exit 2
fi
if [ -n "$first" ] && ! [[ $first =~ ^(avx2|ssse3)$ ]]; then
    echo "FIRST_KERNEL must be avx2 or ssse3, not '$first'" >&2
    exit 2
fi
top=build/placement
src=$top/baseline-src
mkdir -p "$top"
base=$(git rev-parse --verify --quiet "$ref^{commit}") || {
    echo "no commit named '$ref'" >&2
    exit 2
}
# An earlier version of this script made $src a git worktree: remove it with its entry in
# .git, then export the ref's files afresh.
if [ -e "$src/.git" ]; then git worktree remove --force "$src"; fi
rm -rf "$src"
mkdir -p "$src"
git archive "$base" | tar xf - -C "$src"

# drop_rows_above TREE: removes the x86-64 rows above $first from the table of kernels,
# in whichever file of TREE holds it (a row names the kernel as "avx2" or kAvx2Kernel).
drop_rows_above() {
    local table
    table=$(grep -l '^#if defined(__x86_64__)' "$1"/src/codec/KernelTable.cpp \
                "$1"/src/codec/Dispatch.cpp 2>/dev/null | head -1) || true
    if [ -z "$table" ] || ! awk -v k="$first" '
            state == 1 && /^#(elif|else|endif)/ { exit }
            state == 1 && (index(tolower($0), "k" k "kernel") || index($0, "\"" k "\"")) {
                state = 2
            }
            state != 1 { print }
            state == 0 && /^#if defined\(__x86_64__\)/ { state = 1 }
            END { exit state == 2 ? 0 : 1 }' "$table" >"$table.new"; then
        echo "no x86-64 row of $first in the table of kernels of $1" >&2
        exit 1
    fi
    mv "$table.new" "$table"
}
candidate=.
if [ -n "$first" ]; then
    drop_rows_above "$src"
    # The candidate as its working tree holds it, in a copy that the edit may touch.
    candidate=$top/candidate-src
    rm -rf "$candidate"
    mkdir -p "$candidate"
    git ls-files -z | xargs -0 tar cf - | tar xf - -C "$candidate"
    drop_rows_above "$candidate"
fi

configure() {  # TREE BUILD-DIR COMPILER
    cmake -S "$1" -B "$2" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER="$3" \
        -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" -DQUORVEL_BUILD_TESTS=OFF \
        -DQUORVEL_BUILD_BENCHMARKS=ON >/dev/null
}

# Builds apart for each table, so that neither reconfigures the other's.
dirs=${first:+-first-$first}
for build in gcc clang; do
    case $build in
        gcc) compiler=g++ ;;
        clang) compiler=clang++-19 ;;
    esac
    configure "$src" "$top/baseline-$build$dirs" "$compiler"
    configure "$candidate" "$top/candidate-$build$dirs" "$compiler"
    cmake --build "$top/baseline-$build$dirs" --target quorvel_vendor >/dev/null
    cmake --build "$top/candidate-$build$dirs" --target quorvel_vendor codec_placement_bench >/dev/null
    # A second file of the same library, which dlopen() loads apart from the first.
    cp "$top/baseline-$build$dirs/src/libquorvel_vendor.so" "$top/baseline-$build$dirs/copy.so"
done

bench=$top/candidate-gcc$dirs/bench/codec_placement_bench
echo "baseline $ref ($(git rev-parse --short "$base")), candidate $(git rev-parse --short HEAD)$(git diff --quiet HEAD || echo +changes), CPU $cpu, $rounds rounds${first:+, first kernel $first}"
for build in gcc clang; do
    lib=$top/baseline-$build$dirs/src/libquorvel_vendor.so
    echo "## $build -O2: baseline → candidate"
    # $sizes unquoted: one argument a size.
    taskset -c "$cpu" "$bench" "$lib" "$top/candidate-$build$dirs/src/libquorvel_vendor.so" "$rounds" $sizes
    echo "## $build -O2: baseline → baseline (noise)"
    taskset -c "$cpu" "$bench" "$lib" "$top/baseline-$build$dirs/copy.so" "$rounds" $sizes
done
