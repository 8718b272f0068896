#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Installs what the tests need, then builds and runs every test in every configuration: each
# configure preset that has tests (scripts/presets.py --tested). The configurations are
# independent (each builds into build/NAME, and the dump tests each get a private /data), so
# a few run at a time, the longest first; each one's output goes to build/logs/NAME.log and
# is shown if it fails. Any failure fails the run. At its end it says what it tested: where
# each kernel ran (natively, or under qemu as which CPU) and where it could not, and the
# skipped test cases of each configuration (scripts/test-coverage.py, from the tests' output).
#   QUORVEL_TEST_LANES=N   how many configurations run at once (default 3; 1 runs them in turn)
# It uses the CPUs it may run on: `taskset -c 0-11 scripts/run-tests.sh` keeps it, and every
# build and test it starts, on those.
set -euo pipefail
cd "$(dirname "$0")/.."

lanes=${QUORVEL_TEST_LANES:-3}
if ! [[ $lanes =~ ^[1-9][0-9]*$ ]]; then
    echo "run-tests: QUORVEL_TEST_LANES must be a positive whole number (configurations run" \
         "at once), not '$lanes'" >&2
    exit 2
fi

start=$SECONDS
scripts/install-deps.sh test
installed=$((SECONDS - start))

# Every configuration's workflow must be there, as scripts/presets.py --write makes them.
scripts/presets.py --check
listed=$(scripts/presets.py --tested)
mapfile -t presets <<<"$listed"
# Each build gets its share of the CPUs (nproc counts those this process may use), unless the
# caller chose.
export CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-$(($(nproc) / lanes + 1))}
logs=build/logs
rm -rf "$logs"
mkdir -p "$logs"
echo "Running ${#presets[@]} configurations, $lanes at a time on $(nproc) CPUs; logs in $logs/"

run_preset() {
    local preset=$1 start=$SECONDS status=0
    # No record of an earlier run may stand in for this one's in the coverage report.
    rm -f "build/$preset/Testing/Temporary/LastTest.log"
    cmake --workflow --preset "$preset" >"$logs/$preset.log" 2>&1 || status=$?
    echo "$status" >"$logs/$preset.status"
    if [ "$status" -eq 0 ]; then
        echo "=== $preset: passed in $((SECONDS - start)) s"
    else
        echo "=== $preset: FAILED after $((SECONDS - start)) s (log: $logs/$preset.log)"
    fi
}

started=0
for preset in "${presets[@]}"; do
    while [ "$(jobs -rp | wc -l)" -ge "$lanes" ]; do wait -n || true; done
    started=$((started + 1))
    echo "=== $preset: started ($started of ${#presets[@]}, at $((SECONDS - start)) s)"
    run_preset "$preset" &
done
wait

failed=()
for preset in "${presets[@]}"; do
    [ "$(cat "$logs/$preset.status" 2>/dev/null)" = 0 ] || failed+=("$preset")
done
for preset in "${failed[@]}"; do
    echo "=== $preset: output"
    cat "$logs/$preset.log"
done
scripts/test-coverage.py "${presets[@]}"
tested=$(scripts/test-coverage.py --summary "${presets[@]}")
elapsed=$((SECONDS - start))
took="in $((elapsed / 60)) min $((elapsed % 60)) s, the install's $installed s included"
if [ ${#failed[@]} -ne 0 ]; then
    echo "FAILED: ${failed[*]} (of ${#presets[@]} configurations, $took); $tested" >&2
    exit 1
fi
echo "Tested: $tested"
echo "All ${#presets[@]} configurations passed ($took): ${presets[*]}"
