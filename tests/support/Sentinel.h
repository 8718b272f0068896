// SPDX-License-Identifier: Apache-2.0
// The byte that the tests and fuzzers fill the memory around an output with, and an output
// before the call: any byte of it found changed was written.

#pragma once

inline constexpr unsigned char kSentinel = 0x5a;
