#!/usr/bin/env python3
# SPDX-License-Identifier: Apache-2.0
"""Says what a test run tested, from what the tests themselves printed.

For each configuration it reads ctest's record of the run, build/NAME/Testing/Temporary/
LastTest.log: each test's command (natively, or under qemu-ARCH -cpu MODEL) and its output.
The codec's test programs print a "[ KERNEL   ] NAME: ..." line for each kernel of the build,
whether this CPU runs it and, if not, what it lacks; GoogleTest prints "[  SKIPPED ]" for
each skipped case, after the reason. A configuration whose programs this machine cannot run
says why in build/NAME/tests-not-run.txt. From these it reports, for each kernel, where it
ran and where it could not, for each configuration, the skipped cases by reason, and the
configurations whose test programs were built but not run.

    scripts/test-coverage.py NAME...             the report
    scripts/test-coverage.py --summary NAME...   one line: the kernels that ran nowhere, the
                                                 count of skipped cases, and the
                                                 configurations whose programs did not run
"""
import argparse
import collections
import os
import pathlib
import re
import shlex
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
KERNEL_LINE = re.compile(r"^\[ KERNEL   \] (\S+): (runs on this CPU|not run on this CPU: (.*))$")
RUN_LINE = re.compile(r"^\[ RUN      \] (\S+)$")
SKIPPED_LINE = re.compile(r"^\[  SKIPPED \] (\S+) \(")


def log_path(build, name):
    return build / name / "Testing" / "Temporary" / "LastTest.log"


def tests(text):
    """(ctest name, command, output lines, passed) for each test in a LastTest.log."""
    entries = re.split(r"^\d+/\d+ Testing: ", text, flags=re.MULTILINE)[1:]
    for entry in entries:
        name = entry.split("\n", 1)[0].strip()
        command = re.search(r"^Command: (.*)$", entry, re.MULTILINE)
        output = re.search(r"^Output:\n-+\n(.*?)<end of output>", entry, re.DOTALL | re.MULTILINE)
        yield (name, shlex.split(command.group(1)) if command else [],
               output.group(1).splitlines() if output else [],
               re.search(r"^Test Passed\.$", entry, re.MULTILINE) is not None)


def where(command):
    """Where a command runs its program: natively, or under an emulator as a CPU model."""
    for index, word in enumerate(command):
        emulator = os.path.basename(word)
        if emulator.startswith("qemu-"):
            rest = command[index + 1:]
            if "-cpu" in rest and rest.index("-cpu") + 1 < len(rest):
                return f"under {emulator} -cpu {rest[rest.index('-cpu') + 1]}"
            return f"under {emulator} (its default CPU)"
    return "natively"


def skipped_cases(output):
    """(case, reason) for each case that GoogleTest skipped."""
    case, reason, after_skip = None, None, False
    for line in output:
        run = RUN_LINE.match(line)
        if run:
            case, reason, after_skip = run.group(1), None, False
            continue
        skipped = SKIPPED_LINE.match(line)
        if skipped and skipped.group(1) == case:
            yield case, reason or "no reason given"
            case = None
        elif after_skip and reason is None and line.strip():
            reason = line.strip()
        elif line.endswith(": Skipped"):
            after_skip = True


class Coverage:
    def __init__(self):
        # kernel -> where -> "ran" or reason -> configurations
        self.kernels = collections.OrderedDict()
        # configuration -> (where, reason) -> [cases]
        self.skips = collections.OrderedDict()
        self.missing = []
        # configuration -> why its test programs were built but not run
        self.programs_not_run = collections.OrderedDict()

    def read(self, build, configuration):
        not_run = build / configuration / "tests-not-run.txt"
        if not_run.exists():
            self.programs_not_run[configuration] = not_run.read_text().strip()
        path = log_path(build, configuration)
        if not path.exists():
            self.missing.append(configuration)
            return
        self.skips.setdefault(configuration, collections.OrderedDict())
        for _, command, output, passed in tests(path.read_text(errors="replace")):
            place = where(command)
            for line in output:
                kernel = KERNEL_LINE.match(line)
                if kernel:
                    name, reason = kernel.group(1), kernel.group(3)
                    outcome = reason if reason else ("ran" if passed else "failed")
                    places = self.kernels.setdefault(name, collections.OrderedDict())
                    outcomes = places.setdefault(place, collections.OrderedDict())
                    outcomes.setdefault(outcome, [])
                    if configuration not in outcomes[outcome]:
                        outcomes[outcome].append(configuration)
            for case, reason in skipped_cases(output):
                self.skips[configuration].setdefault((place, reason), []).append(case)

    def not_run(self):
        """{kernel: reasons} of the kernels that ran nowhere."""
        found = collections.OrderedDict()
        for name, places in self.kernels.items():
            if not any("ran" in outcomes for outcomes in places.values()):
                found[name] = sorted({outcome for outcomes in places.values()
                                      for outcome in outcomes if outcome != "ran"})
        return found

    def skipped_count(self):
        return sum(len(cases) for by in self.skips.values() for cases in by.values())

    def report(self):
        lines = ["=== What this run tested, as the tests report it "
                 "(build/NAME/Testing/Temporary/LastTest.log)", "Kernels:"]
        width = max((len(name) for name in self.kernels), default=0)
        for name, places in self.kernels.items():
            label = name
            # Natively first, then each emulated CPU as the runs met them.
            for place in sorted(places, key=lambda place: place != "natively"):
                for outcome, configurations in places[place].items():
                    said = ", ".join(configurations)
                    if outcome == "ran":
                        text = f"ran {place}: {said}"
                    elif outcome == "failed":
                        text = f"FAILED {place}: {said}"
                    else:
                        run = "on this CPU" if place == "natively" else place
                        text = f"not run {run} ({outcome}): {said}"
                    lines.append(f"  {label:<{width}}  {text}")
                    label = ""
        if not self.kernels:
            lines.append("  no codec test program reported its kernels")
        lines.append("Skipped test cases, by configuration:")
        for configuration, by in self.skips.items():
            for (place, reason), cases in by.items():
                run = "" if place == "natively" else f" {place}"
                lines.append(f"  {configuration}: {len(cases)}{run}: {reason}")
        if not any(self.skips.values()):
            lines.append("  none")
        for configuration in self.missing:
            lines.append(f"  {configuration}: no test record (its tests did not run)")
        for configuration, reason in self.programs_not_run.items():
            lines.append(f"{configuration}: its test programs were built, not run: {reason}")
        return "\n".join(lines)

    def summary(self):
        said = []
        not_run = self.not_run()
        if not_run:
            said.append("not run on this machine: " + "; ".join(
                f"{name} ({', '.join(reasons)})" for name, reasons in not_run.items()))
        else:
            said.append("every kernel ran")
        count = self.skipped_count()
        said.append(f"{count} test case{'s' if count != 1 else ''} skipped"
                    + (" (listed above)" if count else ""))
        if self.programs_not_run:
            said.append("test programs built, not run: " + ", ".join(self.programs_not_run))
        return "; ".join(said)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--summary", action="store_true")
    parser.add_argument("--build-dir", type=pathlib.Path, default=ROOT / "build")
    parser.add_argument("configurations", nargs="+")
    args = parser.parse_args()
    coverage = Coverage()
    for configuration in args.configurations:
        coverage.read(args.build_dir, configuration)
    print(coverage.summary() if args.summary else coverage.report())
    return 0


if __name__ == "__main__":
    sys.exit(main())
