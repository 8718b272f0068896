#!/usr/bin/env python3
# SPDX-License-Identifier: Apache-2.0
"""Writes the build, test and workflow presets of every configuration, so that a configuration
is one configure preset written by hand.

CMakePresets.json includes two files. cmake/presets/configurations.json is written by hand: the
hidden configure presets that configurations inherit, one configure preset per configuration,
and the hidden test preset "base" that every configuration's tests run with. The other,
cmake/presets/workflows.json, is this script's: for each configuration, the build preset, the
test preset if it has tests, and the workflow preset that `cmake --workflow --preset NAME` runs.

    scripts/presets.py --write    writes cmake/presets/workflows.json
    scripts/presets.py --check    fails, showing the difference, unless --write would leave
                                  that file as it is
    scripts/presets.py --tested   names the configurations that have tests, longest first

A configuration has tests if it says roughly how long its workflow takes from a clean tree:
"vendor": {"quorvel/run-tests": {"seconds": N}}, a positive whole number; only their order
matters: scripts/run-tests.sh starts the longest first, so that its lanes finish together.
Every configuration must inherit, directly or through its bases, the hidden preset "base",
which gives it its generator, its build tree build/NAME and the project's settings.
"""
import argparse
import difflib
import json
import pathlib
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
CONFIGURATIONS = pathlib.Path("cmake/presets/configurations.json")
GENERATED = pathlib.Path("cmake/presets/workflows.json")
BASE = "base"
TEST_BASE = "base"
VENDOR = "quorvel/run-tests"
VERSION = 6


class Refused(Exception):
    pass


def parents(preset):
    inherits = preset.get("inherits", [])
    return [inherits] if isinstance(inherits, str) else inherits


def reaches_base(name, byname, path=()):
    if name == BASE:
        return True
    if name in path:
        raise Refused(f"configure preset '{name}' inherits itself: {' -> '.join(path + (name,))}")
    if name not in byname:
        raise Refused(f"configure preset '{path[-1]}' inherits '{name}', which "
                      f"{CONFIGURATIONS} does not define")
    # Every parent, so that a name that is not defined is refused even beside "base".
    return any([reaches_base(parent, byname, path + (name,)) for parent in parents(byname[name])])


def seconds(preset):
    """The configuration's rough run time if it has tests, else None."""
    vendor = preset.get("vendor", {}).get(VENDOR)
    if vendor is None:
        return None
    value = vendor.get("seconds") if isinstance(vendor, dict) else None
    if not isinstance(value, int) or isinstance(value, bool) or value <= 0:
        raise Refused(f"configuration '{preset['name']}': \"vendor\": {{\"{VENDOR}\": "
                      f"{{\"seconds\": N}}}} must give N as a positive whole number, not "
                      f"{json.dumps(vendor)}")
    return value


def configurations(document):
    """The configurations (visible configure presets) in order, each checked."""
    presets = document.get("configurePresets", [])
    byname = {preset["name"]: preset for preset in presets}
    if BASE not in byname or not byname[BASE].get("hidden"):
        raise Refused(f"{CONFIGURATIONS} defines no hidden configure preset '{BASE}'")
    if not any(preset.get("name") == TEST_BASE and preset.get("hidden")
               for preset in document.get("testPresets", [])):
        raise Refused(f"{CONFIGURATIONS} defines no hidden test preset '{TEST_BASE}'")
    found = []
    for preset in presets:
        if preset.get("hidden"):
            continue
        if not reaches_base(preset["name"], byname):
            inherited = ", ".join(parents(preset)) or "nothing"
            raise Refused(f"configuration '{preset['name']}' does not reach the hidden preset "
                          f"'{BASE}' through what it inherits ({inherited}): without it, it has "
                          f"no generator and no build tree of its own; add \"{BASE}\" to its "
                          f"\"inherits\"")
        found.append((preset, seconds(preset)))
    return found


def generated(document):
    build, test, workflow = [], [], []
    for preset, time in configurations(document):
        name = preset["name"]
        build.append({"name": name, "configurePreset": name})
        steps = [{"type": "configure", "name": name}, {"type": "build", "name": name}]
        if time is not None:
            test.append({"name": name, "inherits": TEST_BASE, "configurePreset": name})
            steps.append({"type": "test", "name": name})
        entry = {"name": name}
        if "displayName" in preset:
            entry["displayName"] = preset["displayName"]
        entry["steps"] = steps
        workflow.append(entry)
    lines = ["{", f'  "version": {VERSION},',
             f'  "include": [{json.dumps(CONFIGURATIONS.name)}],']
    groups = [("buildPresets", build), ("testPresets", test), ("workflowPresets", workflow)]
    for index, (key, presets) in enumerate(groups):
        body = ",\n".join("    " + json.dumps(preset, ensure_ascii=False) for preset in presets)
        lines.append(f'  "{key}": [\n{body}\n  ]' + ("," if index + 1 < len(groups) else ""))
    return "\n".join(lines) + "\n}\n"


def tested(document):
    timed = [(preset["name"], time) for preset, time in configurations(document)
             if time is not None]
    return [name for name, _ in sorted(timed, key=lambda entry: entry[1], reverse=True)]


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    action = parser.add_mutually_exclusive_group(required=True)
    action.add_argument("--write", action="store_true")
    action.add_argument("--check", action="store_true")
    action.add_argument("--tested", action="store_true")
    parser.add_argument("--source-dir", type=pathlib.Path, default=ROOT,
                        help="the source tree (default: the one that holds this script)")
    args = parser.parse_args()

    source = args.source_dir / CONFIGURATIONS
    target = args.source_dir / GENERATED
    try:
        document = json.loads(source.read_text())
        if args.tested:
            print("\n".join(tested(document)))
            return 0
        wanted = generated(document)
    except (OSError, ValueError, KeyError, Refused) as error:
        print(f"presets.py: {error}", file=sys.stderr)
        return 1
    current = target.read_text() if target.exists() else ""
    if args.write:
        if wanted != current:
            target.write_text(wanted)
        return 0
    if wanted == current:
        return 0
    sys.stdout.writelines(difflib.unified_diff(current.splitlines(True), wanted.splitlines(True),
                                               str(GENERATED), "as scripts/presets.py --write "
                                               "leaves it"))
    print(f"{GENERATED} is out of step with the configure presets: run scripts/presets.py "
          "--write", file=sys.stderr)
    return 1


if __name__ == "__main__":
    sys.exit(main())
