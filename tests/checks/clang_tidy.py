#!/usr/bin/env python3
# SPDX-License-Identifier: Apache-2.0
"""Runs clang-tidy, with the checks of the source tree's .clang-tidy, over every source of this
project in a build's compile_commands.json (never GoogleTest's or Benchmark's), each source
once, and fails on any finding. The findings are listed file by file, each once however many
sources include its header, before clang-tidy's full output with each finding's path.

  clang_tidy.py --run-clang-tidy run-clang-tidy-19 --clang-tidy clang-tidy-19 \\
      --build-dir BUILD --source-dir SOURCE --work-dir DIR --jobs 8
"""

import argparse
import collections
import json
import os
import re
import subprocess
import sys

# The project's own code, relative to the source tree.
PROJECT_DIRS = ("src", "include", "tests", "bench", "fuzz", "platform", "examples")
FINDING = re.compile(r"^(/[^:]+):(\d+):(\d+): (?:error|warning): (.*) \[([^\]]+)\]$")
# run-clang-tidy-13 has clang-tidy colour its output whatever it is written to.
COLOUR = re.compile(r"\x1b\[[0-9;]*m")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    for option in ("run-clang-tidy", "clang-tidy", "build-dir", "source-dir", "work-dir"):
        parser.add_argument("--" + option, required=True)
    parser.add_argument("--jobs", type=int, default=8)
    args = parser.parse_args()
    source_dir = os.path.realpath(args.source_dir)

    # A source that several targets compile (the tests' shared support) is checked once.
    with open(os.path.join(args.build_dir, "compile_commands.json")) as f:
        commands = json.load(f)
    prefixes = tuple(os.path.join(source_dir, d) + os.sep for d in PROJECT_DIRS)
    chosen = {}
    for command in commands:
        path = os.path.realpath(os.path.join(command["directory"], command["file"]))
        if path.startswith(prefixes):
            chosen.setdefault(path, command)
    if not chosen:
        sys.exit(f"no source of {source_dir} in {args.build_dir}/compile_commands.json")
    os.makedirs(args.work_dir, exist_ok=True)
    with open(os.path.join(args.work_dir, "compile_commands.json"), "w") as f:
        json.dump(list(chosen.values()), f, indent=1)

    run = subprocess.run(
        [args.run_clang_tidy, "-clang-tidy-binary", args.clang_tidy, "-p", args.work_dir,
         "-j", str(args.jobs), "-quiet"],
        cwd=source_dir, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)

    by_file = collections.defaultdict(set)
    output = COLOUR.sub("", run.stdout)
    for line in output.splitlines():
        match = FINDING.match(line)
        # A finding counts in the project's own files, not in a header of a build tree.
        if match and os.path.realpath(match.group(1)).startswith(prefixes):
            path, row, column, text, checks = match.groups()
            checks = checks.replace(",-warnings-as-errors", "")
            by_file[os.path.relpath(path, source_dir)].add(
                (int(row), int(column), f"{text} [{checks}]"))

    total = sum(len(found) for found in by_file.values())
    if total:
        print(f"{os.path.basename(args.clang_tidy)}: {total} findings in {len(by_file)} files, "
              f"over {len(chosen)} sources")
        for path in sorted(by_file):
            print(f"{path}: {len(by_file[path])}")
            for row, column, text in sorted(by_file[path]):
                print(f"    {row}:{column}: {text}")
        print("\nclang-tidy's output, with each finding's path:\n" + output)
        return 1
    if run.returncode != 0:
        print(output)
        print(f"{args.run_clang_tidy} failed without a finding", file=sys.stderr)
        return 1
    print(f"{os.path.basename(args.clang_tidy)}: no findings over {len(chosen)} sources")
    return 0


if __name__ == "__main__":
    sys.exit(main())
