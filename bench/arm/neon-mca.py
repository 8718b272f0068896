#!/usr/bin/env python3
# SPDX-License-Identifier: Apache-2.0
"""Static cost of the NEON kernels on the device's cores, from llvm-mca's models.

For each model, in cycles per 48 bytes of binary data (one 64-character step): the
kernel's inner loops, found in its assembly; one whole 64 KiB driver call, traced under
qemu; and the other encoding loops of bench/arm/NeonEncodeLoops.cpp. In cycles per call:
the exports' whole calls on 30, 100 and 512 bytes (CALL_SIZES), traced the same way. Every build uses the
device flags of cmake/soong-device-flags.txt, in two builds a table (generic, and
-mcpu=cortex-a55), for AArch64 and for 32-bit ARM. The AArch64 table opens with two fixed
rows that the run does not compute: the public NEON64 encoder, the reference (mca.py says
how and when it was costed), and the target, 0.95 of it.

What each row means, the models and the options are told once, in docs/benchmarks.md ("ARM
cost"). The codec's sources are those of quorvel_codec in src/CMakeLists.txt, the kernels
the ARM sources among them (codec_sources.py). Progress goes to stderr; the whole run takes
about 95 seconds on 12 cores.

usage: bench/arm/neon-mca.py [--arch aarch64|arm|both] [--cpus a,b,...]
                             [--arm-cpus a,b,...] [--no-whole-call] [--exports-only]
                             [--extra-flags=FLAGS] [--plain] [--sources DIR]

--extra-flags=FLAGS adds FLAGS to both builds (with =, as FLAGS starts with -); the rows keep
their labels, and each table's header line gives the flags in full.
"""

import argparse
import pathlib
import re
import subprocess
import sys
import tempfile
import time
import typing

sys.dont_write_bytecode = True  # no __pycache__ in the tree

import asm_loops  # noqa: E402
import codec_sources  # noqa: E402
import mca  # noqa: E402
import qemu_trace  # noqa: E402

HERE = pathlib.Path(__file__).resolve().parent
ITERATIONS = 100
BYTES = 64 * 1024
# The exports' whole calls that the tables cost too, in cycles per call: small inputs, where
# the driver's checks, the dispatch and the last group weigh as much as the kernel's loops.
CALL_SIZES = (30, 100, 512)
STEP = mca.STEP
STARTED = time.monotonic()


def progress(message):
    print(f"neon-mca [{time.monotonic() - STARTED:3.0f} s] {message}", file=sys.stderr,
          flush=True)


class Build(typing.NamedTuple):
    name: str
    flags: tuple         # added to the device flags


class Target(typing.NamedTuple):
    """An architecture that a NEON kernel is built for, and how its code is read."""
    name: str
    clang: tuple         # clang's target and arch flags
    triple: str          # llvm-mca's
    qemu: tuple
    comment: str         # what starts a comment in its assembly
    register: str        # a general-purpose register, as a regular expression
    vector_load: re.Pattern   # a vector load of data, as an instruction
    vector_store: re.Pattern
    sample: str          # one instruction that every model of it runs
    cpus: str
    builds: tuple
    loops: bool          # whether bench/arm/NeonEncodeLoops.cpp has loops for it


AARCH64 = Target(
    "AArch64", ("--target=aarch64-linux-gnu",), "aarch64-linux-gnu", ("qemu-aarch64",),
    "//", r"x\d+",
    re.compile(r"ld[1-4]\s.*|(?:ldu?r|ldp)\s+q\d+,.*"),
    re.compile(r"st[1-4]\s.*|(?:stu?r|stp)\s+q\d+,.*"),
    "add x0, x0, #1",
    "cortex-a55,cortex-a510,cortex-a520,cortex-a76,cortex-a78,cortex-x1,cortex-a710,"
    "cortex-x2,cortex-x3,cortex-x4,cortex-a720,neoverse-n1,neoverse-v1,neoverse-v2",
    (Build("generic", ()), Build("-mcpu=cortex-a55", ("-mcpu=cortex-a55",))),
    True)

# Soong's armv7-a-neon flags, hard-float (see above); Thumb-2, as Soong builds arm code.
ARM = Target(
    "32-bit ARM", ("--target=arm-linux-gnueabihf", "-march=armv7-a", "-mfpu=neon", "-mthumb"),
    "thumbv7a-linux-gnueabihf", ("qemu-arm",), "@", r"r\d+|lr",
    re.compile(r"vld[1-4]\.\d+\s.*|vldr\s+[dq]\d+,.*"),
    re.compile(r"vst[1-4]\.\d+\s.*|vstr\s+[dq]\d+,.*"),
    "add r0, r0, #1", "cortex-a57,cortex-a72",
    (Build("generic", ()),
     Build("-mcpu=cortex-a55", ("-mcpu=cortex-a55", "-mfpu=neon-fp-armv8"))),
    False)



