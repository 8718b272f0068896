// The type of the sizes, offsets and text lengths that the library's exports take and return.

#pragma once

namespace android {

// unsigned long, as the public header has it: 64 bits on LP64 ABIs, 32 on ILP32 ones.
using ExportSize = unsigned long;  // NOLINT(google-runtime-int): the exports' type, the ABI's

}  // namespace android
