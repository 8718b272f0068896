#!/usr/bin/env python3
"""Static cost of the NEON kernels on the device's cores, from llvm-mca's models.

No ARM device is at hand, and qemu shows correctness but cannot time anything. llvm-mca
estimates how many cycles a stretch of instructions takes on a core from that core's
scheduling model (in-order for Cortex-A55 and A510, out-of-order for the others). This
script prints, for each model, in cycles per 48 bytes of binary data (one 64-character step
of the NEON kernel):

  inner loop   the kernel's inner loops in steady state. The kernel's source is compiled
               to assembly; each innermost loop is found by the loop-header label that
               clang marks and the branch back to it; the loop that moves the most bytes an
               iteration is the inner loop. Its bytes an iteration are how far it advances
               the pointer that its vector loads (encoding) or stores (decoding) are based
               on, which counts the groups that it encodes on general-purpose registers
               too. llvm-mca runs it for 100 iterations (its default).

  64 KiB call  one whole call of the driver (encode/decode on a given kernel) on 65536
               bytes, or on their 87384-character text: setup, vector loop, tail, scalar
               finish. A probe program (bench/arm/NeonMcaProbe.cpp) is linked with the
               codec's sources and run under qemu, which logs every translation block that
               it executes; the instructions executed from the driver's entry until it
               returns form one straight-line trace, on which llvm-mca runs once. It sees
               calls and branches as instructions: no branch misprediction, every load an
               L1 hit.

  encoding loops tried
               the other encoding loops of bench/arm/NeonEncodeLoops.cpp, each costed as
               the kernel's inner loop is. The probe first checks each of them against the
               scalar kernel under qemu, at every length up to a few iterations.

Everything compiles with clang++-19 and the flags of cmake/soong-device-flags.txt, the
flags Soong gives this library's sources on the device: -O2, and above all the
integer-overflow and bounds sanitizers, which add checks to every scalar size computation
that the compiler cannot prove safe. Each table has two builds:

  generic           the device flags alone: Soong adds an -march or -mcpu only where a
                    device's cpu_variant asks for one;
  -mcpu=cortex-a55  what Soong adds for a cpu_variant of cortex-a55, cortex-a75 or
                    cortex-a76, the cores of most arm64 devices (for 32-bit ARM with
                    -mfpu=neon-fp-armv8).

llvm-19 costs several cores on another's model: cortex-a76, a78 and x1 on Cortex-A57's;
cortex-a710, x2, x3, x4 and a720 on Neoverse-N2's; cortex-a520 on the A510's. The header
names the model each column runs on, and a line under the table the cores that share it.
These are estimates from vendors' models, not timings.

The AArch64 table opens with the public NEON64 codec's hand-written encoder, compiled by
clang-19 -O2 and costed by llvm-mca-19 in the same way, as the reference that the
library's encoder must stay at or below 0.95 times of.

A second table does the same for 32-bit ARM, the device's secondary architecture, whose
processes run on the same cores: src/codec/arm/Arm32NeonKernel.cpp and the probe are compiled
with --target=arm-linux-gnueabihf and Soong's arch flags for armv7-a-neon (-march=armv7-a
-mfpu=neon -mthumb), and run under qemu-arm. Soong also gives -mfloat-abi=softfp, which
Debian's hard-float C library cannot link; this code passes no floating-point value, so
the calling convention changes nothing in it. For 32-bit ARM llvm-19 has one model of an
A-profile ARMv8 core, Cortex-A57's (also used for cortex-a72): cortex-a55, cortex-a76 and
neoverse-n1 have none there.

usage: bench/arm/neon-mca.py [--arch aarch64|arm|both] [--cpus a,b,...]
                             [--arm-cpus a,b,...] [--no-whole-call] [--extra-flags FLAGS]
                             [--plain] [--sources DIR]
"""

import argparse
import concurrent.futures
import functools
import math
import os
import pathlib
import re
import subprocess
import sys
import tempfile
import typing

ROOT = pathlib.Path(__file__).resolve().parents[2]
HERE = pathlib.Path(__file__).resolve().parent
ITERATIONS = 100
BYTES = 64 * 1024
STEP = 48

# The codec's sources that the probe links, relative to --sources: the dispatch, the driver,
# the scalar kernel and the NEON kernels (each compiles on every architecture and holds code
# only for its own).
DRIVER_SOURCES = ("codec/Dispatch.cpp", "codec/Driver.cpp", "codec/KernelTable.cpp",
                  "codec/ScalarKernel.cpp", "codec/arm/Aarch64NeonKernel.cpp",
                  "codec/arm/Arm32NeonKernel.cpp")

