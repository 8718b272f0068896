#!/usr/bin/env python3
"""Turns the rounds of scripts/run-codec-builds.sh into one table, the builds side by side.

    bench/codec/builds_report.py build/codec-builds/*.json

Each input is one run of one build's codec_bench, named BUILD.ROUND.json. A figure is the
median over the rounds, and the ratio to OpenSSL is taken within each run before its median
is taken, so that it compares two codecs measured at the same moment. The spread after a
figure is (max - min) / median over the rounds, in percent. "Of the best build" is a
build's ratio to OpenSSL over the best build's. Where the CPU runs a kernel faster than AVX2,
a last table puts the exports beside the AVX2 kernel, forced, in the same rounds.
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
    middle = statistics.median(values)
    return middle, 100 * (max(values) - min(values)) / middle if middle else 0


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

    print("GB/s through the export, × OpenSSL in the same run; ± half the spread over the rounds")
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
            row.append(f"{gbs:.2f} ({ratio:.2f}× ±{ratio_spread / 2:.0f}%)")
        print("| " + " | ".join(row) + " |")
    print()
    # Each build's ratio to OpenSSL over the best build's, at the sizes where it matters.
    print("| of the best build | " + " | ".join(
        f"{d} {size_label(s)}" for d, s in columns if s >= 64 << 10) + " |")
    print("|---|" + "---|" * sum(1 for _, s in columns if s >= 64 << 10))
    for build in builds:
        row = [build]
        for column in columns:
            if column[1] < 64 << 10:
                continue
            by_build = cells.get(column, {})
            best = max(c[1][0] for c in by_build.values())
            row.append(f"{by_build[build][1][0] / best:.2f}" if build in by_build else "")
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
