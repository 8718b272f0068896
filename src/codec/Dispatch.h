// The kernel that the exports give the bulk of a long input to.

#pragma once

#include "codec/Kernel.h"

namespace android {
namespace base64 {

// The first supported kernel of the table (KernelTable.h), chosen once, at first use: the
// CPU's features do not change while the process runs.
const Kernel& activeKernel();

}  // namespace base64
}  // namespace android
