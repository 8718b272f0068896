#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# The codec benchmark in the four builds that ship it: GCC and clang, each at -O2 and -O3
# (distributions build with GCC -O2, devices with clang -O2). Run by hand, never in CI.
# Builds build/codec-BUILD, then runs the builds in turn on one core, ROUNDS times (default
# 5), so that a shared machine's noise falls on every build alike, and prints the table of
# medians side by side, with each figure's spread over the rounds.
#   scripts/run-codec-builds.sh
#   CPU=N      the CPU to pin the runs to (default: the last one this process may use)
#   ROUNDS=N   the rounds (default 5; the spreads need 2 or more)
#   OUT=DIR    where the runs and the table go (default build/codec-builds)
#   CMAKE_BUILD_PARALLEL_LEVEL=N   the build's jobs (default: Ninja's, every core)
# First, as root, it installs the Debian packages that the benchmarks need and that are
# missing (scripts/install-deps.sh build bench names them; as another user it stops).
set -euo pipefail
cd "$(dirname "$0")/.."

echo "scripts/install-deps.sh build bench: installs what is missing (as root, with apt-get)"
scripts/install-deps.sh build bench
source scripts/bench-cpu.sh
builds=(gcc-O2 gcc-O3 clang-O2 clang-O3)
for build in "${builds[@]}"; do
    case $build in
        gcc-*) compiler=g++ ;;
        clang-*) compiler=clang++-19 ;;
    esac
    cmake -S . -B "build/codec-$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_CXX_COMPILER="$compiler" -DCMAKE_CXX_FLAGS_RELEASE="-${build#*-} -DNDEBUG" \
        -DQUORVEL_BUILD_TESTS=OFF -DQUORVEL_BUILD_BENCHMARKS=ON >/dev/null
    cmake --build "build/codec-$build" --target codec_bench
done

out=${OUT:-build/codec-builds}
rm -rf "$out" && mkdir -p "$out"
# The kernels are the benchmark's own list (every row of the table of kernels that this
# CPU runs, fastest first); the last is the scalar kernel, which the report does not use.
bench=build/codec-${builds[0]}/bench/codec_bench
mapfile -t kernels < <("$bench" --benchmark_list_tests |
    sed -n 's|^encode/\([^/]*\)/.*|\1|p' | grep -vxE 'memcpy|export|openssl|libb64' | uniq)
vector=$(IFS='|'; echo "${kernels[*]:0:${#kernels[@]}-1}")
filter="^((encode|decode)/(export|openssl${vector:+|$vector})/(6|512|65536|1048576)|small/.*)\$"
echo "Kernels run beside the exports: ${vector:-none}"
for round in $(seq "${ROUNDS:-5}"); do
    echo "Round $round of ${ROUNDS:-5}"
    for build in "${builds[@]}"; do
        taskset -c "$cpu" "build/codec-$build/bench/codec_bench" --benchmark_filter="$filter" \
            --benchmark_min_time=0.3 --benchmark_out="$out/$build.$round.json" \
            --benchmark_out_format=json >/dev/null
    done
done
bench/codec/builds_report.py "$out"/*.json | tee "$out/table.md"
