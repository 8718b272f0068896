#!/usr/bin/env python3
"""Static cost of the AArch64 NEON kernels on the device's cores, from llvm-mca's models.

No AArch64 device is at hand, and qemu shows correctness but cannot time anything. llvm-mca
estimates how many cycles a stretch of instructions takes on a core from that core's
scheduling model (in-order for Cortex-A55, out-of-order for the others). This script prints
two kinds of figure for each model, in cycles per 48 bytes of binary data (one 64-character
step of the NEON kernel):

  loop   the kernels' inner loops in steady state. src/Base64Neon.cpp is compiled to
         assembly; each innermost loop is found by the loop-header label that clang marks
         and the branch back to it; the loop that moves the most bytes an iteration is
         the inner loop. Its bytes an iteration are how far it advances the pointer that
         its vector loads (encoding) or stores (decoding) are based on, which counts the
         groups that it encodes on general-purpose registers too. llvm-mca runs it for
         100 iterations (its default).

  64 KiB one whole call of the driver (encodeWith/decodeWith) on 65536 bytes, or on their
         87384-character text: setup, vector loop, tail, scalar finish. A probe program
         (bench/NeonMcaProbe.cpp) is linked with the codec's sources and run under
         qemu-aarch64, which logs every translation block that it executes; the
         instructions executed from the driver's entry until it returns form one
         straight-line trace, on which llvm-mca runs once. It sees calls and branches
         as instructions: no branch misprediction, every load an L1 hit.

Both compile with clang++-19 --target=aarch64-linux-gnu and the flags of
cmake/soong-device-flags.txt, the flags Soong gives this library's sources on the device:
-O2, and above all the integer-overflow and bounds sanitizers, which add checks to every
scalar size computation that the compiler cannot prove safe. Soong adds an -march or
-mcpu only where a device's cpu_variant asks for one, so nothing is tuned for a core here;
--extra-flags adds flags (for instance -mcpu=cortex-a55).

In llvm-19, -mcpu=cortex-a76, cortex-a78 and cortex-x1 all use the Cortex-A57 scheduling
model; Neoverse-N1, an A76-class core, has a model of its own. The header names the model
each column runs on. These are estimates from vendors' models, not timings.

usage: bench/neon-mca.py [--plain] [--cpus a,b,...] [--no-whole-call] [--sources DIR]
"""

import argparse
import functools
import pathlib
import re
import subprocess
import sys
import tempfile

ROOT = pathlib.Path(__file__).resolve().parent.parent
DEFAULT_CPUS = "cortex-a55,cortex-a76,neoverse-n1,cortex-a78,cortex-x1"
ITERATIONS = 100
BYTES = 64 * 1024
STEP = 48


def run(cmd, **kwargs):
    result = subprocess.run(cmd, capture_output=True, text=True, **kwargs)
    if result.returncode != 0:
        sys.exit(f"failed ({result.returncode}): {' '.join(map(str, cmd))}\n{result.stderr}")
    return result.stdout


def device_flags():
    lines = (ROOT / "cmake" / "soong-device-flags.txt").read_text().splitlines()
    return [line.strip() for line in lines if line.strip() and not line.startswith("#")]


# --- Loops in the generated assembly -------------------------------------------------------

def functions(asm):
    """{mangled name: [lines]} for every function in clang's assembly output."""
    result, name, body = {}, None, []
    for line in asm.splitlines():
        match = re.match(r"^([\w.$]+):", line)
        if match and name is None and f".type\t{match.group(1)},@function" in asm:
            name, body = match.group(1), []
        elif name is not None:
            if line.startswith(".Lfunc_end"):
                result[name] = body
                name = None
            else:
                body.append(line)
    return result


def loops(body):
    """The innermost loops of a function: lists of lines from header label to back branch."""
    found = []
    for start, line in enumerate(body):
        match = re.match(r"^(\.LBB\w+):.*Loop Header", line)
        if not match:
            continue
        label = match.group(1)
        ends = [i for i, l in enumerate(body) if re.search(rf"\bb(\.\w+)?\s+{re.escape(label)}$",
                                                           l.split("//")[0].strip())]
        ends = [i for i in ends if i > start]
        if ends:
            found.append(body[start:ends[-1] + 1])
    # Innermost: holds no other loop's header.
    return [loop for loop in found
            if not any("Loop Header" in l for l in loop[1:])]


def instructions(lines):
    """Lines without comments and directives, labels kept, for llvm-mca."""
    kept = []
    for line in lines:
        code = line.split("//")[0].rstrip()
        if code.strip() and not code.strip().startswith("."):
            kept.append(code)
        elif re.match(r"^\.LBB\w+:", code):
            kept.append(code)
    return kept


