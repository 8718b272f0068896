# SPDX-License-Identifier: Apache-2.0
# Sourced by the benchmark runners: sets $cpu, the one CPU that a benchmark is pinned to.
# CPU=N chooses it; by default it is the last CPU that this process may run on, so that a
# caller's own `taskset -c 8-14 scripts/...` keeps the benchmark inside 8-14.
allowed=$(sed -n 's/^Cpus_allowed_list:[[:space:]]*//p' /proc/self/status)
# in_allowed N: whether CPU N is in $allowed ("0-3,8,10-14").
in_allowed() {
    local range
    for range in ${allowed//,/ }; do
        if [ "$1" -ge "${range%-*}" ] && [ "$1" -le "${range#*-}" ]; then return 0; fi
    done
    return 1
}
if [ -n "${CPU:-}" ]; then
    if ! [[ $CPU =~ ^[0-9]+$ ]] || ! in_allowed "$CPU"; then
        echo "CPU=$CPU is not one of the CPUs this process may run on ($allowed)" >&2
        exit 2
    fi
    cpu=$CPU
else
    last=${allowed##*,}
    cpu=${last#*-}
fi
echo "Pinning the benchmarks to CPU $cpu (of $allowed; CPU=N chooses another)"
