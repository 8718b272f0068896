#!/usr/bin/env bash
# Installs what the tests need, then builds and runs every test in every configuration: each
# configure preset in CMakePresets.json that has tests. The configurations are independent
# (each builds into build/NAME, and the dump tests each get a private /data), so a few run at
# a time; each one's output goes to build/logs/NAME.log and is shown if it fails. Any failure
# fails the run.
#   QUORVEL_TEST_LANES=N   how many configurations run at once (default 3; 1 runs them in turn)
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh test

# Every configuration's workflow must be there, as scripts/presets.py --write makes them.
scripts/presets.py --check
# Longest first, so that the lanes finish together.
listed=$(scripts/presets.py --tested)
mapfile -t presets <<<"$listed"
lanes=${QUORVEL_TEST_LANES:-3}
# Each build gets its share of the cores, unless the caller chose.
export CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-$(($(nproc) / lanes + 1))}
logs=build/logs
rm -rf "$logs"
mkdir -p "$logs"

run_preset() {
    local preset=$1 start=$SECONDS status=0
    cmake --workflow --preset "$preset" >"$logs/$preset.log" 2>&1 || status=$?
    echo "$status" >"$logs/$preset.status"
    if [ "$status" -eq 0 ]; then
        echo "=== $preset: passed in $((SECONDS - start)) s"
    else
        echo "=== $preset: FAILED after $((SECONDS - start)) s"
    fi
}

start=$SECONDS
for preset in "${presets[@]}"; do
    while [ "$(jobs -rp | wc -l)" -ge "$lanes" ]; do wait -n || true; done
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
if [ ${#failed[@]} -ne 0 ]; then
    echo "FAILED: ${failed[*]} (of ${#presets[@]} configurations, $((SECONDS - start)) s)" >&2
    exit 1
fi
echo "All ${#presets[@]} configurations passed in $((SECONDS - start)) s: ${presets[*]}"
