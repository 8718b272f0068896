#!/usr/bin/env python3
# SPDX-License-Identifier: Apache-2.0
"""Checks that the docs name only what exists, and document what the build reads.

In README.md and docs/*.md, every
  - path (a link's target, or a name in backticks or in a code block that starts with one of
    the tree's top-level entries, or a file name with an extension that ends some file's
    path) exists in the tree, and a link's #anchor is a heading of the page it names;
  - preset (after --preset, in a table whose first column is "preset", or written as
    `NAME` preset / preset `NAME` / `NAME` configuration) is a configure preset of
    CMakePresets.json or of a file that it includes;
  - Android.bp module (a `libquorvel_...` name with no extension) is a module of Android.bp;
  - QUORVEL_ variable is read somewhere in the build, the scripts or the code;
  - environment variable set as `NAME=...` is read by a script or program of the tree, or
    is one that the C library, the loader or a standard tool reads;
  - default said of a script's variable ("`ROUNDS` ... default 7", on one line) is the one
    the scripts read it with (`${ROUNDS:-7}`);
  - count of all configurations ("All 16 configurations", "the sixteen configurations",
    "Sixteen configurations" at a sentence's start) is the number of configurations that
    have tests, as the presets say;
  - sum row of a table (its first cell "sum" or "total") holds, in each column, the sum of
    the numbers above it: the first number of a cell is summed with the first numbers of
    the cells above, and so on; a number past those (as the 1015 of "464 + 551 = 1015") is
    the sum of the cell's own numbers before it;
  - table of configurations (its first column "preset") is the only one, and has a row for
    each configuration that has tests;
  - section named after a link to a page ("[testing.md](testing.md), "Deadlines"" or
    "(... ("Deadlines")") is a heading of that page, or the start of one before a ":".
And every option of the build (option() or set(... CACHE) of a QUORVEL_ name in
CMakeLists.txt and cmake/, outside tests/checks/'s own test projects) and every environment
variable that the scripts, the benchmarks or the test support read is named in README.md or
docs/.

    tests/checks/check-docs.py [--root DIR]    # prints what it flags; fails if anything is
    tests/checks/check-docs.py --self-test     # its own check, on a small tree of its own
"""

import argparse
import json
import os
import pathlib
import re
import sys
import tempfile

SKIP_DIRS = {".git", "build", "out", "__pycache__"}
# Paths that name what a build, an install or a device makes, not the tree.
GENERATED = ("build/", "out/", "/")
# Words in a path that stand for a name the reader chooses.
PLACEHOLDER = re.compile(r"[A-Z]{3,}|<|\*|\.\.\.|…|\$")
EXTENSIONS = (".cpp", ".h", ".py", ".sh", ".cmake", ".md", ".txt", ".json", ".go", ".png",
              ".bp", ".in")
# Environment variables that the C library, the loader, the sanitizers or standard tools
# read: a doc may set them without a script of the tree reading them.
EXTERNAL_ENV = {"LD_LIBRARY_PATH", "LD_PRELOAD", "PKG_CONFIG_PATH", "LSAN_OPTIONS",
                "ASAN_OPTIONS", "UBSAN_OPTIONS", "TSAN_OPTIONS", "PATH", "DEBIAN_FRONTEND",
                "CMAKE_BUILD_PARALLEL_LEVEL", "CC", "CXX", "TMPDIR", "HOME"}
# A configuration with tests says so in its "vendor" (scripts/presets.py).
TESTED_VENDOR = "quorvel/run-tests"
NUMBER_WORDS = ["zero", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine",
                "ten", "eleven", "twelve", "thirteen", "fourteen", "fifteen", "sixteen",
                "seventeen", "eighteen", "nineteen", "twenty", "twenty-one", "twenty-two",
                "twenty-three", "twenty-four", "twenty-five"]