# The public NEON64 codec's encoder, in cycles per 48 bytes, compiled by clang-19 -O2 and
# costed by llvm-mca-19 on each model: the reference row.
PUBLIC_NEON64_ENCODER = {"cortex-a55": 25.0, "cortex-a510": 19.8, "cortex-a76": 26.0,
                         "cortex-a710": 16.5, "neoverse-n1": 14.5, "neoverse-v1": 9.0,
                         "neoverse-v2": 12.0}
TARGET_RATIO = 0.95


def run(cmd, **kwargs):
    result = subprocess.run(cmd, capture_output=True, text=True, **kwargs)
    if result.returncode != 0:
        sys.exit(f"failed ({result.returncode}): {' '.join(map(str, cmd))}\n{result.stderr}")
    return result.stdout


def device_flags():
    lines = (ROOT / "cmake" / "soong-device-flags.txt").read_text().splitlines()
    return [line.strip() for line in lines if line.strip() and not line.startswith("#")]


class Build(typing.NamedTuple):
    name: str
    flags: tuple         # added to the device flags


class Target(typing.NamedTuple):
    """An architecture that a NEON kernel is built for, and how its code is read."""
    name: str
    clang: tuple         # clang's target and arch flags
    triple: str          # llvm-mca's
    qemu: tuple
    source: str          # the kernel's, relative to --sources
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
    "codec/arm/Aarch64NeonKernel.cpp", "//", r"x\d+",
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
    "thumbv7a-linux-gnueabihf", ("qemu-arm",), "codec/arm/Arm32NeonKernel.cpp", "@", r"r\d+|lr",
    re.compile(r"vld[1-4]\.\d+\s.*|vldr\s+[dq]\d+,.*"),
    re.compile(r"vst[1-4]\.\d+\s.*|vstr\s+[dq]\d+,.*"),
    "add r0, r0, #1", "cortex-a57,cortex-a72",
    (Build("generic", ()),
     Build("-mcpu=cortex-a55", ("-mcpu=cortex-a55", "-mfpu=neon-fp-armv8"))),
    False)


# --- Loops in the generated assembly -------------------------------------------------------

def functions(asm):
    """{mangled name: [lines]} for every function in clang's assembly output."""
    result, name, body = {}, None, []
    for line in asm.splitlines():
        match = re.match(r"^([\w.$]+):", line)
        # "@function" in AArch64's assembly, "%function" in 32-bit ARM's
        if match and name is None and re.search(
                rf"\.type\t{re.escape(match.group(1))},[@%]function", asm):
            name, body = match.group(1), []
        elif name is not None:
            if line.startswith(".Lfunc_end"):
                result[name] = body
                name = None
            else:
                body.append(line)
    return result


def loops(body, target):
    """The innermost loops of a function: lists of lines from header label to back branch."""
    found = []
    for start, line in enumerate(body):
        match = re.match(r"^(\.LBB\w+):.*Loop Header", line)
        if not match:
            continue
        label = match.group(1)
        # b, b.ne (AArch64), bne and bne.w (Thumb-2)
        ends = [i for i, l in enumerate(body)
                if re.search(rf"\bb(\.?[a-z]{{2}})?(\.w)?\s+{re.escape(label)}$",
                             l.split(target.comment)[0].strip())]
        ends = [i for i in ends if i > start]
        if ends:
            found.append(body[start:ends[-1] + 1])
    # Innermost: holds no other loop's header.
    return [loop for loop in found
            if not any("Loop Header" in l for l in loop[1:])]


def instructions(lines, target):
    """Lines without comments and directives, labels kept, for llvm-mca."""
    kept = []
    for line in lines:
        code = line.split(target.comment)[0].rstrip()
        if code.strip() and not code.strip().startswith("."):
            kept.append(code)
        elif re.match(r"^\.LBB\w+:", code):
            kept.append(code)
    return kept


def is_vector_access(instruction, kind, target):
    """A vector load (kind "ld") or store ("st") of data: not a spill, not a scalar access."""
    pattern = target.vector_load if kind == "ld" else target.vector_store
    return (pattern.fullmatch(instruction) is not None
            and not re.search(r"\[sp\b", instruction))


