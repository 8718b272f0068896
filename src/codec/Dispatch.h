// The kernel that the exports use: for the bulk of a long input, or for every call where it
// does whole buffers.

#pragma once

#include <atomic>

#include "codec/Kernel.h"

namespace android {
namespace base64 {

// The first supported kernel of the table (KernelTable.h), chosen once, at first use: the
// CPU's features do not change while the process runs.
const Kernel& activeKernel();

// The same choice once made, or null before the first use: a load with no call, so that an
// export's path to its kernel keeps no registers across one. Constant-initialised, so
// nothing runs at load time.
extern std::atomic<const Kernel*> activeKernelOnceChosen;

}  // namespace base64
}  // namespace android