# Bare file names that must end some file's path: sources. Others (codec.json, table.md)
# may name what a script writes.
SOURCE_EXTENSIONS = (".cpp", ".h", ".py", ".sh", ".cmake", ".go", ".bp")


class Tree:
    def __init__(self, root):
        self.root = root
        self.files = []
        for directory, dirs, names in os.walk(root):
            dirs[:] = [d for d in dirs if d not in SKIP_DIRS]
            for name in names:
                self.files.append(pathlib.Path(directory, name).relative_to(root).as_posix())
        self.file_set = set(self.files)
        self.dirs = {p.rsplit("/", i)[0] for p in self.files
                     for i in range(1, p.count("/") + 1)}
        self.top = {p.split("/")[0] for p in self.files}
        self.docs = ["README.md"] + sorted(f for f in self.files
                                           if f.startswith("docs/") and f.endswith(".md"))
        self.docs = [d for d in self.docs if d in self.file_set]
        self.doc_text = {d: (root / d).read_text() for d in self.docs}
        # The code that reads names; this script's own examples are not among it.
        self.code_text = {f: self._read(f) for f in self.files
                          if f not in self.doc_text and not f.endswith(".md")
                          and f != "tests/checks/check-docs.py"
                          and not f.endswith(".png") and not f.startswith("fuzz/corpus/")}

    def _read(self, name):
        try:
            return (self.root / name).read_text()
        except (UnicodeDecodeError, OSError):
            return ""

    def exists(self, path):
        path = path.rstrip("/")
        return path in self.file_set or path in self.dirs

    def ends_some_file(self, name):
        return any(f == name or f.endswith("/" + name) for f in self.files)

    def presets(self, tested_only=False):
        """The configure presets' names; with tested_only, those of the configurations that
        have tests (their "vendor" gives scripts/run-tests.sh their run time)."""
        names, seen = set(), set()

        def read(path):
            if path in seen or not path.exists():
                return
            seen.add(path)
            data = json.loads(path.read_text())
            names.update(p["name"] for p in data.get("configurePresets", [])
                         if not tested_only or (not p.get("hidden")
                                                and TESTED_VENDOR in p.get("vendor", {})))
            for included in data.get("include", []):
                read((path.parent / included).resolve())

        read((self.root / "CMakePresets.json").resolve())
        return names

    def modules(self):
        text = self.code_text.get("Android.bp", "")
        return set(re.findall(r'^\s*name:\s*"([^"]+)"', text, re.MULTILINE))


def mentions(tree):
    """(doc, line number, kind, text) for each backticked span, link target and code-block
    token of the docs."""
    found = []
    for doc, text in tree.doc_text.items():
        in_block = False
        for number, line in enumerate(text.splitlines(), 1):
            if line.lstrip().startswith("```"):
                in_block = not in_block
                continue
            if in_block:
                found.append((doc, number, "code", line))
                continue
            for span in re.findall(r"`([^`]+)`", line):
                found.append((doc, number, "span", span))
            for target in re.findall(r"\]\(([^)\s]+)\)", line):
                found.append((doc, number, "link", target))
            found.append((doc, number, "line", line))
    return found


def anchors(text):
    """The anchors of a page's headings, as GitHub makes them: lower case, punctuation
    dropped, spaces as hyphens."""
    return {re.sub(r"[^\w\- ]", "", line.lstrip("#").strip().lower()).replace(" ", "-")
            for line in text.splitlines() if line.startswith("#")}


