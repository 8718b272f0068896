# SPDX-License-Identifier: Apache-2.0
"""The instructions that one call executes, traced under qemu-user.

qemu logs every translation block that it translates (in_asm) and every one that it runs
(exec, with chaining off so that each run is logged); the probe's disassembly turns the
addresses into instructions that llvm-mca reads.
"""

import re
import subprocess
import sys

from mca import run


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


def traced_call(binary, arguments, function, work, target):
    """Addresses of the instructions executed inside the last call of the one function whose
    mangled name matches |function|, in order, as |binary| |arguments| runs."""
    log = work / f"qemu-{'-'.join(arguments)}.log"
    subprocess.run([*target.qemu, "-d", "in_asm,exec,nochain", "-D", log, binary, *arguments],
                   check=True)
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
    called = [f for f in funcs if re.search(function, f[2])]
    main = [f for f in funcs if f[2] == "main"]
    if len(called) != 1 or len(main) != 1:
        sys.exit(f"probe: expected one function matching {function} and one main, found "
                 f"{called} {main}")
    entry = len(order) - 1 - order[::-1].index(called[0][0])
    trace = []
    for pc in order[entry:]:
        if main[0][0] <= pc < main[0][1]:
            break
        trace.extend(blocks[pc])
    return trace
