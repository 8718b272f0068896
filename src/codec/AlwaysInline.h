// SPDX-License-Identifier: Apache-2.0
// Forces a function inline. The scalar loops and the driver around them use it, so that their
// copies in each caller do not depend on how far the optimiser inlines, which differs between
// compilers and levels.

#pragma once

#define QUORVEL_ALWAYS_INLINE __attribute__((always_inline)) inline
