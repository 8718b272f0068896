// SPDX-License-Identifier: Apache-2.0
// Starts a function at a 64-byte line of code. The exports and the scalar entries that they
// jump to are the whole path of the smallest calls, and how their branches fall on the lines
// that the CPU fetches and caches decoded sets those calls' speed: aligned, that path keeps
// its place in the lines however the code before it grows or shrinks.

#pragma once

#define QUORVEL_LINE_ALIGNED __attribute__((aligned(64)))
