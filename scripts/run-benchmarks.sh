#!/usr/bin/env bash
# Builds the benchmarks for release and runs them by hand (never in CI, which only builds
# them): the codec beside memcpy, OpenSSL and libb64, then the dump-file service beside its
# system-call floor, in the dump sandbox: with the stand-ins, with Debian's libutils, and
# with Debian's libutils and a realloc that always copies, as device allocators do. Writes build/bench/codec.json, the table
# build/bench/codec.md and the plot docs/codec-throughput.png.
#   scripts/run-benchmarks.sh [extra Google Benchmark flags]
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh build bench
cmake --workflow --preset bench
cmake --workflow --preset bench-system
# One core, seven repetitions in random order, medians: a shared machine's noise then falls
# on every codec alike instead of on whichever ran during it.
cpu=$(( $(nproc) - 1 ))
taskset -c "$cpu" build/bench/bench/codec_bench --benchmark_repetitions=7 \
    --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true \
    --benchmark_out=build/bench/codec.json --benchmark_out_format=json "$@"
bench/codec/report.py build/bench/codec.json --plot docs/codec-throughput.png | tee build/bench/codec.md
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