def copy_of(instruction, target):
    """(copy, pointer) where |instruction| makes a copy of a pointer, moved or not: mov, or
    add of a constant to another register."""
    r = target.register
    match = re.fullmatch(rf"(?:mov(?:\.w)?\s+({r}),\s*({r}|sp)|"
                         rf"add(?:\.w)?\s+({r}),\s*({r}|sp),\s*#\d+)", instruction)
    if not match:
        return None
    copy, source = (match.group(1), match.group(2)) if match.group(1) else match.group(3, 4)
    return None if copy == source else (copy, source)


def transfer_bytes(operands):
    """Bytes that a 32-bit ARM vector load or store moves: 8 for each D register it names."""
    registers = re.search(r"\{([^}]*)\}", operands)
    return 8 * len(re.findall(r"\bd\d+", registers.group(1))) if registers else 0


def data_advance(lines, kind, target):
    """Bytes an iteration that the loop advances the pointer its vector loads (kind "ld")
    or stores ("st") of data are based on, or 0 when it has none.

    The accesses may use that pointer itself, post-incremented or not, or a copy of it
    made in the loop; the loop moves the pointer by adding to it and by post-incrementing
    it (AArch64 "[x0], #48"; 32-bit ARM "[r0]!", by the bytes moved). Its advance counts
    both, and nothing done to the copies. Scalar accesses in the same loop use the same
    pointer, so the advance counts the bytes that they move too."""
    instructions = [" ".join(line.split(None, 1)) for line in lines if len(line.split()) > 1]
    # A copy used before the loop makes it again was made in the previous iteration.
    copies = dict(filter(None, (copy_of(i, target) for i in instructions)))
    advance, pointers = {}, set()
    r = target.register
    for instruction in instructions:
        op, operands = instruction.split(" ", 1)
        # Thumb-2 also adds in place with two operands: "add r0, #48".
        step = re.fullmatch(rf"(add|sub)s?(?:\.w)?\s+({r}),\s*(?:({r}),\s*)?#(\d+)",
                            instruction)
        if step and step.group(3) in (None, step.group(2)):
            sign = 1 if step.group(1) == "add" else -1
            advance[step.group(2)] = advance.get(step.group(2), 0) + sign * int(step.group(4))
            continue
        copy = copy_of(instruction, target)
        if copy:
            copies[copy[0]] = copy[1]
            continue
        memory = re.search(rf"\[({r})([^\]]*)\](!?)(?:,\s*#(\d+))?", operands)
        if not memory:
            continue
        base = memory.group(1)
        if memory.group(4):  # post-incremented
            advance[base] = advance.get(base, 0) + int(memory.group(4))
        elif memory.group(3) and not memory.group(2).startswith(","):  # "[r0]!", "[r0:128]!"
            advance[base] = advance.get(base, 0) + transfer_bytes(operands)
        if is_vector_access(instruction, kind, target):
            seen = set()
            while base in copies and base not in seen:
                seen.add(base)
                base = copies[base]
            pointers.add(base)
    # Spills and reloads address the stack; tables and constants, a pointer that stays.
    moved = {advance.get(pointer, 0) for pointer in pointers if pointer != "sp"} - {0}
    if len(moved) > 1:
        sys.exit(f"vector accesses on pointers that advance differently: {moved}")
    return moved.pop() if moved else 0


# llvm-mca runs one process per model at a time: a 64 KiB call's trace takes it seconds.
POOL = concurrent.futures.ThreadPoolExecutor(max_workers=min(8, os.cpu_count() or 1))


def mca_row(code, cpus, iterations, target):
    """llvm-mca's total cycles for |code| on each of |cpus|."""
    return list(POOL.map(lambda cpu: mca_cycles(code, cpu, iterations, target), cpus))


def mca_cycles(code, cpu, iterations, target):
    out = run(["llvm-mca-19", f"-mtriple={target.triple}", f"-mcpu={cpu}",
               f"-iterations={iterations}", "-"], input=code)
    return int(re.search(r"Total Cycles:\s+(\d+)", out).group(1))


@functools.lru_cache(maxsize=None)
def model_name(cpu, target):
    """The scheduling model that llvm-mca uses for |cpu|, from its resource names."""
    out = run(["llvm-mca-19", f"-mtriple={target.triple}", f"-mcpu={cpu}", "-"],
              input=target.sample + "\n")
    match = re.search(r"\[[\d.]+\]\s+- (\w+?)Unit", out)
    return match.group(1) if match else "?"


