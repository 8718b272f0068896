#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Builds the library for release and installs it (with the default bundled platform, beside
# the stand-in platform library that it links), with its header, CMake package and
# pkg-config file, into PREFIX (default: out/install).
#   scripts/install.sh [PREFIX]
set -euo pipefail
cd "$(dirname "$0")/.."
prefix=$(realpath -m "${1:-out/install}")

scripts/install-deps.sh build
cmake --workflow --preset release
cmake --install build/release --prefix "$prefix"
echo "Installed libquorvel_vendor into $prefix"
