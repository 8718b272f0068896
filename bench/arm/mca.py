# SPDX-License-Identifier: Apache-2.0
"""What the ARM cost scripts share: llvm-mca, the models, and the reference they are held to.

llvm-mca-19 estimates how many cycles a stretch of instructions takes on a core from that
core's scheduling model. Both scripts of bench/arm cost the NEON encoder on the same seven
models and hold it to the same target, TARGET_RATIO of the reference encoder's cycles.
"""

import concurrent.futures
import functools
import math
import os
import re
import subprocess
import sys

# Cycles per this many bytes of binary data: one 64-character step of the NEON kernels.
STEP = 48

# The public NEON64 codec's hand-written assembly encoder, in cycles per 48 bytes on each
# model. These are fixed figures, not computed here: that codec is not part of this tree.
# They were costed once, on 2026-12-25, outside it: its encoding loop compiled by clang-19
# -O2 for AArch64 (plain -O2, not the device flags) and run through llvm-mca-19 for 100
# iterations on each model, as the kernel's "inner loop" row is. A new llvm-mca release, or
# a change to a model, needs them costed again the same way.
REFERENCE_ENCODER = {"cortex-a55": 25.0, "cortex-a510": 19.8, "cortex-a76": 26.0,
                     "cortex-a710": 16.5, "neoverse-n1": 14.5, "neoverse-v1": 9.0,
                     "neoverse-v2": 12.0}
REFERENCE_SOURCE = "clang-19 -O2, llvm-mca-19, costed 2026-12-25 (fixed figures)"
# The library's encoder is to take at most this share of the reference's cycles.
TARGET_RATIO = 0.95
# The models the encoder is held to, in the tables' order.
MODELS = tuple(REFERENCE_ENCODER)


def target(cpu):
    """TARGET_RATIO of the reference's cycles on |cpu|, to a tenth, rounded down; None where
    the reference has no figure."""
    figure = REFERENCE_ENCODER.get(cpu)
    return None if figure is None else math.floor(figure * TARGET_RATIO * 10 + 1e-9) / 10


def run(cmd, **kwargs):
    """The command's output; exits with its error output if it fails."""
    result = subprocess.run(cmd, capture_output=True, text=True, **kwargs)
    if result.returncode != 0:
        sys.exit(f"failed ({result.returncode}): {' '.join(map(str, cmd))}\n{result.stderr}")
    return result.stdout


# llvm-mca runs one process per model at a time: a 64 KiB call's trace takes it seconds.
POOL = concurrent.futures.ThreadPoolExecutor(max_workers=min(8, os.cpu_count() or 1))


def cycles(code, cpu, iterations, triple="aarch64-linux-gnu"):
    """llvm-mca-19's total cycles for |iterations| of |code| on |cpu|."""
    out = run(["llvm-mca-19", f"-mtriple={triple}", f"-mcpu={cpu}",
               f"-iterations={iterations}", "-"], input=code)
    return int(re.search(r"Total Cycles:\s+(\d+)", out).group(1))


def row(code, cpus, iterations, triple="aarch64-linux-gnu"):
    """Total cycles for |code| on each of |cpus|, the models run side by side."""
    return list(POOL.map(lambda cpu: cycles(code, cpu, iterations, triple), cpus))


@functools.lru_cache(maxsize=None)
def model_name(cpu, triple, sample):
    """The scheduling model that llvm-mca uses for |cpu|, from its resource names, found by
    costing |sample|, one instruction that every model of |triple| runs."""
    out = run(["llvm-mca-19", f"-mtriple={triple}", f"-mcpu={cpu}", "-"], input=sample + "\n")
    match = re.search(r"\[[\d.]+\]\s+- (\w+?)Unit", out)
    return match.group(1) if match else "?"
