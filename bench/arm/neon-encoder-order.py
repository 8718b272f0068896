#!/usr/bin/env python3
# SPDX-License-Identifier: Apache-2.0
"""The instruction order of the NEON encoder's main loop, costed and searched with llvm-mca.

The encoder's iteration (encodeIterations, in the header of src/codec/arm/ that holds it) is
written in assembly so that its order holds in every build. That order decides its cost on the in-order
cores (Cortex-A55, A510), which issue an instruction only once its operands are ready and
every instruction before it has written back, and matters on the others too. This script:

  - reads the iteration's instructions from the kernel's source, or generates the plain
    order of an iteration of STEPS steps and GROUPS groups (--shape), the steps first;
  - finds what each instruction reads and writes, and so which orders compute the same;
  - prints the cost of the order on each model, in cycles per 48 bytes, as llvm-mca-19
    estimates it for the loop (the iteration, then a compare and a branch back);
  - with --search N, moves one instruction at a time to another place where it computes the
    same, N times, keeping a move that lowers the cost (and, early on, some that raise it),
    and prints the best order as the kernel's lines of assembly (--print).

The cost of an order is the sum over the models of e^(12 (c / t - 1)), where c is the
model's cycles and t its target, 0.95 of the public NEON64 encoder's cycles (both from
mca.py, which neon-mca.py shares): the model furthest over or closest to its target weighs
most.

usage: bench/arm/neon-encoder-order.py [--shape STEPS,GROUPS] [--search N] [--seed K]
                                       [--print]
"""

import argparse
import math
import random
import re
import sys

sys.dont_write_bytecode = True  # no __pycache__ in the tree

import codec_sources  # noqa: E402
import mca  # noqa: E402

CPUS = mca.MODELS
TARGETS = tuple(mca.target(cpu) for cpu in CPUS)

# The operands that the compiler fills in, and the registers that stand for them here.
OPERANDS = {"%[in]": "x0", "%[out]": "x1", "%[pairs]": "x3"}


# --- What an instruction reads and writes -------------------------------------------------

def registers(text):
    """The registers that |text| names, in order, a register list "{v0.16b-v2.16b}" in full;
    a w register is its x register, a q register its v register."""
    names = []
    for match in re.finditer(r"\{\s*v(\d+)\.\w+\s*-\s*v(\d+)\.\w+\s*\}|\b([xwvq])(\d+)\b",
                             text):
        if match.group(1):
            names += [f"v{n}" for n in range(int(match.group(1)), int(match.group(2)) + 1)]
        else:
            names.append(("x" if match.group(3) in "xw" else "v") + match.group(4))
    return names


def defs_and_uses(instruction):
    """(written, read) registers of one instruction of the iteration."""
    for operand, register in OPERANDS.items():
        instruction = instruction.replace(operand, register)
    op, _, rest = instruction.partition(" ")
    memory = re.search(r"\[[^\]]*\]", rest)
    address = registers(memory.group(0)) if memory else []
    data = registers(rest[:memory.start()] if memory else rest)
    if op.startswith(("st", "cmp")):
        return set(), set(data + address)
    written = data[:1] if not op.startswith("ld") else data
    read = data[1:] if not op.startswith("ld") else []
    if op in ("usra", "sli", "sri", "tbx", "bsl", "bif", "bit"):
        read += written  # they also read what they write
    return set(written), set(read + address)


def dependences(lines):
    """For each instruction, those that must come before it: the last writer of each
    register that it reads or writes, and each reader of a register that it writes since
    that register was last written."""
    before = [set() for _ in lines]
    last_writer, readers = {}, {}
    for i, line in enumerate(lines):
        written, read = defs_and_uses(line)
        for register in read | written:
            if register in last_writer:
                before[i].add(last_writer[register])
        for register in written:
            before[i] |= readers.get(register, set()) - {i}
        for register in read:
            readers.setdefault(register, set()).add(i)
        for register in written:
            last_writer[register] = i
            readers[register] = set()
    after = [set() for _ in lines]
    for i, earlier in enumerate(before):
        for j in earlier:
            after[j].add(i)
    return before, after


