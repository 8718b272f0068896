// SPDX-License-Identifier: Apache-2.0
// The block that the bytes of a read go through.

#pragma once

#include "dump/Size.h"

namespace android {
namespace dump {

// The bytes of a read go through a block of this size, a multiple of 3 so that the texts of
// whole blocks join into the text of all their bytes. It bounds what a read holds beyond its
// text: docs/dump-benchmarks.md has the measured peak.
constexpr Size kReadBlockSize = 3ul << 18;
static_assert(kReadBlockSize % 3 == 0);

}  // namespace dump
}  // namespace android