def inner_loop_row(function, body, memory, cpus, work, target, label):
    """The costs of the loop of |body| that moves the most data, and what it moves."""
    candidates = [(data_advance(instructions(loop, target), memory, target), loop)
                  for loop in loops(body, target)]
    if not candidates or max(c[0] for c in candidates) == 0:
        sys.exit(f"no vector loop found in {function}")
    moved, loop = max(candidates, key=lambda c: c[0])
    code = "\n".join(instructions(loop, target)) + "\n"
    (work / f"{label}-loop.s").write_text(code)
    row = [cycles / ITERATIONS * STEP / moved
           for cycles in mca_row(code, cpus, ITERATIONS, target)]
    row.append(f"{moved} B/iteration, {len(instructions(loop, target)) - 1} instructions")
    return row


def compile_to_asm(source, source_dir, flags, work, target):
    asm_path = work / (source.stem + ".s")
    run(["clang++-19", *target.clang, *flags, f"-I{source_dir}", "-S", "-o", asm_path,
         source])
    return functions(asm_path.read_text())


def loop_figures(source_dir, flags, cpus, work, target):
    funcs = compile_to_asm(source_dir / target.source, source_dir, flags, work, target)
    rows = {}
    for direction, memory in (("encode", "ld"), ("decode", "st")):
        names = [n for n in funcs if re.search(rf"\d+{direction}\w*Neon", n)]
        if len(names) != 1:
            sys.exit(f"expected one NEON {direction} function, found {names}")
        rows[f"{direction}, inner loop"] = inner_loop_row(
            names[0], funcs[names[0]], memory, cpus, work, target, direction)
    return rows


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


# --- Whole calls, traced under qemu --------------------------------------------------------

def disassembly(binary, target):
    """{address: instruction text} of the probe, its branch targets made llvm-mca labels.

    Absolute targets and literal addresses become the label "1f", which the trace puts
    right after the instruction: any label assembles the same instruction, and one just
    ahead is in reach of every branch, Thumb-2's cbz, which only branches forward, too."""
    text = {}
    for line in run(["llvm-objdump-19", "-d", "--no-show-raw-insn", binary]).splitlines():
        match = re.match(r"^\s+([0-9a-f]+):\s+(\S.*)$", line)
        if not match:
            continue
        insn = match.group(2).split(target.comment)[0].strip()
        insn = re.sub(r"0x[0-9a-f]+ <[^>]*>", "1f", insn)
        if re.match(r"^(b|bl|blx|b\.\w+|b(eq|ne|hs|lo|mi|pl|hi|ls|ge|lt|gt|le)(\.w)?|b\.w|"
                    r"cbn?z|tbn?z|adrp?)\s", insn):
            insn = re.sub(r"(?<=[\s,])(0x)?[0-9a-f]+$", "1f", insn)
        text[int(match.group(1), 16)] = insn
    return text


def symbols(binary):
    """[(start, end, name)] of the probe's functions."""
    result = []
    for line in run(["llvm-nm-19", "-S", "--defined-only", binary]).splitlines():
        fields = line.split()
        if len(fields) == 4 and fields[2] in "tTwW":
            start = int(fields[0], 16)
            result.append((start, start + int(fields[1], 16), fields[3]))
    return result


def traced_call(binary, direction, kernel, work, target):
    """Addresses of the instructions executed inside the driver's call, in order."""
    log = work / f"qemu-{direction}-{kernel}.log"
    subprocess.run([*target.qemu, "-d", "in_asm,exec,nochain", "-D", log, binary,
                    direction, kernel], check=True)
    blocks, order, current = {}, [], None
    for line in log.read_text(errors="replace").splitlines():
        if line.startswith("IN:"):
            current = []
        elif current is not None and re.match(r"^0x[0-9a-f]+:", line):
            current.append(int(line.split(":")[0], 16))
        elif current is not None and not line.strip():
            if current:
                blocks.setdefault(current[0], current)
            current = None
        match = re.match(r"^Trace \d+: \S+ \[[0-9a-f]+/([0-9a-f]+)/", line)
        if match:
            order.append(int(match.group(1), 16))
    funcs = symbols(binary)
    # The driver's overload on a given kernel: android::base64::encode(Kernel const&, ...).
    driver = [f for f in funcs if re.search(rf"base64\d+{direction}ERKNS\w*Kernel", f[2])]
    main = [f for f in funcs if f[2] == "main"]
    if len(driver) != 1 or len(main) != 1:
        sys.exit(f"probe: expected one {direction} on a kernel and one main, found "
                 f"{driver} {main}")
    entry = order.index(driver[0][0])
    trace = []
    for pc in order[entry:]:
        if main[0][0] <= pc < main[0][1]:
            break
        trace.extend(blocks[pc])
    return trace