def mca_row(code, cpus, iterations, target):
    """llvm-mca's total cycles for |code| on each of |cpus|."""
    return mca.row(code, cpus, iterations, target.triple)


def model_name(cpu, target):
    return mca.model_name(cpu, target.triple, target.sample)


def inner_loop_row(function, body, memory, cpus, work, target, label):
    """The costs of the loop of |body| that moves the most data, and what it moves."""
    candidates = [(asm_loops.data_advance(asm_loops.instructions(loop, target), memory,
                                          target), loop)
                  for loop in asm_loops.loops(body, target)]
    if not candidates or max(c[0] for c in candidates) == 0:
        sys.exit(f"no vector loop found in {function}")
    moved, loop = max(candidates, key=lambda c: c[0])
    code = "\n".join(asm_loops.instructions(loop, target)) + "\n"
    (work / f"{label}-loop.s").write_text(code)
    row = [cycles / ITERATIONS * STEP / moved
           for cycles in mca_row(code, cpus, ITERATIONS, target)]
    row.append(f"{moved} B/iteration, {len(asm_loops.instructions(loop, target)) - 1} "
               f"instructions")
    return row


def compile_to_asm(source, source_dir, flags, work, target):
    asm_path = work / (source.stem + ".s")
    mca.run(["clang++-19", *target.clang, *flags, f"-I{source_dir}", "-S", "-o", asm_path,
             source])
    return asm_loops.functions(asm_path.read_text())


def kernel_functions(funcs, target):
    """{direction: mangled name} of the kernel's encoder and decoder among |funcs|: the one
    function whose name starts with the direction and that has a loop, or None."""
    found = {}
    for direction in ("encode", "decode"):
        names = [n for n in funcs if re.search(rf"\d+{direction}\w*E", n)
                 and asm_loops.loops(funcs[n], target)]
        if len(names) > 1:
            sys.exit(f"expected one {direction} function with a loop, found {names}")
        found[direction] = names[0] if names else None
    return found if all(found.values()) else None


def kernel_source(source_dir, flags, work, target):
    """(source, its functions, the encoder and decoder) of the codec's ARM source that
    holds the kernel for |target|: the others compile to nothing there."""
    found = []
    for name in codec_sources.arm_sources(source_dir):
        source = source_dir / name
        funcs = compile_to_asm(source, source_dir, flags, work, target)
        kernel = kernel_functions(funcs, target)
        if kernel:
            found.append((source, funcs, kernel))
    if len(found) != 1:
        sys.exit(f"expected one codec/arm/ source with a {target.name} kernel, found "
                 f"{[str(f[0]) for f in found]}")
    return found[0]


def loop_figures(source_dir, flags, cpus, work, target):
    source, funcs, kernel = kernel_source(source_dir, flags, work, target)
    progress(f"{target.name}: costing the inner loops of {source.relative_to(source_dir)}")
    rows = {}
    for direction, memory in (("encode", "ld"), ("decode", "st")):
        name = kernel[direction]
        rows[f"{direction}, inner loop"] = inner_loop_row(
            name, funcs[name], memory, cpus, work, target, direction)
    return source, rows


def tried_loop_figures(source_dir, flags, cpus, work, target):
    """A row for each encoding loop of NeonEncodeLoops.cpp, in the file's order."""
    source = HERE / "NeonEncodeLoops.cpp"
    funcs = compile_to_asm(source, source_dir, flags, work, target)
    # The file's table of loops names them in order.
    order = re.findall(r'\{"(\w+)", \1\}', source.read_text())
    rows = {}
    for name in order:
        mangled = [n for n in funcs if re.search(rf"\d+loops\d+{name}E", n)]
        if len(mangled) != 1:
            sys.exit(f"expected one function {name} in {source.name}, found {mangled}")
        rows[f"tried: {name}"] = inner_loop_row(mangled[0], funcs[mangled[0]], "ld", cpus, work,
                                                target, name)
    return rows


