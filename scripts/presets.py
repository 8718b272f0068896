#!/usr/bin/env python3
"""Keeps the build, test and workflow presets of CMakePresets.json in step with its configure
presets, so that a configuration is one configure preset written by hand.

`cmake --workflow --preset NAME` needs, beside the configure preset NAME, a build preset, a
test preset when the configuration has tests, and the workflow that runs them in turn, each
naming NAME. This script writes those, one line each, after the hidden build and test presets
that are written by hand (the generated test presets inherit the hidden test preset "base"):

    scripts/presets.py --write    writes them into CMakePresets.json, and lays the whole
                                  file out in one way (a value on one line if it fits)
    scripts/presets.py --check    shows what --write would change and fails, if anything
    scripts/presets.py --tested   names the configurations that have tests, longest first

A configuration has tests unless it turns QUORVEL_BUILD_TESTS off and QUORVEL_BUILD_FUZZERS
is not on, as CMakeLists.txt decides. The "seconds" of its "quorvel/run-tests" vendor object
say roughly how long its workflow takes from a clean tree (none: 0); only their order matters:
scripts/run-tests.sh starts the longest first, so that its lanes finish together.
"""
import argparse
import difflib
import json
import pathlib
import sys

PRESETS = pathlib.Path(__file__).resolve().parent.parent / "CMakePresets.json"
TEST_BASE = "base"
VENDOR = "quorvel/run-tests"
WIDTH = 100
INDENT = "  "


def parents(preset):
    inherits = preset.get("inherits", [])
    return [inherits] if isinstance(inherits, str) else inherits


def cache_variables(name, configure):
    """The preset's cache variables with what it inherits; the first parent named wins."""
    preset = configure[name]
    merged = {}
    for parent in reversed(parents(preset)):
        merged.update(cache_variables(parent, configure))
    merged.update(preset.get("cacheVariables", {}))
    return merged


def is_on(variables, name, default):
    value = variables.get(name)
    if isinstance(value, dict):
        value = value.get("value")
    if value is None:
        return default
    value = value.upper()
    return not (value in ("", "0", "OFF", "NO", "FALSE", "N", "IGNORE", "NOTFOUND") or
                value.endswith("-NOTFOUND"))


def has_tests(name, configure):
    variables = cache_variables(name, configure)
    return (is_on(variables, "QUORVEL_BUILD_TESTS", True) or
            is_on(variables, "QUORVEL_BUILD_FUZZERS", False))


def generated(document):
    """The document with its build, test and workflow presets made from its configure presets."""
    configure = {preset["name"]: preset for preset in document.get("configurePresets", [])}
    build = [preset for preset in document.get("buildPresets", []) if preset.get("hidden")]
    test = [preset for preset in document.get("testPresets", []) if preset.get("hidden")]
    workflow = []
    for name, preset in configure.items():
        if preset.get("hidden"):
            continue
        build.append({"name": name, "configurePreset": name})
        steps = [{"type": "configure", "name": name}, {"type": "build", "name": name}]
        if has_tests(name, configure):
            test.append({"name": name, "inherits": TEST_BASE, "configurePreset": name})
            steps.append({"type": "test", "name": name})
        entry = {"name": name}
        if "displayName" in preset:
            entry["displayName"] = preset["displayName"]
        entry["steps"] = steps
        workflow.append(entry)
    result = dict(document)
    result["buildPresets"] = build
    result["testPresets"] = test
    result["workflowPresets"] = workflow
    return result


def layout(value, depth, lead):
    """VALUE as JSON at DEPTH, on one line if it fits after LEAD characters, else expanded."""
    line = json.dumps(value, ensure_ascii=False)
    if (not isinstance(value, (dict, list)) or not value or
            len(INDENT) * depth + lead + len(line) <= WIDTH):
        return line
    return expanded(value, depth)


def expanded(value, depth):
    inner = INDENT * (depth + 1)
    if isinstance(value, dict):
        items = []
        for key, item in value.items():
            head = json.dumps(key, ensure_ascii=False) + ": "
            items.append(inner + head + layout(item, depth + 1, len(head)))
        opening, closing = "{", "}"
    else:
        items = [inner + layout(item, depth + 1, 0) for item in value]
        opening, closing = "[", "]"
    return opening + "\n" + ",\n".join(items) + "\n" + INDENT * depth + closing


def text(document):
    """The canonical layout: each preset written by hand with a key a line, each generated
    preset on one line, and within them whatever fits in WIDTH columns on one line."""
    lines = []
    for key, value in document.items():
        head = INDENT + json.dumps(key) + ": "
        if key.endswith("Presets"):
            entries = []
            for preset in value:
                hand_written = key == "configurePresets" or preset.get("hidden")
                body = (expanded(preset, 2) if hand_written else
                        json.dumps(preset, ensure_ascii=False))
                entries.append(INDENT * 2 + body)
            lines.append(head + "[\n" + ",\n".join(entries) + "\n" + INDENT + "]")
        else:
            lines.append(head + layout(value, 1, len(head) - len(INDENT)))
    return "{\n" + ",\n".join(lines) + "\n}\n"


def tested(document):
    configure = document.get("configurePresets", [])
    byname = {preset["name"]: preset for preset in configure}
    names = [preset["name"] for preset in configure
             if not preset.get("hidden") and has_tests(preset["name"], byname)]

    def seconds(name):
        return byname[name].get("vendor", {}).get(VENDOR, {}).get("seconds", 0)

    return sorted(names, key=seconds, reverse=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    action = parser.add_mutually_exclusive_group(required=True)
    action.add_argument("--write", action="store_true")
    action.add_argument("--check", action="store_true")
    action.add_argument("--tested", action="store_true")
    args = parser.parse_args()

    current = PRESETS.read_text()
    document = json.loads(current)
    if args.tested:
        print("\n".join(tested(document)))
        return 0
    wanted = text(generated(document))
    if args.write:
        if wanted != current:
            PRESETS.write_text(wanted)
        return 0
    if wanted == current:
        return 0
    sys.stdout.writelines(difflib.unified_diff(current.splitlines(True), wanted.splitlines(True),
                                               "CMakePresets.json", "as scripts/presets.py "
                                               "--write leaves it"))
    print("CMakePresets.json is out of step with its configure presets: run "
          "scripts/presets.py --write", file=sys.stderr)
    return 1


if __name__ == "__main__":
    sys.exit(main())
