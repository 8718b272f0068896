#!/usr/bin/env bash
# The codec benchmark in the four builds that ship it: GCC and clang, each at -O2 and -O3
# (distributions build with GCC -O2, devices with clang -O2). Run by hand, never in CI.
# Builds build/codec-BUILD, then runs the builds in turn on one core, ROUNDS times (default
# 5), so that a shared machine's noise falls on every build alike, and prints the table of
# medians side by side, with each figure's spread over the rounds.
#   scripts/run-codec-builds.sh            # CPU=N picks the core, ROUNDS=N the rounds
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh build bench
builds=(gcc-O2 gcc-O3 clang-O2 clang-O3)
for build in "${builds[@]}"; do
    case $build in
        gcc-*) compiler=g++ ;;
        clang-*) compiler=clang++-19 ;;
    esac
    cmake -S . -B "build/codec-$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_CXX_COMPILER="$compiler" -DCMAKE_CXX_FLAGS_RELEASE="-${build#*-} -DNDEBUG" \
        -DQUORVEL_BUILD_TESTS=OFF -DQUORVEL_BUILD_BENCHMARKS=ON >/dev/null
    cmake --build "build/codec-$build" -j6 --target codec_bench
done

out=build/codec-builds
rm -rf "$out" && mkdir -p "$out"
cpu=${CPU:-$(( $(nproc) - 1 ))}
filter='^((encode|decode)/(export|openssl|avx512vbmi|avx2)/(6|512|65536|1048576)|small/.*)$'
for round in $(seq "${ROUNDS:-5}"); do
    for build in "${builds[@]}"; do
        taskset -c "$cpu" "build/codec-$build/bench/codec_bench" --benchmark_filter="$filter" \
            --benchmark_min_time=0.3 --benchmark_out="$out/$build.$round.json" \
            --benchmark_out_format=json >/dev/null
    done
done
bench/codec/builds_report.py "$out"/*.json | tee "$out/table.md"
