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


if __name__ == "__main__":
    unittest.main()