def path_problems(tree, doc, number, kind, text):
    problems = []
    if kind == "link":
        if re.match(r"^[a-z]+:", text):
            return []
        target, _, anchor = text.partition("#")
        resolved = os.path.normpath(os.path.join(os.path.dirname(doc), target)) if target \
            else doc
        if not tree.exists(resolved):
            problems.append(f"{doc}:{number}: link to a missing path: {text}")
        elif anchor and resolved in tree.doc_text \
                and anchor not in anchors(tree.doc_text[resolved]):
            problems.append(f"{doc}:{number}: {resolved} has no heading #{anchor}")
        return problems
    if kind not in ("span", "code"):
        return []
    for token in re.split(r"[\s,;:()\"'=]+", text):
        token = token.strip(".")
        if not token or PLACEHOLDER.search(token) or token.startswith(GENERATED):
            continue
        if "/" in token and token.split("/")[0] in tree.top:
            if not tree.exists(token):
                problems.append(f"{doc}:{number}: missing path: {token}")
        elif token.endswith(EXTENSIONS) and re.fullmatch(r"[\w./+-]+", token) \
                and not token.startswith("-") and "." in token.lstrip("."):
            if kind == "span" and token.endswith(SOURCE_EXTENSIONS) \
                    and not tree.ends_some_file(token):
                problems.append(f"{doc}:{number}: no file of this name: {token}")
    return problems


PRESET_PATTERNS = (re.compile(r"--preset[= ]([\w-]+)"),
                   re.compile(r"`([\w-]+)` (?:preset|configuration)s?\b"),
                   re.compile(r"\b(?:preset|configuration)s? `([\w-]+)`"))


def preset_problems(tree):
    presets = tree.presets()
    problems = []
    for doc, text in tree.doc_text.items():
        table_first = False
        for number, line in enumerate(text.splitlines(), 1):
            named = []
            for pattern in PRESET_PATTERNS:
                named += pattern.findall(line)
            cells = [c.strip() for c in line.strip().strip("|").split("|")]
            if line.startswith("|"):
                if cells and cells[0] in ("preset", "ABI"):
                    table_first = cells[0]
                elif table_first and not set(cells[0]) <= set("-"):
                    column = cells if table_first == "ABI" else cells[:1]
                    for cell in column[1 if table_first == "ABI" else 0:]:
                        named += re.findall(r"`([\w-]+)`", cell)
            else:
                table_first = False
            for name in named:
                if name.isupper() or name in ("NAME",):
                    continue
                if name not in presets:
                    problems.append(f"{doc}:{number}: no preset named {name}")
    return problems


def module_problems(tree):
    modules = tree.modules()
    problems = []
    for doc, text in tree.doc_text.items():
        for number, line in enumerate(text.splitlines(), 1):
            for name in re.findall(r"(?<![\w./-])(libquorvel_[a-z0-9_]+)(?![\w.])", line):
                if name not in modules:
                    problems.append(f"{doc}:{number}: no Android.bp module named {name}")
    return problems


def build_options(tree):
    """{name: file} of the options of the build: option() and set(... CACHE)."""
    options = {}
    for name, text in tree.code_text.items():
        if not (name.endswith(("CMakeLists.txt", ".cmake"))) or name.startswith("tests/checks/"):
            continue
        text = re.sub(r"#[^\n]*", "", text)
        for option in re.findall(r"\boption\(\s*(QUORVEL_\w+)", text):
            options[option] = name
        for option in re.findall(r"\bset\(\s*(QUORVEL_\w+)[^)]*\bCACHE\b", text):
            options[option] = name
    return options


def environment_read(tree):
    """{name: file} of the environment variables that the scripts, benchmarks and test
    support read."""
    read = {}
    for name, text in tree.code_text.items():
        if name.endswith(".sh") or name.startswith("scripts/"):
            for variable in re.findall(r"\$\{([A-Z][A-Z0-9_]+):[-=+]", text):
                read[variable] = name
        for variable in re.findall(r"(?:getenv|os\.environ\.get|os\.environ\[)\(?\s*"
                                   r"[\"']([A-Z][A-Z0-9_]+)[\"']", text):
            read[variable] = name
    return read


