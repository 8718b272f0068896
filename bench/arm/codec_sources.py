# SPDX-License-Identifier: Apache-2.0
"""The codec's sources as the build lists them, and the NEON parts that the scripts cost.

Nothing here names a kernel's file: the sources come from the quorvel_codec library of
src/CMakeLists.txt, the kernels are the ARM sources among them, told apart by what they
compile to, and the encoder's assembly iteration is the ARM header that holds it.
"""

import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parents[2]
SOURCE_DIR = ROOT / "src"

# One line of the encoder's iteration in its header: "ld3 {...}, [%[in]]\n"  // comment
ITERATION_LINE = re.compile(r'^\s*"([^"]*)\\n"\s*(?://\s*(.*))?$', re.MULTILINE)


def device_flags():
    """The flags Soong gives the library's own sources on the device."""
    lines = (ROOT / "cmake" / "soong-device-flags.txt").read_text().splitlines()
    return [line.strip() for line in lines if line.strip() and not line.startswith("#")]


def _cmake_arguments(text, command, first):
    """The arguments of the first |command|(|first| ...) call in |text|, comments dropped."""
    text = re.sub(r"#[^\n]*", "", text)
    match = re.search(rf"\b{command}\(\s*{re.escape(first)}\b([^)]*)\)", text)
    return match.group(1).split() if match else None


def codec_sources(source_dir=SOURCE_DIR):
    """The quorvel_codec object library's sources, relative to |source_dir|, as its
    CMakeLists.txt lists them (a ${VARIABLE} among them read from its set() there)."""
    cmake_lists = source_dir / "CMakeLists.txt"
    text = cmake_lists.read_text()
    arguments = _cmake_arguments(text, "add_library", "quorvel_codec")
    if arguments is None:
        sys.exit(f"{cmake_lists}: no add_library(quorvel_codec ...)")
    sources = []
    for argument in arguments:
        variable = re.fullmatch(r"\$\{(\w+)\}", argument)
        if variable:
            sources += _cmake_arguments(text, "set", variable.group(1)) or []
        elif argument.endswith((".cpp", ".cc")):
            sources.append(argument)
    if not sources:
        sys.exit(f"{cmake_lists}: no sources found for quorvel_codec")
    return [re.sub(r"^\$\{CMAKE_CURRENT_SOURCE_DIR\}/", "", s) for s in sources]


def arm_sources(source_dir=SOURCE_DIR):
    """The codec's ARM kernel sources: each compiles on every architecture and holds code
    only for its own."""
    found = [s for s in codec_sources(source_dir) if s.startswith("codec/arm/")]
    if not found:
        sys.exit("no codec/arm/ sources in quorvel_codec")
    return found


def encoder_iteration_header(source_dir=SOURCE_DIR):
    """The ARM header that holds the AArch64 encoder's iteration in assembly."""
    found = [path for path in sorted((source_dir / "codec" / "arm").glob("*.h"))
             if "%[in]" in path.read_text() and ITERATION_LINE.search(path.read_text())]
    if len(found) != 1:
        sys.exit(f"expected one header of src/codec/arm/ with the encoder's iteration, "
                 f"found {[str(p) for p in found]}")
    return found[0]


def kernel_name(source):
    """The name that the kernel in |source| gives itself ({"name", encode, decode})."""
    match = re.search(r'Kernel\s+\w+\s*=\s*\{\s*"([^"]+)"', source.read_text())
    return match.group(1) if match else source.stem