# --- The kernel's iteration, or a generated one -------------------------------------------

def kernel_iteration():
    """The kernel's iteration: [(instruction, comment)] in its order."""
    kernel = codec_sources.encoder_iteration_header()
    lines = codec_sources.ITERATION_LINE.findall(kernel.read_text())
    if not lines:
        sys.exit(f"no assembly lines found in {kernel}")
    return [(instruction, comment) for instruction, comment in lines]


def generated_iteration(steps, groups):
    """An iteration of |steps| steps, then |groups| groups in pairs, in the plain order:
    each step whole, then each pair of groups whole. Registers as in the kernel."""
    if groups % 2:
        sys.exit("groups come in pairs")
    byte_blocks, value_blocks = (0, 4, 16), (20, 8, 12)
    address = iter(range(8, 14))
    group_registers = (4, 5, 6, 7, 14, 15, 16, 17, 19, 20, 21, 22)
    lines = []

    def add(instruction, comment):
        lines.append((instruction, comment))

    for s in range(steps):
        b = byte_blocks[s % 3]
        z = value_blocks[s % 3]
        source = "%[in]"
        if s:
            source = f"x{next(address)}"
            add(f"add {source}, %[in], #{48 * s}", f"step {s}: its bytes")
        add(f"ld3 {{v{b}.16b-v{b + 2}.16b}}, [{source}]", f"step {s}: load, de-interleaved")
        add(f"ushr v{z}.16b, v{b}.16b, #2", f"step {s}: values 0")
        add(f"shl v{z + 1}.16b, v{b}.16b, #4", f"step {s}: values 1")
        add(f"shl v{z + 2}.16b, v{b + 1}.16b, #2", f"step {s}: values 2")
        add(f"and v{z + 3}.16b, v{b + 2}.16b, v27.16b", f"step {s}: values 3")
        add(f"and v{z + 1}.16b, v{z + 1}.16b, v26.16b", f"step {s}: values 1")
        add(f"and v{z + 2}.16b, v{z + 2}.16b, v25.16b", f"step {s}: values 2")
        add(f"usra v{z + 1}.16b, v{b + 1}.16b, #4", f"step {s}: values 1")
        add(f"usra v{z + 2}.16b, v{b + 2}.16b, #6", f"step {s}: values 2")
        for i in range(4):
            add(f"tbl v{z + i}.16b, {{v28.16b-v31.16b}}, v{z + i}.16b",
                f"step {s}: characters {i}")
        target = "%[out]"
        if s:
            target = f"x{next(address)}"
            add(f"add {target}, %[out], #{64 * s}", f"step {s}: its characters")
        add(f"st4 {{v{z}.16b-v{z + 3}.16b}}, [{target}]", f"step {s}: store, interleaved")
        last_in, last_out = source, target
    registers_left = iter(group_registers * groups)
    for p in range(groups // 2):
        a, h1, l1, h2, l2 = (next(registers_left) for _ in range(5))
        first, second = 2 * p, 2 * p + 1
        both = f"groups {first}-{second}"
        add(f"ldur x{a}, [{last_in}, #{48 + 6 * p - 2}]", f"{both}: load (2 bytes early)")
        add(f"rev x{a}, x{a}", f"{both}: first byte on top")
        add(f"ubfx x{h1}, x{a}, #36, #12", f"group {first}: bits of characters 0-1")
        add(f"ubfx x{l1}, x{a}, #24, #12", f"group {first}: bits of characters 2-3")
        add(f"ubfx w{h2}, w{a}, #12, #12", f"group {second}: bits of characters 0-1")
        add(f"and w{l2}, w{a}, #0xfff", f"group {second}: bits of characters 2-3")
        for r, what in ((h1, f"group {first}: characters 0-1"),
                        (l1, f"group {first}: characters 2-3"),
                        (h2, f"group {second}: characters 0-1"),
                        (l2, f"group {second}: characters 2-3")):
            add(f"ldrh w{r}, [%[pairs], x{r}, lsl #1]", what)
        add(f"orr w{h1}, w{h1}, w{l1}, lsl #16", f"group {first}: its 4 characters")
        add(f"orr w{h2}, w{h2}, w{l2}, lsl #16", f"group {second}: its 4 characters")
        add(f"stp w{h1}, w{h2}, [{last_out}, #{64 + 8 * p}]", f"{both}: store 8 characters")
    add(f"add %[in], %[in], #{48 * steps + 3 * groups}", "the next iteration's bytes")
    add(f"add %[out], %[out], #{64 * steps + 4 * groups}", "the next iteration's characters")
    return lines


def iteration_bytes(instructions):
    """How far the iteration advances %[in]."""
    for instruction in instructions:
        step = re.fullmatch(r"add %\[in\], %\[in\], #(\d+)", instruction)
        if step:
            return int(step.group(1))
    sys.exit("the iteration does not advance %[in] by a constant")


# --- Cost -----------------------------------------------------------------------------------

def loop_text(instructions):
    body = []
    for instruction in instructions:
        for operand, register in OPERANDS.items():
            instruction = instruction.replace(operand, register)
        body.append("\t" + instruction)
    return ".Lloop:\n" + "\n".join(body) + "\n\tcmp x0, x2\n\tb.ne .Lloop\n"


def row(instructions, nbytes, iterations):
    code = loop_text(instructions)
    return [c / iterations * mca.STEP / nbytes for c in mca.row(code, CPUS, iterations)]


def weight(figures):
    return sum(math.exp(12 * (c / t - 1)) for c, t in zip(figures, TARGETS))


def search(instructions, before, after, nbytes, moves, seed):
    """The best order found by moving one instruction at a time, as indexes."""
    rng = random.Random(seed)
    current = list(range(len(instructions)))
    # 30 iterations are enough to rank orders; the final figures use llvm-mca's 100.
    current_cost = weight(row(instructions, nbytes, 30))
    best, best_cost = list(current), current_cost
    for move in range(moves):
        order = list(current)
        moved = order.pop(rng.randrange(len(order)))
        position = {index: at for at, index in enumerate(order)}
        low = max((position[i] + 1 for i in before[moved]), default=0)
        high = min((position[i] for i in after[moved]), default=len(order))
        order.insert(rng.randint(low, high), moved)
        cost = weight(row([instructions[i] for i in order], nbytes, 30))
        temperature = 0.05 * current_cost * (1 - move / moves)
        if cost <= current_cost or rng.random() < math.exp(
                -(cost - current_cost) / max(temperature, 1e-9)):
            current, current_cost = order, cost
            if cost < best_cost:
                best, best_cost = list(order), cost
    return best


def print_row(name, figures):
    print(f"| {name} | " + " | ".join(f"{f:.1f}" for f in figures) + " |")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--shape", help="STEPS,GROUPS: a generated iteration in place of the "
                                        "kernel's")
    parser.add_argument("--search", type=int, default=0, metavar="N",
                        help="moves to try (a few thousand find the kernel's order's like)")
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--print", action="store_true",
                        help="print the best order as the kernel's lines of assembly")
    args = parser.parse_args()

    if args.shape:
        steps, groups = map(int, args.shape.split(","))
        lines = generated_iteration(steps, groups)
    else:
        lines = kernel_iteration()
    instructions = [instruction for instruction, _ in lines]
    nbytes = iteration_bytes(instructions)
    before, after = dependences(instructions)

    print("| cycles per 48 bytes | " + " | ".join(CPUS) + " |")
    print("|---|" + "---|" * len(CPUS))
    print_row("target", TARGETS)
    print_row(f"this order ({nbytes} B/iteration)", row(instructions, nbytes, 100))
    order = list(range(len(lines)))
    if args.search:
        order = search(instructions, before, after, nbytes, args.search, args.seed)
        print_row(f"best order of {args.search} moves, seed {args.seed}",
                  row([instructions[i] for i in order], nbytes, 100))
    if args.print:
        for i in order:
            instruction, comment = lines[i]
            print(f'"{instruction}\\n"' + (f"  // {comment}" if comment else ""))


if __name__ == "__main__":
    main()
