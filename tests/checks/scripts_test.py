#!/usr/bin/env python3
# SPDX-License-Identifier: Apache-2.0
"""What scripts/presets.py and scripts/run-tests.sh refuse, and why, on scratch copies."""
import json
import os
import pathlib
import shutil
import subprocess
import tempfile
import unittest

ROOT = pathlib.Path(__file__).resolve().parents[2]
PRESETS = ROOT / "scripts" / "presets.py"
RUN_TESTS = ROOT / "scripts" / "run-tests.sh"
COVERAGE = ROOT / "scripts" / "test-coverage.py"


def run(*command, env=None, cwd=None):
    return subprocess.run(command, capture_output=True, text=True, env=env, cwd=cwd, timeout=60)


class Presets(unittest.TestCase):
    """A scratch tree with this tree's presets, one configuration added to them."""

    def setUp(self):
        self.fresh()

    def fresh(self):
        self.tree = pathlib.Path(tempfile.mkdtemp())
        self.addCleanup(shutil.rmtree, self.tree)
        shutil.copy(ROOT / "CMakePresets.json", self.tree)
        shutil.copytree(ROOT / "cmake" / "presets", self.tree / "cmake" / "presets")
        self.configurations = self.tree / "cmake" / "presets" / "configurations.json"
        self.generated = self.tree / "cmake" / "presets" / "workflows.json"

    def add(self, preset):
        document = json.loads(self.configurations.read_text())
        document["configurePresets"].append(preset)
        self.configurations.write_text(json.dumps(document, indent=2))

    def presets(self, *args):
        return run(str(PRESETS), "--source-dir", str(self.tree), *args)

    def test_refuses_each_configuration_it_cannot_write_saying_why(self):
        cases = [
            ({"name": "new", "inherits": "clang", "vendor": {"quorvel/run-tests": {"seconds": 5}}},
             "configuration 'new' does not reach the hidden preset 'base' through what it "
             "inherits (clang)"),
            ({"name": "new"}, "does not reach the hidden preset 'base' through what it inherits "
             "(nothing)"),
            ({"name": "new", "inherits": ["base", "no-such-base"]},
             "configure preset 'new' inherits 'no-such-base', which"),
            ({"name": "new", "inherits": "new"}, "inherits itself: new -> new"),
        ] + [({"name": "new", "inherits": "base", "vendor": {"quorvel/run-tests": seconds}},
              "must give N as a positive whole number")
             for seconds in ({"seconds": 0}, {"seconds": "10"}, {"seconds": True}, {}, 10)]
        before = self.generated.read_text()
        for preset, reason in cases:
            with self.subTest(preset=preset):
                self.fresh()
                self.add(preset)
                for action in ("--write", "--check", "--tested"):
                    result = self.presets(action)
                    self.assertEqual(result.returncode, 1, action)
                    self.assertIn(reason, result.stderr, action)
                self.assertEqual(self.generated.read_text(), before)

    def test_a_configuration_is_one_configure_preset(self):
        self.add({"name": "new", "inherits": "bundled",
                  "vendor": {"quorvel/run-tests": {"seconds": 100000}}})
        self.add({"name": "new-release", "inherits": "release"})
        result = self.presets("--check")
        self.assertEqual(result.returncode, 1)
        self.assertIn("run scripts/presets.py --write", result.stderr)
        self.assertEqual(self.presets("--write").returncode, 0)
        self.assertEqual(self.presets("--check").returncode, 0)
        self.assertEqual(self.presets("--tested").stdout.split()[0], "new")
        self.assertNotIn("new-release", self.presets("--tested").stdout.split())

        written = json.loads(self.generated.read_text())
        workflows = {preset["name"]: preset["steps"] for preset in written["workflowPresets"]}
        self.assertEqual([step["type"] for step in workflows["new"]],
                         ["configure", "build", "test"])
        self.assertEqual([step["type"] for step in workflows["new-release"]],
                         ["configure", "build"])
        # CMake itself takes the two files as they are.
        listed = run("cmake", "--list-presets=all", cwd=self.tree)
        self.assertEqual(listed.returncode, 0, listed.stderr)
        self.assertIn('"new-release"', listed.stdout)