def variable_problems(tree):
    problems = []
    code = "\n".join(tree.code_text.values())
    read = environment_read(tree)
    docs = "\n".join(tree.doc_text.values())
    for doc, text in tree.doc_text.items():
        for number, line in enumerate(text.splitlines(), 1):
            for name in set(re.findall(r"\b(QUORVEL_[A-Z0-9_]+)\b", line)):
                if not re.search(rf"\b{name}\b", code):
                    problems.append(f"{doc}:{number}: nothing reads {name}")
            for span in re.findall(r"`([^`]+)`", line):
                for name in re.findall(r"(?:^|\s)([A-Z][A-Z0-9_]+)=", span):
                    if name.startswith("QUORVEL_") or name in EXTERNAL_ENV:
                        continue
                    if name not in read:
                        problems.append(f"{doc}:{number}: no script reads {name}")
    for option, where in sorted(build_options(tree).items()):
        if not re.search(rf"\b{option}\b", docs):
            problems.append(f"{where}: option {option} is not in README.md or docs/")
    for variable, where in sorted(read.items()):
        if variable in EXTERNAL_ENV:
            continue
        if not re.search(rf"\b{variable}\b", docs):
            problems.append(f"{where}: environment variable {variable} is not in README.md "
                            f"or docs/")
    return problems


def script_defaults(tree):
    """{variable: default} of the scripts' ${NAME:-LITERAL} reads."""
    defaults = {}
    for name, text in tree.code_text.items():
        if name.endswith(".sh") or name.startswith("scripts/"):
            for variable, value in re.findall(r"\$\{([A-Z][A-Z0-9_]+):-([\w.]+)\}", text):
                defaults[variable] = value
    return defaults


def default_problems(tree):
    """A default said on a line, after a script variable's name, that is not the script's."""
    defaults = script_defaults(tree)
    problems = []
    if not defaults:
        return problems
    names = re.compile(r"\b(" + "|".join(sorted(defaults, key=len, reverse=True)) + r")\b")
    said = re.compile(r"\bdefaults? (?:is |to )?`?([\w.]+)`?")
    for doc, text in tree.doc_text.items():
        for number, line in enumerate(text.splitlines(), 1):
            for default in said.finditer(line):
                before = names.findall(line[:default.start()])
                if before and default.group(1) != defaults[before[-1]]:
                    problems.append(f"{doc}:{number}: {before[-1]}'s default is "
                                    f"{defaults[before[-1]]}, not {default.group(1)}")
    return problems


def count_problems(tree):
    """A count of configurations other than the number of configurations with tests."""
    count = len(tree.presets(tested_only=True))
    words = "|".join(sorted(NUMBER_WORDS, key=len, reverse=True))
    # A count of them all: "All 16", "the sixteen", or a sentence's first words; not "three
    # configurations at a time".
    pattern = re.compile(rf"(?:^|[.:;]\s+|\b(?:all|the)\s+)(\d+|{words})\s+(?:test\s+)?"
                         rf"configurations\b", re.IGNORECASE)
    problems = []
    for doc, text in tree.doc_text.items():
        for number, line in enumerate(text.splitlines(), 1):
            for said in pattern.findall(line):
                value = int(said) if said.isdigit() else NUMBER_WORDS.index(said.lower())
                if value != count:
                    problems.append(f"{doc}:{number}: {said} configurations, where the presets "
                                    f"have {count} with tests")
    return problems


def numbers(cell):
    return [float(n) for n in re.findall(r"(?<![\w.])\d+(?:\.\d+)?(?![\w.])", cell)]


