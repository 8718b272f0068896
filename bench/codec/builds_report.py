#!/usr/bin/env python3
# SPDX-License-Identifier: Apache-2.0
"""Turns the rounds of scripts/run-codec-builds.sh into one table, the builds side by side.

    bench/codec/builds_report.py build/codec-builds/*.json

Each input is one run of one build's codec_bench, named BUILD.ROUND.json. A figure is the
median over the rounds, and the ratio to OpenSSL is taken within each run before its median
is taken, so that it compares two codecs measured at the same moment. The spread after a
figure is (max - min) / median over the rounds, in percent; with one round there is none.

"Of the fastest build" compares the builds with each other: within each round, a build's
GB/s through the export over the fastest build's in that round, then the median over the
rounds. The builds of one round run one after another, so the machine's drift between the
rounds cancels out, and OpenSSL's figures, whose own noise would enter a ratio of ratios,
are not used. Where the CPU runs a kernel faster than AVX2, a last table puts the exports
beside the AVX2 kernel, forced, in the same rounds.
"""

import json
import os
import statistics
import sys

from report import size_label

SIZES = [6, 512, 64 << 10, 1 << 20]


def load(paths):
    """{build: [{name: entry}, ...]}, one dict per round."""
    runs = {}
    for path in sorted(paths):
        build = os.path.basename(path).split(".")[0]
        with open(path) as f:
            report = json.load(f)
        runs.setdefault(build, []).append({e["name"]: e for e in report["benchmarks"]})
    return runs


def spread(values):
    """(median, spread in percent), the spread None for a single value."""
    middle = statistics.median(values)
    if len(values) < 2:
        return middle, None
    return middle, 100 * (max(values) - min(values)) / middle if middle else 0


def of_fastest(runs, builds, name):
    """{build: median over the rounds of its |name| GB/s over the fastest build's in the
    same round}."""
    rounds = min(len(runs[b]) for b in builds)
    shares = {b: [] for b in builds}
    for index in range(rounds):
        speeds = {b: runs[b][index][name]["bytes_per_second"] for b in builds
                  if name in runs[b][index]}
        if not speeds:
            continue
        fastest = max(speeds.values())
        for build, speed in speeds.items():
            shares[build].append(speed / fastest)
    return {b: statistics.median(v) for b, v in shares.items() if v}


def main(paths):
    runs = load(paths)
    builds = [b for b in ("gcc-O2", "gcc-O3", "clang-O2", "clang-O3") if b in runs]
    builds += sorted(set(runs) - set(builds))
    columns = [(d, size) for d in ("encode", "decode") for size in SIZES]
    # {(direction, size): {build: ((GB/s, spread), (x OpenSSL, spread))}}
    cells = {}
    for direction, size in columns:
        name, peer = f"{direction}/export/{size}", f"{direction}/openssl/{size}"
        for build in builds:
            speed = [r[name]["bytes_per_second"] / 1e9 for r in runs[build] if name in r]
            ratio = [r[name]["bytes_per_second"] / r[peer]["bytes_per_second"]
                     for r in runs[build] if name in r and peer in r]
            if speed and ratio:
                cells.setdefault((direction, size), {})[build] = (spread(speed), spread(ratio))

    rounds = min(len(runs[b]) for b in builds)
    print(f"GB/s through the export, × OpenSSL in the same run; medians of {rounds} round"
          + ("s" if rounds > 1 else "")
          + (", ± half the spread over them" if rounds > 1 else ""))
    print()
    print("| build | " + " | ".join(f"{d} {size_label(s)}" for d, s in columns) + " |")
    print("|---|" + "---|" * len(columns))
    for build in builds:
        row = [build]
        for column in columns:
            cell = cells.get(column, {}).get(build)
            if cell is None:
                row.append("")
                continue
            (gbs, _), (ratio, ratio_spread) = cell
            half = "" if ratio_spread is None else f" ±{ratio_spread / 2:.0f}%"
            row.append(f"{gbs:.2f} ({ratio:.2f}×{half})")
        print("| " + " | ".join(row) + " |")
    print()
    # Each build's GB/s over the fastest build's of the same round, at the sizes that matter.
    large = [(d, s) for d, s in columns if s >= 64 << 10]
    print("GB/s through the export over the fastest build's in the same round, median of "
          "the rounds")
    print()
    print("| of the fastest build | " + " | ".join(f"{d} {size_label(s)}" for d, s in large)
          + " |")
    print("|---|" + "---|" * len(large))
    shares = {column: of_fastest(runs, builds, f"{column[0]}/export/{column[1]}")
              for column in large}
    for build in builds:
        row = [build] + [f"{shares[c][build]:.2f}" if build in shares[c] else ""
                         for c in large]
        print("| " + " | ".join(row) + " |")
    print()
    print("| small call | " + " | ".join(builds) + " |")
    print("|---|" + "---|" * len(builds))
    for call in ("encode-6-bytes", "decode-8-chars"):
        row = [f"{call}: export / plain loop, ns"]
        for build in builds:
            ours = [r[f"small/{call}/export"]["real_time"] for r in runs[build]]
            plain = [r[f"small/{call}/plain-loop"]["real_time"] for r in runs[build]]
            ratio = statistics.median(o / p for o, p in zip(ours, plain))
            row.append(f"{statistics.median(ours):.1f} / {statistics.median(plain):.1f} "
                       f"= {ratio:.2f}")
        print("| " + " | ".join(row) + " |")
    kernel_over_avx2(runs, builds)


def kernel_over_avx2(runs, builds):
    """The exports over the AVX2 kernel, forced, where the CPU runs a faster one.

    Best of the rounds for each, their ratio, and the median and range of the ratio taken
    within each round. Printed only where the exports ran another kernel than AVX2.
    """
    rows = []
    for build in builds:
        for direction in ("encode", "decode"):
            for size in SIZES[1:]:
                ours = [r[f"{direction}/export/{size}"]["bytes_per_second"] / 1e9
                        for r in runs[build] if f"{direction}/avx2/{size}" in r]
                avx2 = [r[f"{direction}/avx2/{size}"]["bytes_per_second"] / 1e9
                        for r in runs[build] if f"{direction}/avx2/{size}" in r]
                if ours:
                    rows.append((build, direction, size, ours, avx2))
    if not rows or not any("avx512vbmi" in name for name in runs[builds[0]][0]):
        return
    print()
    print("| build | direction | size | AVX2, GB/s | exports, GB/s | ratio | "
          "within a round: median (range) |")
    print("|---|---|---|---|---|---|---|")
    for build, direction, size, ours, avx2 in rows:
        each = [o / a for o, a in zip(ours, avx2)]
        print(f"| {build} | {direction} | {size_label(size)} | {max(avx2):.1f} | "
              f"{max(ours):.1f} | {max(ours) / max(avx2):.2f}× | "
              f"{statistics.median(each):.2f}× ({min(each):.2f}–{max(each):.2f}) |")


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    main(sys.argv[1:])
