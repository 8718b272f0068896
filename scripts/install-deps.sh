#!/usr/bin/env bash
# Installs the Debian packages that the given jobs need and that are missing.
#   scripts/install-deps.sh build|demo|bench|test ...
# As root it runs apt-get; otherwise it names what is missing and fails.
set -euo pipefail

packages=(cmake ninja-build g++ pkg-config)
for job in "$@"; do
    case "$job" in
        build) ;;
        demo) packages+=(bubblewrap) ;;
        bench)
            packages+=(libbenchmark-dev libssl-dev libb64-dev bubblewrap gnuplot-nox python3
                       clang-19)
            ;;
        test)
            packages+=(googletest libssl-dev libbenchmark-dev libb64-dev bubblewrap
                       clang libclang-rt-14-dev android-libutils-dev android-liblog-dev
                       mini-soong blueprint-tools g++-aarch64-linux-gnu libc6-dev-arm64-cross
                       qemu-user)
            ;;
        *) echo "install-deps: unknown job '$job'" >&2; exit 2 ;;
    esac
done

missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
        missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
    echo "Missing Debian packages: ${missing[*]}" >&2
    echo "Install them with: sudo apt-get install ${missing[*]}" >&2
    exit 1
fi
echo "Installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq "${missing[@]}" >/dev/null