def sum_problems(tree):
    """A table's sum row whose numbers are not the sums of the numbers above them."""
    problems = []
    for doc, text in tree.doc_text.items():
        rows = []
        for number, line in enumerate(text.splitlines(), 1):
            if not line.startswith("|"):
                rows = []
                continue
            cells = [c.strip() for c in line.strip().strip("|").split("|")]
            if set("".join(cells)) <= set("-: "):
                rows = []  # the separator: the rows above it were the header
                continue
            if cells[0].strip("*` ").lower() not in ("sum", "total"):
                rows.append(cells)
                continue
            for column, cell in enumerate(cells[1:], 1):
                said = numbers(cell)
                above = [numbers(row[column]) if column < len(row) else [] for row in rows]
                depth = max((len(n) for n in above), default=0)
                for index, value in enumerate(said):
                    if index < depth:
                        expected = sum(n[index] for n in above if index < len(n))
                    else:
                        expected = sum(said[:index])
                    # Each figure above may be rounded by half its last digit.
                    places = max((len(n.partition(".")[2]) for n in re.findall(
                        r"\d+(?:\.\d+)?", "".join(row[column] for row in rows
                                                   if column < len(row)) + cell)), default=0)
                    if abs(value - expected) > 0.5 * 10 ** -places * len(rows) if places \
                            else value != expected:
                        problems.append(f"{doc}:{number}: the sum row says {value:g} in column "
                                        f"{column + 1}, the numbers above it sum to "
                                        f"{expected:g}")
            rows = []
    return problems


def table_problems(tree):
    """The table of configurations: one, with a row for each configuration that has tests."""
    tables = []  # (doc, line number, names in its first column)
    for doc, text in tree.doc_text.items():
        rows = None
        for number, line in enumerate(text.splitlines(), 1):
            cells = [c.strip() for c in line.strip().strip("|").split("|")]
            if not line.startswith("|"):
                rows = None
            elif rows is None:
                if cells[0] == "preset":
                    rows = set()
                    tables.append((doc, number, rows))
                else:
                    rows = False
            elif rows is not False and not set(cells[0]) <= set("-: "):
                rows.update(re.findall(r"`([\w-]+)`", cells[0]))
    if not tables:
        return ["README.md, docs/: no table of configurations (a table whose first column is "
                "\"preset\")"]
    doc, number, names = tables[0]
    problems = [f"{other}:{line}: a second table of configurations; the first is {doc}:{number}"
                for other, line, _ in tables[1:]]
    problems += [f"{doc}:{number}: the table of configurations has no row for {name}"
                 for name in sorted(tree.presets(tested_only=True) - names)]
    return problems


SECTION_AFTER_LINK = re.compile(r"\]\(([^)#\s]+\.md)(?:#[^)]*)?\)(?:,\s*|\s*\()\"([^\"]+)\"")


def section_problems(tree):
    """A section named after a link that is not a heading of the page linked to."""
    headings = {doc: [re.sub(r"^#+\s*", "", line).strip() for line in text.splitlines()
                      if line.startswith("#")] for doc, text in tree.doc_text.items()}
    problems = []
    for doc, text in tree.doc_text.items():
        for said in SECTION_AFTER_LINK.finditer(text.replace("\n", " ")):
            target = os.path.normpath(os.path.join(os.path.dirname(doc), said.group(1)))
            name = " ".join(said.group(2).split())
            if target in headings and not any(h == name or h.startswith((name + ":", name + " ("))
                                              for h in headings[target]):
                number = text.count("\n", 0, said.start()) + 1
                problems.append(f"{doc}:{number}: {target} has no section \"{name}\"")
    return problems


def check(root):
    tree = Tree(root)
    problems = []
    for doc, number, kind, text in mentions(tree):
        problems += path_problems(tree, doc, number, kind, text)
    problems += preset_problems(tree)
    problems += module_problems(tree)
    problems += variable_problems(tree)
    problems += default_problems(tree)
    problems += count_problems(tree)
    problems += sum_problems(tree)
    problems += table_problems(tree)
    problems += section_problems(tree)
    return sorted(set(problems))