VECTOR_MEMORY = {"ld": re.compile(r"ld[1-4]|ld[u]?r|ldp"), "st": re.compile(r"st[1-4]|st[u]?r|stp")}


def is_vector_access(op, operands, kind):
    """A vector load (kind "ld") or store ("st") of data: not a spill, not a scalar access."""
    if not VECTOR_MEMORY[kind].fullmatch(op) or re.search(r"\[sp\b", operands):
        return False
    return op[2] in "1234" or re.match(r"\s*q\d+,", operands) is not None


def copy_of(instruction):
    """(copy, pointer) where |instruction| makes a copy of a pointer, moved or not: mov, or
    add of a constant to another register."""
    match = re.fullmatch(r"(?:mov\s+(x\d+),\s*(x\d+|sp)|add\s+(x\d+),\s*(x\d+|sp),\s*#\d+)",
                         instruction)
    if not match:
        return None
    target, source = (match.group(1), match.group(2)) if match.group(1) else match.group(3, 4)
    return None if target == source else (target, source)


def data_advance(lines, kind):
    """Bytes an iteration that the loop advances the pointer its vector loads (kind "ld")
    or stores ("st") of data are based on, or 0 when it has none.

    The accesses may use that pointer itself, post-incremented or not, or a copy of it
    made in the loop; the loop moves the pointer by adding to it and by post-incrementing
    it. Its advance counts both, and nothing done to the copies. Scalar accesses in the
    same loop use the same pointer, so the advance counts the bytes that they move too."""
    instructions = [" ".join(line.split(None, 1)) for line in lines if len(line.split()) > 1]
    # A copy used before the loop makes it again was made in the previous iteration.
    copies = dict(filter(None, map(copy_of, instructions)))
    advance, pointers = {}, set()
    for instruction in instructions:
        op, operands = instruction.split(" ", 1)
        step = re.fullmatch(r"(add|sub)s?\s+(x\d+),\s*(x\d+),\s*#(\d+)", instruction)
        if step and step.group(2) == step.group(3):
            sign = 1 if step.group(1) == "add" else -1
            advance[step.group(2)] = advance.get(step.group(2), 0) + sign * int(step.group(4))
            continue
        copy = copy_of(instruction)
        if copy:
            copies[copy[0]] = copy[1]
            continue
        memory = re.search(r"\[(x\d+)[^\]]*\]!?(?:,\s*#(\d+))?", operands)
        if not memory:
            continue
        base = memory.group(1)
        if memory.group(2):  # post-incremented
            advance[base] = advance.get(base, 0) + int(memory.group(2))
        if is_vector_access(op, operands, kind):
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


def mca_cycles(code, cpu, iterations):
    out = run(["llvm-mca-19", "-mtriple=aarch64-linux-gnu", f"-mcpu={cpu}",
               f"-iterations={iterations}", "-"], input=code)
    return int(re.search(r"Total Cycles:\s+(\d+)", out).group(1))


@functools.lru_cache(maxsize=None)
def model_name(cpu):
    """The scheduling model that llvm-mca uses for |cpu|, from its resource names."""
    out = run(["llvm-mca-19", "-mtriple=aarch64-linux-gnu", f"-mcpu={cpu}", "-"],
              input="add x0, x0, #1\n")
    match = re.search(r"\[\d+\]\s+- (\w+?)Unit", out)
    return match.group(1) if match else "?"


def loop_figures(source_dir, flags, cpus, work):
    asm_path = work / "neon.s"
    run(["clang++-19", "--target=aarch64-linux-gnu", *flags, f"-I{source_dir}", "-S",
         "-o", asm_path, source_dir / "Base64Neon.cpp"])
    funcs = functions(asm_path.read_text())
    rows = {}
    for direction, memory in (("encode", "ld"), ("decode", "st")):
        names = [n for n in funcs if re.search(rf"\d+{direction}\w*Neon", n)]
        if len(names) != 1:
            sys.exit(f"expected one NEON {direction} function, found {names}")
        candidates = [(data_advance(instructions(loop), memory), loop)
                      for loop in loops(funcs[names[0]])]
        if not candidates or max(c[0] for c in candidates) == 0:
            sys.exit(f"no vector loop found in {names[0]}")
        moved, loop = max(candidates, key=lambda c: c[0])
        code = "\n".join(instructions(loop)) + "\n"
        (work / f"{direction}-loop.s").write_text(code)
        rows[f"{direction}, inner loop"] = [
            mca_cycles(code, cpu, ITERATIONS) / ITERATIONS * STEP / moved for cpu in cpus]
        rows[f"{direction}, inner loop"].append(f"{moved} B/iteration, "
                                                f"{len(instructions(loop)) - 1} instructions")
    return rows


# --- Whole calls, traced under qemu --------------------------------------------------------

