#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# The library's main job, end to end on this host: builds and installs the library into
# out/install, builds examples/dump_cycle against the installed package, and runs it in a
# sandbox whose private /data holds the dump directory. It lists, fetches in chunks,
# decodes, compares and deletes, printing each step.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh build demo
scripts/install.sh out/install
cmake -S examples -B build/examples -G Ninja -DCMAKE_PREFIX_PATH="$PWD/out/install" >/dev/null
cmake --build build/examples >/dev/null
echo
tests/support/dump-sandbox.sh build/examples/dump_cycle
