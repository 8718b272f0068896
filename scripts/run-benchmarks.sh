#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Builds the benchmarks for release and runs them by hand (never in CI, which only builds
# them): the codec beside memcpy, OpenSSL and libb64, then the dump-file service beside its
# system-call floor, in the dump sandbox: with the stand-ins, with Debian's libutils, and
# with Debian's libutils and a realloc that always copies, as device allocators do.
#   scripts/run-benchmarks.sh [extra Google Benchmark flags]
#   CPU=N      the CPU to pin every benchmark to (default: the last one this process may use)
#   OUT=DIR    where the results go (default build/bench-results): codec.json, the table
#              codec.md and the plot codec-throughput.png. Nothing in the tree is changed.
# First, as root, it installs the Debian packages that the benchmarks need and that are
# missing (scripts/install-deps.sh build bench names them; as another user it stops).
set -euo pipefail
cd "$(dirname "$0")/.."

echo "scripts/install-deps.sh build bench: installs what is missing (as root, with apt-get)"
scripts/install-deps.sh build bench
source scripts/bench-cpu.sh
out=${OUT:-build/bench-results}
mkdir -p "$out"
cmake --workflow --preset bench
cmake --workflow --preset bench-system
# One core, seven repetitions in random order, medians: a shared machine's noise then falls
# on every codec alike instead of on whichever ran during it.
taskset -c "$cpu" build/bench/bench/codec_bench --benchmark_repetitions=7 \
    --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true \
    --benchmark_out="$out/codec.json" --benchmark_out_format=json "$@"
bench/codec/report.py "$out/codec.json" --plot "$out/codec-throughput.png" | tee "$out/codec.md"
# dump_bench PRELOAD BENCHMARK [flags]: PRELOAD is set inside the sandbox, past bwrap.
dump_bench() {
    local preload=$1
    shift
    tests/support/dump-sandbox.sh env LD_PRELOAD="$preload" taskset -c "$cpu" "$@" \
        --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
}
echo "=== dump_service_bench: bundled"
dump_bench "" build/bench/bench/dump_service_bench "$@"
echo "=== dump_service_bench: system"
dump_bench "" build/bench-system/bench/dump_service_bench "$@"
echo "=== dump_service_bench: system, copying realloc"
dump_bench "$PWD/build/bench-system/bench/libcopying_realloc.so" \
    build/bench-system/bench/dump_service_bench "$@"
echo "The codec's results are in $out: codec.json, codec.md, codec-throughput.png"
