#!/usr/bin/env python3
# SPDX-License-Identifier: Apache-2.0
"""Turns codec_bench's JSON output into a Markdown table and a throughput plot.

    bench/codec/report.py codec.json --plot codec-throughput.png > table.md

The table gives each codec's median throughput (GB/s of binary data) at every size, and
its ratio to memcpy and to OpenSSL at 64 KiB and 1 MiB. The plot (drawn by gnuplot) shows
throughput against size, one line per codec, encode and decode side by side.
"""

import argparse
import json
import os
import subprocess
import sys
import tempfile

# The benchmark's own rows; every other codec is a kernel, whatever its name.
FIRST, LAST = ["memcpy", "export"], ["openssl", "libb64"]
RATIO_SIZES = [64 << 10, 1 << 20]


def size_label(size):
    for unit, scale in (("MiB", 1 << 20), ("KiB", 1 << 10)):
        if size >= scale:
            return f"{size // scale} {unit}"
    return f"{size} B"


def load(path):
    """{(direction, codec): {size: bytes_per_second}}, medians where repeated."""
    with open(path) as f:
        report = json.load(f)
    results, context = {}, report.get("context", {})
    for entry in report["benchmarks"]:
        name = entry["name"]
        if entry.get("run_type") == "aggregate":
            if entry.get("aggregate_name") != "median":
                continue
            name = name.rsplit("_", 1)[0]
        parts = name.split("/")
        if len(parts) != 3 or "bytes_per_second" not in entry:
            continue
        direction, codec, size = parts
        results.setdefault((direction, codec), {})[int(size)] = entry["bytes_per_second"]
    return results, context


def sizes(results):
    return sorted({size for series in results.values() for size in series})


def cpu_name():
    try:
        with open("/proc/cpuinfo") as f:
            for line in f:
                if line.startswith("model name"):
                    return line.split(":", 1)[1].strip()
    except OSError:
        pass
    return ""


def codec_order(results):
    """memcpy and the exports, the kernels fastest first (by encoding at their largest
    size), then the peers."""
    present = {codec for _, codec in results}

    def speed(codec):
        series = results.get(("encode", codec), {})
        return series[max(series)] if series else 0

    kernels = sorted(present - set(FIRST) - set(LAST), key=speed, reverse=True)
    return [c for c in FIRST if c in present] + kernels + [c for c in LAST if c in present]


def table(results):
    codecs = codec_order(results)
    sizes_ = sizes(results)
    lines = []
    for direction in ("encode", "decode"):
        header = [direction] + [size_label(s) for s in sizes_]
        for size in RATIO_SIZES:
            header += [f"÷ memcpy {size_label(size)}", f"× OpenSSL {size_label(size)}"]
        lines.append("| " + " | ".join(header) + " |")
        lines.append("|" + "---|" * len(header))
        for codec in codecs:
            series = results.get((direction, codec))
            if not series:
                continue
            row = [codec] + [f"{series[s] / 1e9:.2f}" if s in series else "" for s in sizes_]
            for size in RATIO_SIZES:
                for peer in ("memcpy", "openssl"):
                    base = results.get((direction, peer), {}).get(size)
                    value = series.get(size)
                    row.append(f"{value / base:.2f}" if base and value else "")
            lines.append("| " + " | ".join(row) + " |")
        lines.append("")
    return "\n".join(lines)


def plot(results, path, title):
    with tempfile.TemporaryDirectory() as work:
        commands = [
            "set terminal pngcairo size 1400,560 font ',10'" if has_cairo() else
            "set terminal png size 1400,560",
            f"set output '{os.path.abspath(path)}'",
            "set multiplot layout 1,2 title '" + title.replace("'", "") + "'",
            "set logscale x 2", "set logscale y 10", "set grid", "set xrange [4:32000000]",
            "set xlabel 'bytes of binary data'", "set ylabel 'GB/s'", "set key left top",
            "set xtics (" + ", ".join(f"'{size_label(s)}' {s}" for s in sizes(results)) + ")",
        ]
        for direction in ("encode", "decode"):
            series = []
            for codec in codec_order(results):
                data = results.get((direction, codec))
                if not data:
                    continue
                file = os.path.join(work, f"{direction}-{codec}.dat")
                with open(file, "w") as f:
                    for size in sorted(data):
                        f.write(f"{size} {data[size] / 1e9}\n")
                series.append(f"'{file}' using 1:2 with linespoints title '{codec}'")
            commands.append(f"set title '{direction}'")
            if not series:  # a --benchmark_filter left this direction out
                commands.append("set label 1 'not run' at graph 0.5, 0.5 center")
                commands.append("plot [4:32000000] [0.01:100] NaN notitle")
                commands.append("unset label 1")
                continue
            commands.append("plot " + ", ".join(series))
        commands.append("unset multiplot")
        subprocess.run(["gnuplot"], input="\n".join(commands), text=True, check=True)


def has_cairo():
    out = subprocess.run(["gnuplot", "-e", "set terminal"], capture_output=True, text=True)
    return "pngcairo" in out.stdout + out.stderr


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("json", help="codec_bench --benchmark_out file")
    parser.add_argument("--plot", help="where to write the PNG plot")
    args = parser.parse_args()
    results, context = load(args.json)
    if not results:
        sys.exit(f"{args.json}: no codec results")
    print(table(results))
    if args.plot:
        date = context.get("date", "")[:10]
        plot(results, args.plot, f"Dash-padded Base64 throughput, {date}, {cpu_name()}")


if __name__ == "__main__":
    main()
