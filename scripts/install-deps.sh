#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Installs the Debian packages that the given jobs need and that are missing.
#   scripts/install-deps.sh build|demo|bench|test ...
# As root it runs apt-get: it first says how many packages apt will install and how much it
# will fetch and unpack (apt's own plan), then shows apt's progress in about ten lines a
# phase. Otherwise it names what is missing and fails.
set -euo pipefail

packages=(cmake ninja-build g++ pkg-config)
# Locales that tests switch to: the dump listing's order under a UTF-8 collation.
locales=()
for job in "$@"; do
    case "$job" in
        build) ;;
        demo) packages+=(bubblewrap) ;;
        bench)
            # The system-platform benchmark needs Debian's libutils and liblog;
            # bench/arm/neon-mca.py needs llvm-mca and its tools, and runs static AArch64 and
            # 32-bit ARM probes under qemu.
            packages+=(libbenchmark-dev libssl-dev libb64-dev bubblewrap gnuplot-nox python3
                       clang-19 llvm-19 android-libutils-dev android-liblog-dev
                       g++-aarch64-linux-gnu libc6-dev-arm64-cross g++-arm-linux-gnueabihf
                       libc6-dev-armhf-cross qemu-user)
            ;;
        test)
            packages+=(googletest libssl-dev libbenchmark-dev libb64-dev bubblewrap
                       android-libutils-dev android-liblog-dev
                       mini-soong blueprint-tools g++-aarch64-linux-gnu libc6-dev-arm64-cross
                       qemu-user locales
                       g++-arm-linux-gnueabihf libc6-dev-armhf-cross libasan8-armhf-cross
                       libubsan1-armhf-cross g++-i686-linux-gnu libc6-dev-i386-cross
                       libasan8-i386-cross libubsan1-i386-cross
                       golang-go golang-android-soong-dev golang-github-google-blueprint-dev
                       golang-github-golang-protobuf-1-3-dev)
            # scripts/presets.py reads the configurations from cmake/presets/configurations.json.
            packages+=(python3)
            # GoogleTest's prebuilt package for host builds; clang-19 builds the fuzzers, the
            # device-flag configurations and a consumer with every warning on.
            packages+=(libgtest-dev clang-19 libclang-rt-19-dev)
            # The C++ sources' layout is checked against .clang-format, and their code by
            # clang-tidy with the checks of .clang-tidy.
            packages+=(clang-format-19 clang-tidy-19)
            # The oldest clang and clang-tidy in Debian's archive, near the device's LLVM 12:
            # the clang13-soong configurations. Soong's sanitizer flags trap, so they need no
            # runtime beyond what clang-13 brings.
            packages+=(clang-13 clang-tidy-13)
            locales=(en_US.UTF-8)
            ;;
        *) echo "install-deps: unknown job '$job'" >&2; exit 2 ;;
    esac
done

missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
        missing+=("$package")
done
if [ ${#missing[@]} -ne 0 ]; then
    if [ "$(id -u)" -ne 0 ]; then
        echo "Missing Debian packages: ${missing[*]}" >&2
        echo "Install them with: sudo apt-get install ${missing[*]}" >&2
        exit 1
    fi
    export DEBIAN_FRONTEND=noninteractive LC_ALL=C
    echo "install-deps: reading apt's package lists (apt-get update)"
    apt-get update -qq
    # What apt will fetch and unpack, from its own plan: it prints it and stops at the question.
    plan=$(apt-get install --assume-no "${missing[@]}" 2>/dev/null || true)
    count=$(sed -n 's/^.* \([0-9][0-9]*\) newly installed.*$/\1/p' <<<"$plan")
    fetch=$(sed -n 's/^Need to get \(.*\) of archives\.$/\1/p' <<<"$plan")
    disk=$(sed -n 's/^After this operation, \(.*\) of additional disk space.*$/\1/p' <<<"$plan")
    echo "install-deps: ${#missing[@]} packages missing (${missing[*]}); with what they need," \
         "${count:-?} packages to install: ${fetch:-?} to fetch, ${disk:-?} more on disk"
    # apt's own lines, one in ten of those that fetch or set up a package, and its summary.
    apt-get install -y -q -o Dpkg::Use-Pty=0 "${missing[@]}" | awk -v total="${count:-0}" '
        function every(n) { return total < 10 || n % int(total / 10) == 0 || n == total }
        /^Get:/ { if (every(++got)) print "install-deps: fetched " got " of " total ": " $0 }
        /^Fetched / { print "install-deps: " $0 }
        /^Setting up / { if (every(++set)) print "install-deps: set up " set " of " total }
        { fflush() }'
fi

for name in "${locales[@]}"; do
    # locale -a spells en_US.UTF-8 as en_US.utf8.
    spelled=$(echo "${name%%.*}.${name#*.}" | sed 's/UTF-8$/utf8/')
    locale -a 2>/dev/null | grep -qx "$spelled" && continue
    if [ "$(id -u)" -ne 0 ]; then
        echo "Locale $name is missing (generated as root); the tests that need it skip, and" \
             "fail in CI" >&2
        continue
    fi
    echo "Generating locale $name"
    localedef -i "${name%%.*}" -f "${name#*.}" "$name"
done
