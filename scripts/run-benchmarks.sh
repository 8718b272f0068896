#!/usr/bin/env bash
# Builds the benchmarks for release and runs them by hand (never in CI, which only builds
# them): the codec beside memcpy, OpenSSL and libb64, then the dump-file service beside its
# system-call floor, in the dump sandbox. Writes build/bench/codec.json, the table
# build/bench/codec.md and the plot bench/codec-throughput.png.
#   scripts/run-benchmarks.sh [extra Google Benchmark flags]
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh build bench
cmake --workflow --preset bench
# One core, seven repetitions in random order, medians: a shared machine's noise then falls
# on every codec alike instead of on whichever ran during it.
cpu=$(( $(nproc) - 1 ))
taskset -c "$cpu" build/bench/bench/codec_bench --benchmark_repetitions=7 \
    --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true \
    --benchmark_out=build/bench/codec.json --benchmark_out_format=json "$@"
bench/report.py build/bench/codec.json --plot bench/codec-throughput.png | tee build/bench/codec.md
tests/dump-sandbox.sh taskset -c "$cpu" build/bench/bench/dump_service_bench \
    --benchmark_repetitions=5 --benchmark_report_aggregates_only=true "$@"
