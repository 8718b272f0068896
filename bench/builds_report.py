#!/usr/bin/env python3
"""Turns the rounds of scripts/run-codec-builds.sh into one table, the builds side by side.

    bench/builds_report.py build/codec-builds/*.json

Each input is one run of one build's codec_bench, named BUILD.ROUND.json. A figure is the
median over the rounds, and the ratio to OpenSSL is taken within each run before its median
is taken, so that it compares two codecs measured at the same moment. The spread after a
figure is (max - min) / median over the rounds, in percent. "of best" is the build's ratio
to OpenSSL over the best build's.
"""

import json
import os
import statistics
import sys

SIZES = [6, 64 << 10, 1 << 20]


def size_label(size):
    for unit, scale in (("MiB", 1 << 20), ("KiB", 1 << 10)):
        if size >= scale:
            return f"{size // scale} {unit}"
    return f"{size} B"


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
    lines = ["| direction | size | " + " | ".join(
        f"{b} GB/s | {b} × OpenSSL | {b} of best" for b in builds) + " |"]
    lines.append("|---|---|" + "---|---|---|" * len(builds))
    for direction in ("encode", "decode"):
        for size in SIZES:
            name, peer = f"{direction}/export/{size}", f"{direction}/openssl/{size}"
            cells, ratios = [], {}
            for build in builds:
                speed = [r[name]["bytes_per_second"] / 1e9 for r in runs[build] if name in r]
                ratio = [r[name]["bytes_per_second"] / r[peer]["bytes_per_second"]
                         for r in runs[build] if name in r and peer in r]
                if not speed or not ratio:
                    cells.append(None)
                    continue
                ratios[build] = spread(ratio)
                cells.append((spread(speed), ratios[build]))
            best = max(r[0] for r in ratios.values()) if ratios else 0
            row = [direction, size_label(size)]
            for build, cell in zip(builds, cells):
                if cell is None:
                    row += ["", "", ""]
                    continue
                (gbs, gbs_spread), (ratio, ratio_spread) = cell
                row += [f"{gbs:.2f} ±{gbs_spread / 2:.0f}%", f"{ratio:.2f} ±{ratio_spread / 2:.0f}%",
                        f"{ratio / best:.2f}"]
            lines.append("| " + " | ".join(row) + " |")
    lines.append("")
    lines.append("| small call, ns | " + " | ".join(
        f"{b} export | {b} plain loop | {b} ratio" for b in builds) + " |")
    lines.append("|---|" + "---|---|---|" * len(builds))
    for call in ("encode-6-bytes", "decode-8-chars"):
        row = [call]
        for build in builds:
            ours = [r[f"small/{call}/export"]["real_time"] for r in runs[build]]
            plain = [r[f"small/{call}/plain-loop"]["real_time"] for r in runs[build]]
            ratio = statistics.median(o / p for o, p in zip(ours, plain))
            row += [f"{statistics.median(ours):.1f}", f"{statistics.median(plain):.1f}",
                    f"{ratio:.2f}"]
        lines.append("| " + " | ".join(row) + " |")
    print("\n".join(lines))


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    main(sys.argv[1:])
