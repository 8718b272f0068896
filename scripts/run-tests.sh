#!/usr/bin/env bash
# Installs what the tests need, then builds and runs every test in every configuration.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh test

presets=(bundled system asan system-asan tsan aarch64 aarch64-asan fuzz)
for preset in "${presets[@]}"; do
    echo "=== $preset"
    start=$SECONDS
    cmake --workflow --preset "$preset"
    echo "=== $preset: passed in $((SECONDS - start)) s"
done
echo "All configurations passed: ${presets[*]}"