def disassembly(binary):
    """{address: instruction text} of the probe, its branch targets made llvm-mca labels."""
    text = {}
    for line in run(["llvm-objdump-19", "-d", "--no-show-raw-insn", binary]).splitlines():
        match = re.match(r"^\s+([0-9a-f]+):\s+(\S.*)$", line)
        if not match:
            continue
        insn = re.sub(r"//.*$", "", match.group(2)).strip()
        # Absolute targets and literal addresses: any label assembles the same instruction.
        insn = re.sub(r"0x[0-9a-f]+ <[^>]*>", "L0", insn)
        if re.match(r"^(b|bl|b\.\w+|cbn?z|tbn?z|adrp?)\s", insn):
            insn = re.sub(r"(?<=[\s,])(0x)?[0-9a-f]+$", "L0", insn)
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


def traced_call(binary, direction, kernel, work):
    """Addresses of the instructions executed inside the driver's call, in order."""
    log = work / f"qemu-{direction}-{kernel}.log"
    subprocess.run(["qemu-aarch64", "-d", "in_asm,exec,nochain", "-D", log, binary,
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
    driver = [f for f in funcs if f"{direction}With" in f[2]]
    main = [f for f in funcs if f[2] == "main"]
    if len(driver) != 1 or len(main) != 1:
        sys.exit(f"probe: expected one {direction}With and one main, found {driver} {main}")
    entry = order.index(driver[0][0])
    trace = []
    for pc in order[entry:]:
        if main[0][0] <= pc < main[0][1]:
            break
        trace.extend(blocks[pc])
    return trace


def whole_call_figures(source_dir, flags, cpus, work, driver_sources):
    binary = work / "neon_mca_probe"
    run(["clang++-19", "--target=aarch64-linux-gnu", *flags, f"-I{source_dir}", "-static",
         "-o", binary, ROOT / "bench" / "NeonMcaProbe.cpp", *driver_sources])
    text = disassembly(binary)
    rows = {}
    steps = BYTES / STEP
    for direction in ("encode", "decode"):
        for kernel in ("neon", "scalar"):
            trace = traced_call(binary, direction, kernel, work)
            code = "L0:\n" + "\n".join(text[pc] for pc in trace) + "\n"
            (work / f"{direction}-{kernel}-trace.s").write_text(code)
            row = [mca_cycles(code, cpu, 1) / steps for cpu in cpus]
            row.append(f"{len(trace)} instructions executed")
            rows[f"{direction}, 64 KiB call, {kernel}"] = row
    return rows


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--sources", type=pathlib.Path, default=ROOT / "src",
                        help="directory of Base64Neon.cpp, Base64Kernels.h and the driver")
    parser.add_argument("--driver-sources", nargs="*", type=pathlib.Path,
                        help="the codec sources linked into the probe (default: every "
                             "Base64*.cpp in --sources except the exports' Base64.cpp)")
    parser.add_argument("--cpus", default=DEFAULT_CPUS)
    parser.add_argument("--extra-flags", default="", help="added to the device flags")
    parser.add_argument("--plain", action="store_true",
                        help="plain -O2 -std=c++17 in place of the device flags")
    parser.add_argument("--no-whole-call", action="store_true")
    args = parser.parse_args()
    # A core whose model is already in the table adds nothing but its name.
    cpus, same = [], {}
    for cpu in args.cpus.split(","):
        model = model_name(cpu)
        first = next((c for c in cpus if model_name(c) == model), None)
        if first is None:
            cpus.append(cpu)
        else:
            same.setdefault(first, []).append(cpu)
    flags = (["-O2", "-std=c++17"] if args.plain else device_flags()) + args.extra_flags.split()
    source_dir = args.sources.resolve()
    driver_sources = args.driver_sources or sorted(
        p for p in source_dir.glob("Base64*.cpp") if p.name != "Base64.cpp")

    with tempfile.TemporaryDirectory(prefix="neon-mca.") as tmp:
        work = pathlib.Path(tmp)
        rows = loop_figures(source_dir, flags, cpus, work)
        if not args.no_whole_call:
            rows.update(whole_call_figures(source_dir, flags, cpus, work, driver_sources))

    headers = []
    for cpu in cpus:
        also = "".join(f", {c}" for c in same.get(cpu, []))
        headers.append(f"{cpu}{also} ({model_name(cpu)} model)")
    print(f"cycles per {STEP} bytes of binary data; llvm-mca-19, "
          f"clang++-19 --target=aarch64-linux-gnu {' '.join(flags)}")
    print()
    print("| | " + " | ".join(headers) + " | |")
    print("|---|" + "---|" * len(headers) + "---|")
    for name, row in rows.items():
        print(f"| {name} | " + " | ".join(f"{v:.1f}" for v in row[:-1]) + f" | {row[-1]} |")


if __name__ == "__main__":
    main()
