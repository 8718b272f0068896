# SPDX-License-Identifier: Apache-2.0
"""Loops in clang's assembly: the functions, their innermost loops, and the bytes an
iteration moves.

A loop runs from the header label that clang marks ("Loop Header") to the last branch back
to it; the innermost loops hold no other header. A |target| (neon-mca.py's Target) says how
its architecture's assembly is written: its comment mark, its general-purpose registers and
its vector loads and stores of data.
"""

import re
import sys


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
