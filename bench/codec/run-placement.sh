#!/usr/bin/env bash
# This tree's library against a baseline's, through the exports, at 256 placements of the
# buffers per size (bench/codec/PlacementBench.cpp), in GCC -O2 and clang-19 -O2. The
# baseline is built from a git ref in a scratch worktree under build/; each build's library
# is timed against the baseline's, and the baseline against a copy of itself, which shows
# the noise. Run by hand, never in CI.
#   bench/codec/run-placement.sh [REF]     # REF defaults to main; CPU=N picks the core
#                                          # (scripts/bench-cpu.sh), ROUNDS=N the rounds
#                                          # (default 7)
set -euo pipefail
cd "$(dirname "$0")/../.."

ref=${1:-main}
source scripts/bench-cpu.sh
rounds=${ROUNDS:-7}
top=build/placement
src=$top/baseline-src
mkdir -p "$top"
if [ -d "$src" ]; then
    git -C "$src" checkout --quiet --detach "$ref"
else
    git worktree add --quiet --detach "$src" "$ref"
fi

configure() {  # TREE BUILD-DIR COMPILER
    cmake -S "$1" -B "$2" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER="$3" \
        -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" -DQUORVEL_BUILD_TESTS=OFF \
        -DQUORVEL_BUILD_BENCHMARKS=ON >/dev/null
}

for build in gcc clang; do
    case $build in
        gcc) compiler=g++ ;;
        clang) compiler=clang++-19 ;;
    esac
    configure "$src" "$top/baseline-$build" "$compiler"
    configure . "$top/candidate-$build" "$compiler"
    cmake --build "$top/baseline-$build" --target quorvel_vendor >/dev/null
    cmake --build "$top/candidate-$build" --target quorvel_vendor codec_placement_bench >/dev/null
    # A second file of the same library, which dlopen() loads apart from the first.
    cp "$top/baseline-$build/src/libquorvel_vendor.so" "$top/baseline-$build/copy.so"
done

bench=$top/candidate-gcc/bench/codec_placement_bench
echo "baseline $ref ($(git -C "$src" rev-parse --short HEAD)), candidate $(git rev-parse --short HEAD)$(git diff --quiet HEAD || echo +changes), CPU $cpu, $rounds rounds"
for build in gcc clang; do
    lib=$top/baseline-$build/src/libquorvel_vendor.so
    echo "## $build -O2: baseline → candidate"
    taskset -c "$cpu" "$bench" "$lib" "$top/candidate-$build/src/libquorvel_vendor.so" "$rounds"
    echo "## $build -O2: baseline → baseline (noise)"
    taskset -c "$cpu" "$bench" "$lib" "$top/baseline-$build/copy.so" "$rounds"
done