class RunTests(unittest.TestCase):
    def test_refuses_a_lane_count_that_is_not_a_positive_integer(self):
        for lanes in ("0", "-1", "abc", "2x", "1.5", " 3", "00"):
            with self.subTest(lanes=lanes):
                result = run(str(RUN_TESTS), env=dict(os.environ, QUORVEL_TEST_LANES=lanes))
                self.assertEqual(result.returncode, 2)
                self.assertIn("QUORVEL_TEST_LANES must be a positive whole number", result.stderr)
                self.assertNotIn("division", result.stderr)


def last_test_log(*tests):
    """A LastTest.log as ctest writes it, of (name, command, output, passed) tests."""
    text = "Start testing: Jan 01 00:00 UTC\n" + "-" * 58 + "\n"
    for number, (name, command, output, passed) in enumerate(tests, 1):
        text += (f"{number}/{len(tests)} Testing: {name}\n{number}/{len(tests)} Test: {name}\n"
                 f"Command: {command}\nDirectory: /tmp\nOutput:\n" + "-" * 58 + "\n"
                 f"{output}<end of output>\nTest time =   0.10 sec\n" + "-" * 58 + "\n"
                 f"Test {'Passed' if passed else 'Failed'}.\n\n")
    return text


class TestCoverage(unittest.TestCase):
    """The coverage report, from the runs' own records: a CPU without AVX-512 VBMI natively,
    and an emulated AArch64 core."""

    KERNELS_X86 = ("[ KERNEL   ] avx512vbmi: not run on this CPU: it lacks AVX-512 VBMI\n"
                   "[ KERNEL   ] scalar: runs on this CPU\n")
    SKIP = ("[ RUN      ] All/Codec.Encodes/avx512vbmi\n"
            "tests/support/TestCodecs.h:112: Skipped\n"
            "this CPU cannot run the avx512vbmi kernel\n\n"
            "[  SKIPPED ] All/Codec.Encodes/avx512vbmi (0 ms)\n"
            "[ RUN      ] All/Codec.Encodes/scalar\n"
            "[       OK ] All/Codec.Encodes/scalar (0 ms)\n"
            "[  SKIPPED ] 1 test, listed below:\n"
            "[  SKIPPED ] All/Codec.Encodes/avx512vbmi\n")

    def test_says_where_each_kernel_ran_and_what_was_skipped(self):
        build = pathlib.Path(tempfile.mkdtemp())
        self.addCleanup(shutil.rmtree, build)
        logs = {
            "host": last_test_log(("codec_test", '"/b/host/tests/codec_test"',
                                   self.KERNELS_X86 + self.SKIP, True)),
            "arm64": last_test_log(("codec_test", '"env" "LSAN_OPTIONS=detect_leaks=0" '
                                    '"/usr/bin/qemu-aarch64" "-cpu" "cortex-a53" "-L" "/usr/x" '
                                    '"/b/arm64/tests/codec_test"',
                                    "[ KERNEL   ] neon64: runs on this CPU\n", True)),
        }
        for name, text in logs.items():
            path = build / name / "Testing" / "Temporary" / "LastTest.log"
            path.parent.mkdir(parents=True)
            path.write_text(text)
        (build / "arm64" / "tests-not-run.txt").write_text("no arm64 runner here\n")
        report = run(str(COVERAGE), "--build-dir", str(build), "host", "arm64", "gone")
        self.assertEqual(report.returncode, 0, report.stderr)
        lines = [line.split() for line in report.stdout.splitlines()]
        for expected in ("avx512vbmi not run on this CPU (it lacks AVX-512 VBMI): host",
                         "scalar ran natively: host",
                         "neon64 ran under qemu-aarch64 -cpu cortex-a53: arm64",
                         "host: 1: this CPU cannot run the avx512vbmi kernel",
                         "gone: no test record (its tests did not run)",
                         "arm64: its test programs were built, not run: no arm64 runner here"):
            self.assertIn(expected.split(), lines)
        summary = run(str(COVERAGE), "--summary", "--build-dir", str(build), "host", "arm64")
        self.assertEqual(summary.stdout.strip(), "not run on this machine: avx512vbmi (it lacks "
                                                 "AVX-512 VBMI); 1 test case skipped (listed above); "
                                                 "test programs built, not run: arm64")


if __name__ == "__main__":
    unittest.main()