def build_probe(source_dir, flags, work, target):
    binary = work / "neon_mca_probe"
    mca.run(["clang++-19", *target.clang, *flags, f"-I{source_dir}", "-static", "-o", binary,
             HERE / "NeonMcaProbe.cpp", HERE / "NeonEncodeLoops.cpp",
             *(source_dir / source for source in codec_sources.codec_sources(source_dir))])
    return binary


def build_export_probe(source_dir, flags, work, target):
    """ExportCallProbe.cpp on the codec and the buffer exports of |source_dir|, with the
    public header and the stand-ins' headers of the same tree."""
    binary = work / "export_call_probe"
    tree = source_dir.parent
    mca.run(["clang++-19", *target.clang, *flags, f"-I{source_dir}", f"-I{tree / 'include'}",
             f"-I{tree / 'platform' / 'include'}", "-static", "-o", binary,
             HERE / "ExportCallProbe.cpp", source_dir / "codec" / "BufferExports.cpp",
             *(source_dir / source for source in codec_sources.codec_sources(source_dir))])
    return binary


def check_tried_loops(binary, target):
    """Fails unless every loop of NeonEncodeLoops.cpp encodes as the scalar kernel does."""
    result = subprocess.run([*target.qemu, binary, "check-loops"], capture_output=True,
                            text=True)
    if result.returncode != 0:
        sys.exit(f"an encoding loop tried disagrees with the scalar kernel:\n"
                 f"{result.stdout}{result.stderr}")


def traced_code(text, trace):
    """The instructions of |trace| as llvm-mca reads them, each branch's label "1f" right
    after it (qemu_trace.disassembly())."""
    return "".join(text[pc] + ("\n1:\n" if "1f" in text[pc] else "\n") for pc in trace)


def whole_call_figures(binary, kernel, cpus, work, target):
    """The 64 KiB calls on the NEON kernel (the probe's "neon", labelled |kernel|, its own
    name) and on the scalar kernel."""
    text = qemu_trace.disassembly(binary, target)
    rows = {}
    steps = BYTES / STEP
    for direction in ("encode", "decode"):
        for probe_kernel, label in (("neon", kernel), ("scalar", "scalar")):
            progress(f"{target.name}: tracing and costing a 64 KiB {direction} call, {label}")
            # The driver's call on a given kernel, in the probe's function of its own:
            # probe::encodeCall(Kernel const&).
            trace = qemu_trace.traced_call(binary, (direction, probe_kernel),
                                           rf"probe\d+{direction}CallE", work, target)
            code = traced_code(text, trace)
            (work / f"{direction}-{label}-trace.s").write_text(code)
            row = [cycles / steps for cycles in mca_row(code, cpus, 1, target)]
            row.append(f"{len(trace)} instructions executed")
            rows[f"{direction}, 64 KiB call, {label}"] = row
    return rows


def export_call_figures(binary, cpus, work, target):
    """The exports' calls of CALL_SIZES bytes, or their text, in cycles per call."""
    text = qemu_trace.disassembly(binary, target)
    rows = {}
    for direction in ("encode", "decode"):
        for size in CALL_SIZES:
            progress(f"{target.name}: tracing and costing a {size} B {direction} call of the "
                     f"export")
            trace = qemu_trace.traced_call(binary, (direction, str(size)),
                                           rf"android\d+Base64_{direction.capitalize()}E",
                                           work, target)
            # Loads of the dispatch's choice are acquires: ARMv8.3's ldapr where -mcpu
            # allows it, which some models do not schedule; costed as ldar, the stronger one.
            code = re.sub(r"^ldapr([bh]?)\b", r"ldar\1", traced_code(text, trace),
                          flags=re.MULTILINE)
            (work / f"{direction}-{size}-export-trace.s").write_text(code)
            row = mca_row(code, cpus, 1, target)
            row.append(f"cycles per call; {len(trace)} instructions executed")
            rows[f"{direction}, {size} B call, exports"] = row
    return rows


def distinct_models(cpu_list, target):
    """The cores of |cpu_list| whose model is not already in the table, and for each of
    them the others that run on its model: such a core adds nothing but its name."""
    cpus, same = [], {}
    for cpu in cpu_list.split(","):
        model = model_name(cpu, target)
        first = next((c for c in cpus if model_name(c, target) == model), None)
        if first is None:
            cpus.append(cpu)
        else:
            same.setdefault(first, []).append(cpu)
    return cpus, same


