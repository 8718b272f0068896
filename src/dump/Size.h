// The type of the sizes, offsets and text lengths that the dump-file service's exports take
// and return.

#pragma once

namespace android {
namespace dump {

// unsigned long, as the exports have it: 64 bits on LP64 ABIs, 32 on ILP32 ones. The core
// counts in the same type so that every bound it checks is the exports' own.
using Size = unsigned long;  // NOLINT(google-runtime-int): the exports' type, part of the ABI

}  // namespace dump
}  // namespace android