def build_probe(source_dir, flags, work, target):
    binary = work / "neon_mca_probe"
    run(["clang++-19", *target.clang, *flags, f"-I{source_dir}", "-static", "-o", binary,
         HERE / "NeonMcaProbe.cpp", HERE / "NeonEncodeLoops.cpp",
         *(source_dir / source for source in DRIVER_SOURCES)])
    return binary


def check_tried_loops(binary, target):
    """Fails unless every loop of NeonEncodeLoops.cpp encodes as the scalar kernel does."""
    result = subprocess.run([*target.qemu, binary, "check-loops"], capture_output=True,
                            text=True)
    if result.returncode != 0:
        sys.exit(f"an encoding loop tried disagrees with the scalar kernel:\n"
                 f"{result.stdout}{result.stderr}")


def whole_call_figures(binary, cpus, work, target):
    text = disassembly(binary, target)
    rows = {}
    steps = BYTES / STEP
    for direction in ("encode", "decode"):
        for kernel in ("neon", "scalar"):
            trace = traced_call(binary, direction, kernel, work, target)
            code = "".join(text[pc] + ("\n1:\n" if "1f" in text[pc] else "\n")
                           for pc in trace)
            (work / f"{direction}-{kernel}-trace.s").write_text(code)
            row = [cycles / steps for cycles in mca_row(code, cpus, 1, target)]
            row.append(f"{len(trace)} instructions executed")
            rows[f"{direction}, 64 KiB call, {kernel}"] = row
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
    """The public encoder's row, and the row of 0.95 times it, where it has a figure."""
    public = [PUBLIC_NEON64_ENCODER.get(cpu) for cpu in cpus]
    if all(figure is None for figure in public):
        return {}
    return {
        "public NEON64 encoder (reference)": public + ["clang-19 -O2, llvm-mca-19"],
        f"target: encoder at or below {TARGET_RATIO} of it": [
            None if figure is None else math.floor(figure * TARGET_RATIO * 10 + 1e-9) / 10
            for figure in public] + ["to a tenth, rounded down"],
    }


def print_table(target, flags, rows, cpus, same):
    headers = [f"{cpu} ({model_name(cpu, target)} model)" for cpu in cpus]
    print(f"{target.name}: cycles per {STEP} bytes of binary data; llvm-mca-19, "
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
    parser.add_argument("--sources", type=pathlib.Path, default=ROOT / "src",
                        help="the library's source directory, which the codec's includes "
                             "are relative to")
    parser.add_argument("--arch", choices=("aarch64", "arm", "both"), default="both")
    parser.add_argument("--cpus", default=AARCH64.cpus, help="the AArch64 table's cores")
    parser.add_argument("--arm-cpus", default=ARM.cpus, help="the 32-bit ARM table's cores")
    parser.add_argument("--extra-flags", default="",
                        help="added to the device flags, in every build")
    parser.add_argument("--plain", action="store_true",
                        help="plain -O2 -std=c++17 in place of the device flags")
    parser.add_argument("--no-whole-call", action="store_true")
    args = parser.parse_args()
    targets = {"aarch64": [(AARCH64, args.cpus)], "arm": [(ARM, args.arm_cpus)],
               "both": [(AARCH64, args.cpus), (ARM, args.arm_cpus)]}[args.arch]
    base_flags = ((["-O2", "-std=c++17"] if args.plain else device_flags())
                  + args.extra_flags.split())
    source_dir = args.sources.resolve()

    for index, (target, cpu_list) in enumerate(targets):
        cpus, same = distinct_models(cpu_list, target)
        rows = reference_rows(cpus) if target.loops else {}
        tried = {}
        for build in target.builds:
            flags = base_flags + list(build.flags)
            with tempfile.TemporaryDirectory(prefix="neon-mca.") as tmp:
                work = pathlib.Path(tmp)
                built = loop_figures(source_dir, flags, cpus, work, target)
                if not args.no_whole_call or target.loops:
                    binary = build_probe(source_dir, flags, work, target)
                if not args.no_whole_call:
                    built.update(whole_call_figures(binary, cpus, work, target))
                if target.loops:
                    check_tried_loops(binary, target)
                    tried.update({f"{build.name}, {name}": row for name, row in
                                  tried_loop_figures(source_dir, flags, cpus, work,
                                                     target).items()})
            rows.update({f"{build.name}, {name}": row for name, row in built.items()})
        rows.update(tried)
        if index > 0:
            print()
        print_table(target, base_flags, rows, cpus, same)


if __name__ == "__main__":
    main()