def self_test():
    """Each kind of fault, planted in a small tree, is flagged, and nothing else is."""
    files = {
        "CMakePresets.json": json.dumps({"version": 6, "include": ["more.json"],
                                         "configurePresets": [
                                             {"name": "base"},
                                             {"name": "tested", "vendor": {TESTED_VENDOR: {}}}]}),
        "more.json": json.dumps({"version": 6, "configurePresets": [{"name": "extra"}]}),
        "Android.bp": 'cc_library_shared {\n    name: "libquorvel_vendor",\n}\n',
        "CMakeLists.txt": "option(QUORVEL_SAID \"\" OFF)\noption(QUORVEL_UNSAID \"\" OFF)\n",
        "scripts/run.sh": "x=${ROUNDS:-5}\ny=${HIDDEN:-1}\n",
        "src/a.cpp": "",
        "README.md": "\n".join([
            "Run `cmake --workflow --preset base`, `ROUNDS=3 scripts/run.sh`, see "
            "[docs](docs/README.md) and `src/a.cpp`; `QUORVEL_SAID`, `libquorvel_vendor`.",
            "The `extra` preset.",
            "Faults: `src/gone.cpp`, [gone](docs/gone.md), `cmake --workflow --preset nope`,",
            "`libquorvel_nothing`, `QUORVEL_NOTHING`, `NOBODY=1 scripts/run.sh`.",
            "`ROUNDS=N` rounds (default 5), and one configuration; `ROUNDS` (default 4),",
            "the two configurations.",
            "",
            "| build | seconds |",
            "|---|---|",
            "| a | 1.5 + 2 |",
            "| b | 2 + 3 |",
            "| sum | 3.5 + 5 = 8.5 |",
            "",
            "| build | seconds |",
            "|---|---|",
            "| a | 4 |",
            "| **total** | 5 |",
            "",
            "| preset | what it shows |",
            "|---|---|",
            "| `extra` | a preset without tests |",
            "",
            "See [docs](docs/README.md), \"Docs\", and [docs](docs/README.md)",
            "(\"Gone\"); [docs](docs/README.md#docs), [gone](docs/README.md#gone).",
        ]) + "\n",
        "docs/README.md": "# Docs\n\nSee [the front page](../README.md).\n\n"
                          "| preset | again |\n|---|---|\n| `tested` | its row in a second table |\n",
    }
    expected = {
        "README.md:3: missing path: src/gone.cpp",
        "README.md:3: link to a missing path: docs/gone.md",
        "README.md:3: no preset named nope",
        "README.md:4: no Android.bp module named libquorvel_nothing",
        "README.md:4: nothing reads QUORVEL_NOTHING",
        "README.md:4: no script reads NOBODY",
        "CMakeLists.txt: option QUORVEL_UNSAID is not in README.md or docs/",
        "scripts/run.sh: environment variable HIDDEN is not in README.md or docs/",
        "README.md:5: ROUNDS's default is 5, not 4",
        "README.md:6: two configurations, where the presets have 1 with tests",
        "README.md:17: the sum row says 5 in column 2, the numbers above it sum to 4",
        "README.md:19: the table of configurations has no row for tested",
        "docs/README.md:5: a second table of configurations; the first is README.md:19",
        "README.md:23: docs/README.md has no section \"Gone\"",
        "README.md:24: docs/README.md has no heading #gone",
    }
    with tempfile.TemporaryDirectory() as work:
        root = pathlib.Path(work)
        for name, text in files.items():
            (root / name).parent.mkdir(parents=True, exist_ok=True)
            (root / name).write_text(text)
        found = set(check(root))
    if found != expected:
        print("check-docs self-test failed", file=sys.stderr)
        for line in sorted(expected - found):
            print(f"  not flagged: {line}", file=sys.stderr)
        for line in sorted(found - expected):
            print(f"  flagged wrongly: {line}", file=sys.stderr)
        return 1
    print(f"check-docs self-test: {len(expected)} faults flagged, nothing else")
    return 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", type=pathlib.Path,
                        default=pathlib.Path(__file__).resolve().parents[2])
    parser.add_argument("--self-test", action="store_true")
    args = parser.parse_args()
    if args.self_test:
        return self_test()
    problems = check(args.root.resolve())
    for problem in problems:
        print(problem)
    sys.stdout.flush()
    if problems:
        print(f"check-docs: {len(problems)} problems", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