def reference_rows(cpus):
    """The reference encoder's row, and the row of its target, where it has a figure."""
    public = [mca.REFERENCE_ENCODER.get(cpu) for cpu in cpus]
    if all(figure is None for figure in public):
        return {}
    return {
        "public NEON64 encoder (reference)": public + [mca.REFERENCE_SOURCE],
        f"target: encoder at or below {mca.TARGET_RATIO} of it": [
            mca.target(cpu) for cpu in cpus] + ["to a tenth, rounded down"],
    }


def print_table(target, flags, rows, cpus, same, unit=f"cycles per {STEP} bytes of binary data"):
    headers = [f"{cpu} ({model_name(cpu, target)} model)" for cpu in cpus]
    print(f"{target.name}: {unit}; llvm-mca-19, "
          f"clang++-19 {' '.join(target.clang)} {' '.join(flags)}")
    print()
    print("| | " + " | ".join(headers) + " | |")
    print("|---|" + "---|" * len(headers) + "---|")
    for name, row in rows.items():
        print(f"| {name} | " + " | ".join("" if v is None else f"{v:.1f}" for v in row[:-1])
              + f" | {row[-1]} |")
    shared = [f"{cpu}: also {', '.join(others)}" for cpu, others in same.items()]
    if shared:
        print()
        print("Costed on the same model: " + "; ".join(shared) + ".")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--sources", type=pathlib.Path, default=codec_sources.SOURCE_DIR,
                        help="the library's source directory, which the codec's includes "
                             "are relative to")
    parser.add_argument("--arch", choices=("aarch64", "arm", "both"), default="both")
    parser.add_argument("--cpus", default=AARCH64.cpus, help="the AArch64 table's cores")
    parser.add_argument("--arm-cpus", default=ARM.cpus, help="the 32-bit ARM table's cores")
    parser.add_argument("--extra-flags", default="",
                        metavar="FLAGS",
                        help="added to the device flags in every build; write "
                             "--extra-flags=-mcpu=... (with =) for flags that start with -")
    parser.add_argument("--plain", action="store_true",
                        help="plain -O2 -std=c++17 in place of the device flags")
    parser.add_argument("--no-whole-call", action="store_true")
    parser.add_argument("--exports-only", action="store_true",
                        help="only the exports' calls, which build with the sources of any "
                             "revision (--sources)")
    args = parser.parse_args()
    targets = {"aarch64": [(AARCH64, args.cpus)], "arm": [(ARM, args.arm_cpus)],
               "both": [(AARCH64, args.cpus), (ARM, args.arm_cpus)]}[args.arch]
    base_flags = ((["-O2", "-std=c++17"] if args.plain else codec_sources.device_flags())
                  + args.extra_flags.split())
    source_dir = args.sources.resolve()

    for index, (target, cpu_list) in enumerate(targets):
        cpus, same = distinct_models(cpu_list, target)
        rows = reference_rows(cpus) if target.loops and not args.exports_only else {}
        tried = {}
        for build in target.builds:
            flags = base_flags + list(build.flags)
            with tempfile.TemporaryDirectory(prefix="neon-mca.") as tmp:
                work = pathlib.Path(tmp)
                if args.exports_only:
                    progress(f"{target.name}, {build.name}: building the exports' probe")
                    built = export_call_figures(
                        build_export_probe(source_dir, flags, work, target), cpus, work, target)
                    rows.update({f"{build.name}, {name}": row for name, row in built.items()})
                    continue
                progress(f"{target.name}, {build.name}: compiling the kernels")
                source, built = loop_figures(source_dir, flags, cpus, work, target)
                if not args.no_whole_call or target.loops:
                    progress(f"{target.name}, {build.name}: building the probe")
                    binary = build_probe(source_dir, flags, work, target)
                if not args.no_whole_call:
                    built.update(whole_call_figures(binary, codec_sources.kernel_name(source),
                                                    cpus, work, target))
                    progress(f"{target.name}, {build.name}: building the exports' probe")
                    built.update(export_call_figures(
                        build_export_probe(source_dir, flags, work, target), cpus, work,
                        target))
                if target.loops:
                    progress(f"{target.name}, {build.name}: checking and costing the loops "
                             f"tried")
                    check_tried_loops(binary, target)
                    tried.update({f"{build.name}, {name}": row for name, row in
                                  tried_loop_figures(source_dir, flags, cpus, work,
                                                     target).items()})
            rows.update({f"{build.name}, {name}": row for name, row in built.items()})
        rows.update(tried)
        if index > 0:
            print()
        print_table(target, base_flags, rows, cpus, same,
                    *(["cycles per call"] if args.exports_only else []))
    progress("done")


if __name__ == "__main__":
    main()
